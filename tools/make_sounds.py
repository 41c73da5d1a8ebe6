#!/usr/bin/env python3
"""Synthesizes Hellwave's sound set into content/audio/.

Every clip is made from noise, sine partials, plucked strings and simple filters, so
the sounds need no recordings and the whole set can be rebuilt from this file:

    python3 tools/make_sounds.py            # writes content/audio/*.wav
    python3 tools/make_sounds.py OUTDIR     # somewhere else

Output: 16-bit mono WAV at 22050 Hz. Each clip has its own random source seeded from its
name, so running the script again gives byte-identical files and changing one clip does
not change the others. Only the standard library is used.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


# ---- building blocks --------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*layers):
    """Adds layers of different lengths, each an (offset_seconds, samples) or samples."""
    parts = []
    for layer in layers:
        offset, samples = layer if isinstance(layer, tuple) else (0.0, layer)
        parts.append((int(offset * RATE), samples))
    n = max(start + len(s) for start, s in parts)
    out = [0.0] * n
    for start, samples in parts:
        for i, v in enumerate(samples):
            out[start + i] += v
    return out


def gain(samples, g):
    return [v * g for v in samples]


def envelope(n, attack, decay):
    """Linear attack (seconds), then exponential decay with time constant `decay`."""
    a = max(int(attack * RATE), 1)
    out = []
    for i in range(n):
        t = i / RATE
        rise = min(1.0, i / a)
        out.append(rise * math.exp(-max(0.0, t - attack) / decay))
    return out


def shape(samples, env):
    return [v * e for v, e in zip(samples, env)]


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    """One-pole low-pass; `cutoff` in Hz, a number or a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        c = cutoff(i) if callable(cutoff) else cutoff
        k = 1 - math.exp(-TAU * max(c, 1.0) / RATE)
        y += k * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def bandpass(samples, centre, q):
    """Two-pole resonator (RBJ band-pass, constant peak gain)."""
    w = TAU * centre / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def sine_sweep(seconds, start_hz, end_hz, curve=1.0):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = start_hz + (end_hz - start_hz) * (i / max(n - 1, 1)) ** curve
        phase += TAU * f / RATE
        out.append(math.sin(phase))
    return out


def partials(seconds, freqs, decays, amps=None):
    """Inharmonic ringing: sines of their own decay each (metal, glass, wood)."""
    n = int(seconds * RATE)
    amps = amps or [1.0] * len(freqs)
    out = [0.0] * n
    for f, d, a in zip(freqs, decays, amps):
        for i in range(n):
            out[i] += a * math.sin(TAU * f * i / RATE) * math.exp(-i / RATE / d)
    return out


def pluck(rng, seconds, freq, damping=0.996):
    """Karplus-Strong plucked string (the bow's string)."""
    period = max(int(RATE / freq), 2)
    buf = [rng.uniform(-1, 1) for _ in range(period)]
    out = []
    for i in range(int(seconds * RATE)):
        v = buf[i % period]
        nxt = buf[(i + 1) % period]
        buf[i % period] = damping * 0.5 * (v + nxt)
        out.append(v)
    return out


def voice(rng, seconds, pitch, formants, roughness=0.3, vibrato=3.0):
    """A rough voiced sound: a jittered pulse wave through formant resonators.
    `pitch` is a function of time (0..1) giving Hz; formants are (Hz, Q, amplitude)."""
    n = int(seconds * RATE)
    src, phase, jitter = [], 0.0, 0.0
    for i in range(n):
        t = i / max(n - 1, 1)
        jitter += 0.02 * (rng.uniform(-1, 1) - jitter)
        f = pitch(t) * (1 + 0.03 * math.sin(TAU * vibrato * i / RATE) + roughness * jitter)
        phase = (phase + f / RATE) % 1.0
        pulse = 1.0 if phase < 0.3 else -0.43
        src.append(pulse + roughness * rng.uniform(-1, 1))
    out = [0.0] * n
    for centre, q, amp in formants:
        for i, v in enumerate(bandpass(src, centre, q)):
            out[i] += amp * v
    return out


def fade_out(samples, seconds):
    n = min(len(samples), int(seconds * RATE))
    out = list(samples)
    for i in range(n):
        out[len(out) - n + i] *= 1 - i / n
    return out


def normalise(samples, peak):
    top = max((abs(v) for v in samples), default=0.0)
    return samples if top == 0 else [v * peak / top for v in samples]


def echo(samples, delay, feedback, count):
    layers = [samples] + [(delay * k, gain(samples, feedback ** k)) for k in range(1, count + 1)]
    return mix(*layers)


# ---- weapons ------------------------------------------------------------------------------

def gunshot(rng, length, crack_cut, body_decay, thump_hz, thump_gain, tail=0.0):
    n = int(length * RATE)
    crack = shape(highpass(noise(rng, 0.012), 2500), envelope(int(0.012 * RATE), 0.0005, 0.004))
    body = shape(lowpass(noise(rng, length), lambda i: crack_cut * math.exp(-i / RATE / (body_decay * 2)) + 300),
                 envelope(n, 0.001, body_decay))
    thump = shape(sine_sweep(length, thump_hz * 2, thump_hz * 0.6, 0.4), envelope(n, 0.001, body_decay * 0.8))
    shot = mix(gain(crack, 0.8), body, gain(thump, thump_gain))
    if tail:
        shot = echo(shot, tail, 0.35, 3)
    return fade_out(shot, 0.03)


def swing(rng, length, centre, ring=None):
    n = int(length * RATE)
    whoosh = noise(rng, length)
    # The blade's speed peaks in the middle: louder and higher there.
    env = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    band = bandpass(whoosh, centre, 1.2)
    out = shape(band, env)
    if ring:
        out = mix(out, (length * 0.45, gain(partials(0.5, ring, [0.18, 0.12, 0.08]), 0.15)))
    return fade_out(out, 0.02)


def explosion(rng, length):
    n = int(length * RATE)
    blast = shape(lowpass(noise(rng, length), lambda i: 3000 * math.exp(-i / RATE / 0.15) + 120),
                  envelope(n, 0.003, 0.45))
    rumble = shape(lowpass(noise(rng, length), 90), envelope(n, 0.05, 0.7))
    boom = shape(sine_sweep(length, 90, 30, 0.5), envelope(n, 0.002, 0.35))
    debris = [0.0] * n
    for _ in range(40):
        at = int(rng.uniform(0.1, length * 0.7) * RATE)
        grain = shape(highpass(noise(rng, 0.02), 1500), envelope(int(0.02 * RATE), 0.001, 0.005))
        for i, v in enumerate(grain):
            if at + i < n:
                debris[at + i] += v * rng.uniform(0.05, 0.2) * math.exp(-at / RATE / 0.8)
    return fade_out(mix(blast, gain(rumble, 2.5), gain(boom, 0.8), debris), 0.2)


def click(rng, length=0.03, cut=3000, ring=2400):
    n = int(length * RATE)
    c = shape(highpass(noise(rng, length), cut), envelope(n, 0.0005, 0.004))
    return mix(c, gain(partials(length, [ring, ring * 1.7], [0.006, 0.004]), 0.3))


def reload(rng, steps):
    """Mechanical steps: (time, kind) with kinds click, slide, thunk."""
    layers = []
    for at, kind in steps:
        if kind == "click":
            layers.append((at, click(rng, 0.04, 2500, rng.uniform(1800, 3200))))
        elif kind == "slide":
            n = int(0.12 * RATE)
            s = shape(bandpass(noise(rng, 0.12), rng.uniform(1500, 2500), 2.0), [math.sin(math.pi * i / n) for i in range(n)])
            layers.append((at, gain(s, 0.6)))
        else:  # a magazine or shell seating: low knock with a metallic edge
            layers.append((at, mix(gain(shape(lowpass(noise(rng, 0.08), 600), envelope(int(0.08 * RATE), 0.001, 0.02)), 1.5),
                                   gain(click(rng, 0.05, 1800, 1300), 0.7))))
    return fade_out(mix(*layers), 0.02)


# ---- impacts ------------------------------------------------------------------------------

def impact(rng, surface):
    if surface == "dirt":
        n = int(0.25 * RATE)
        thud = shape(lowpass(noise(rng, 0.25), 500), envelope(n, 0.001, 0.05))
        spray = shape(bandpass(noise(rng, 0.25), 1800, 0.8), envelope(n, 0.005, 0.06))
        return mix(gain(thud, 2), gain(spray, 0.5))
    if surface == "metal":
        n = int(0.5 * RATE)
        return mix(click(rng, 0.02, 3000, 4000),
                   gain(partials(0.5, [1210, 1874, 2930, 4110], [0.2, 0.12, 0.08, 0.05], [1, 0.7, 0.5, 0.3]), 0.4),
                   gain(shape(highpass(noise(rng, 0.5), 3000), envelope(n, 0.0005, 0.01)), 0.5))
    if surface == "wood":
        n = int(0.25 * RATE)
        return mix(gain(partials(0.25, [310, 655, 1020], [0.04, 0.025, 0.015], [1, 0.6, 0.3]), 0.8),
                   gain(shape(bandpass(noise(rng, 0.25), 900, 1.5), envelope(n, 0.0005, 0.02)), 0.8))
    if surface == "glass":
        n = int(0.6 * RATE)
        shards = [0.0] * n
        for _ in range(25):
            at = int(rng.uniform(0, 0.35) * RATE)
            f = rng.uniform(2500, 7000)
            grain = partials(0.1, [f, f * 1.51], [0.03, 0.02])
            for i, v in enumerate(grain):
                if at + i < n:
                    shards[at + i] += v * rng.uniform(0.1, 0.4) * math.exp(-at / RATE / 0.2)
        crash = shape(highpass(noise(rng, 0.6), 2000), envelope(n, 0.0005, 0.06))
        return mix(shards, gain(crash, 0.6))
    if surface == "stone":
        n = int(0.3 * RATE)
        crack = shape(bandpass(noise(rng, 0.3), 2200, 1.0), envelope(n, 0.0005, 0.015))
        grit = shape(highpass(noise(rng, 0.3), 1200), envelope(n, 0.01, 0.06))
        return mix(gain(crack, 1.5), gain(grit, 0.4), gain(click(rng, 0.02, 2000, 1600), 0.6))
    if surface == "water":
        n = int(0.5 * RATE)
        splash = shape(bandpass(noise(rng, 0.5), 1200, 0.7), envelope(n, 0.005, 0.1))
        bubbles = []
        for _ in range(8):
            at = rng.uniform(0.02, 0.3)
            f = rng.uniform(500, 1400)
            bubbles.append((at, gain(shape(sine_sweep(0.05, f, f * 1.8), envelope(int(0.05 * RATE), 0.002, 0.015)), 0.3)))
        return mix(splash, *bubbles)
    if surface == "flesh":
        n = int(0.3 * RATE)
        wet = shape(lowpass(noise(rng, 0.3), 900), envelope(n, 0.001, 0.04))
        thump = shape(sine_sweep(0.3, 160, 70), envelope(n, 0.001, 0.05))
        squelch = shape(bandpass(noise(rng, 0.3), 600, 3), envelope(n, 0.02, 0.05))
        return mix(gain(wet, 2), thump, gain(squelch, 1.5))
    raise ValueError(surface)


# ---- voices and steps ---------------------------------------------------------------------

ZOMBIE_FORMANTS = [(450, 4, 1.0), (1100, 5, 0.5), (2400, 6, 0.2)]


def zombie(rng, kind):
    base = rng.uniform(80, 110)
    if kind == "idle":
        length = rng.uniform(1.2, 1.8)
        pitch = lambda t: base * (1 + 0.15 * math.sin(math.pi * t))
        v, env = voice(rng, length, pitch, ZOMBIE_FORMANTS, 0.35, 2.0), None
        env = envelope(len(v), 0.25, length * 0.6)
    elif kind == "alert":
        length = 1.0
        pitch = lambda t: base * (1.2 + 1.0 * t ** 0.5 - 0.6 * t ** 3)
        v = voice(rng, length, pitch, [(650, 4, 1.0), (1400, 5, 0.6), (2600, 6, 0.3)], 0.45, 5.0)
        env = envelope(len(v), 0.08, 0.5)
    elif kind == "attack":
        length = 0.55
        pitch = lambda t: base * (1.8 - 0.6 * t)
        v = voice(rng, length, pitch, [(750, 3, 1.0), (1600, 4, 0.7), (2800, 5, 0.4)], 0.6, 9.0)
        env = envelope(len(v), 0.02, 0.25)
    elif kind == "pain":
        length = 0.45
        pitch = lambda t: base * (2.2 - 1.2 * t)
        v = voice(rng, length, pitch, [(700, 4, 1.0), (1500, 5, 0.6)], 0.4, 7.0)
        env = envelope(len(v), 0.01, 0.15)
    else:  # death: a long falling groan that gurgles out
        length = 2.0
        pitch = lambda t: base * (1.5 - 0.9 * t)
        v = voice(rng, length, pitch, ZOMBIE_FORMANTS, 0.5 + 0.0, 4.0)
        env = [e * (0.6 + 0.4 * math.sin(TAU * 11 * i / RATE)) for i, e in enumerate(envelope(len(v), 0.05, 0.8))]
    return fade_out(shape(v, env), 0.1)


def footstep(rng, heavy):
    length = 0.22
    n = int(length * RATE)
    cut = 350 if heavy else 700
    heel = shape(lowpass(noise(rng, length), cut), envelope(n, 0.002, 0.03))
    toe = shape(bandpass(noise(rng, length), rng.uniform(1500, 2500), 1.2), envelope(n, 0.002, 0.02))
    scuff = (0.05 if heavy else 0.03, gain(shape(highpass(noise(rng, 0.12), 2000), envelope(int(0.12 * RATE), 0.01, 0.03)), 0.15))
    return mix(gain(heel, 2.5), (0.04, gain(toe, 0.5)), scuff)


def landing(rng, surface):
    """Both feet coming down at once: a heavy step under the surface's own impact."""
    if surface == "water":
        return mix(gain(lowpass(impact(rng, "water"), 2500), 1.2), gain(footstep(rng, True), 0.5))
    return mix(gain(footstep(rng, True), 1.5), (0.01, gain(lowpass(impact(rng, surface), 3000), 0.5)))


def breathe(rng, length, centre, attack, decay):
    n = int(length * RATE)
    return shape(bandpass(noise(rng, length), centre, 1.2), envelope(n, attack, decay))


def player_voice(rng, kind):
    base = rng.uniform(120, 150)
    formants = [(600, 5, 1.0), (1200, 6, 0.5), (2500, 8, 0.2)]
    if kind == "jump":
        v = voice(rng, 0.2, lambda t: base * (1.1 + 0.2 * t), formants, 0.2, 4.0)
        return mix(gain(shape(v, envelope(len(v), 0.01, 0.06)), 0.5), breathe(rng, 0.25, 1400, 0.01, 0.06))
    if kind == "gasp":
        # Surfacing: a sharp intake of breath, then a rough voiced pant.
        v = voice(rng, 0.5, lambda t: base * (1.5 - 0.3 * t), formants, 0.35, 5.0)
        return mix(breathe(rng, 0.4, 2200, 0.05, 0.15), (0.35, gain(shape(v, envelope(len(v), 0.02, 0.15)), 0.6)))
    if kind == "catch_breath":
        # Out of stamina: three long breaths, in and out.
        parts = []
        for k in range(3):
            parts.append((k * 0.8, gain(breathe(rng, 0.35, 1600, 0.12, 0.12), 0.8)))
            parts.append((k * 0.8 + 0.38, gain(breathe(rng, 0.35, 900, 0.05, 0.15), 0.6)))
        return mix(*parts)
    if kind == "pain":
        length = rng.uniform(0.3, 0.4)
        v = voice(rng, length, lambda t: base * (1.4 - 0.5 * t), formants, 0.25, 6.0)
        return fade_out(shape(v, envelope(len(v), 0.01, 0.12)), 0.05)
    length = 1.6
    v = voice(rng, length, lambda t: base * (1.3 - 0.7 * t), formants, 0.3, 3.0)
    breath = shape(bandpass(noise(rng, length), 1500, 1.0), envelope(int(length * RATE), 0.3, 0.6))
    return fade_out(mix(shape(v, envelope(len(v), 0.02, 0.5)), gain(breath, 0.3)), 0.3)


# ---- interface, signals and music -----------------------------------------------------------

def ui_click(rng):
    n = int(0.05 * RATE)
    return mix(shape(sine_sweep(0.05, 1800, 1200), envelope(n, 0.001, 0.01)), gain(click(rng, 0.02, 4000, 3000), 0.3))


def chime(notes, step, decay):
    return mix(*[(k * step, shape(partials(decay * 4, [f, f * 2, f * 3], [decay, decay * 0.6, decay * 0.3], [1, 0.4, 0.2]),
                                  envelope(int(decay * 4 * RATE), 0.003, decay * 2))) for k, f in enumerate(notes)])


def note_hz(semitones_from_a):
    return 220.0 * 2 ** (semitones_from_a / 12)


def music_loop(rng):
    """Eight seconds at 120 beats a minute, four bars in A minor; tails wrap to the start so
    the loop has no seam."""
    beats, beat = 16, 0.5
    n = int(beats * beat * RATE)
    out = [0.0] * n

    def put(at_seconds, samples, level):
        start = int(at_seconds * RATE)
        for i, v in enumerate(samples):
            out[(start + i) % n] += v * level

    kick = shape(sine_sweep(0.35, 120, 40, 0.3), envelope(int(0.35 * RATE), 0.001, 0.12))
    snare = mix(shape(bandpass(noise(rng, 0.25), 1800, 0.8), envelope(int(0.25 * RATE), 0.001, 0.06)),
                gain(shape(sine_sweep(0.25, 220, 160), envelope(int(0.25 * RATE), 0.001, 0.05)), 0.5))
    bass_line = [0, 0, 3, -2]  # A, A, C, G: one root per bar
    arp = [0, 3, 7, 12, 7, 3, 0, 3]
    for b in range(beats):
        t = b * beat
        put(t, kick, 0.9 if b % 4 == 0 else 0.6)
        if b % 4 in (1, 3):
            put(t, snare, 0.5)
        hat = shape(highpass(noise(rng, 0.05), 6000), envelope(int(0.05 * RATE), 0.001, 0.01))
        put(t + beat / 2, hat, 0.25)
    for bar, root in enumerate(bass_line):
        f = note_hz(root - 24)
        bass = [math.sin(TAU * f * i / RATE) + 0.3 * math.sin(TAU * 2 * f * i / RATE) for i in range(int(2.0 * RATE))]
        put(bar * 2.0, shape(bass, envelope(len(bass), 0.02, 1.2)), 0.35)
        for k, step in enumerate(arp):
            f2 = note_hz(root + step)
            tone = partials(0.4, [f2, f2 * 2.01], [0.15, 0.08], [1, 0.3])
            put(bar * 2.0 + k * 0.25, tone, 0.12)
    # The drone runs a little past the end and that overhang is cross-faded into its
    # start, so the noise is continuous across the seam.
    m = int(0.25 * RATE)
    long_drone = lowpass(noise(rng, beats * beat + 0.25), 150)
    for i in range(n):
        v = long_drone[i]
        if i < m:
            v = v * (i / m) + long_drone[n + i] * (1 - i / m)
        out[i] += v * 0.6 * (0.7 + 0.3 * math.sin(TAU * i / n))
    return out


# ---- the set --------------------------------------------------------------------------------

def sound_set():
    """name -> (maker(rng), peak level)."""
    s = {}
    # Shots: length, crack cut-off, body decay, thump pitch, thump gain, echo delay.
    guns = {
        "pistol": (0.35, 6000, 0.04, 140, 0.6, 0.0),
        "shotgun": (0.7, 4000, 0.09, 90, 1.2, 0.11),
        "mp5": (0.25, 7000, 0.03, 160, 0.4, 0.0),
        "ak47": (0.45, 5000, 0.05, 110, 0.8, 0.07),
        "m4": (0.4, 6500, 0.045, 125, 0.7, 0.06),
        "sniper": (1.2, 5000, 0.08, 80, 1.3, 0.18),
    }
    for name, p in guns.items():
        s[f"shot_{name}"] = (lambda rng, p=p: gunshot(rng, *p), 0.95)
    s["shot_bow"] = (lambda rng: mix(gain(pluck(rng, 0.5, 110, 0.993), 0.8),
                                     gain(swing(rng, 0.25, 2500), 0.5)), 0.8)
    s["swing_knife"] = (lambda rng: swing(rng, 0.25, 3000), 0.7)
    s["swing_katana"] = (lambda rng: swing(rng, 0.4, 2000, [2637, 3960, 5270]), 0.75)
    s["explosion_grenade"] = (lambda rng: explosion(rng, 2.5), 0.98)
    s["reload_pistol"] = (lambda rng: reload(rng, [(0.0, "click"), (0.25, "thunk"), (0.55, "slide")]), 0.8)
    s["reload_rifle"] = (lambda rng: reload(rng, [(0.0, "click"), (0.35, "thunk"), (0.8, "slide"), (0.95, "click")]), 0.8)
    s["reload_shell"] = (lambda rng: reload(rng, [(0.0, "slide"), (0.12, "thunk")]), 0.8)
    s["reload_sniper"] = (lambda rng: reload(rng, [(0.0, "click"), (0.2, "slide"), (0.6, "thunk"), (0.9, "slide"), (1.05, "click")]), 0.8)
    s["reload_bow"] = (lambda rng: mix(gain(swing(rng, 0.3, 1200), 0.6), (0.25, gain(pluck(rng, 0.3, 160, 0.98), 0.4))), 0.6)
    # Raising a weapon, drawing a bow string, pulling a grenade's pin, a pump's last stroke.
    s["weapon_ready"] = (lambda rng: reload(rng, [(0.0, "slide"), (0.14, "click")]), 0.55)
    s["bow_pull"] = (lambda rng: mix(gain(shape(bandpass(noise(rng, 0.6), 700, 3.0), envelope(int(0.6 * RATE), 0.3, 0.25)), 0.7),
                                     gain(sine_sweep(0.6, 90, 140, 1.0), 0.08)), 0.5)
    s["grenade_pin"] = (lambda rng: mix(click(rng, 0.05, 3500, 3100), (0.08, gain(partials(0.35, [4200, 6100], [0.12, 0.08]), 0.25))), 0.6)
    s["reload_pump"] = (lambda rng: reload(rng, [(0.0, "slide"), (0.12, "thunk"), (0.3, "slide"), (0.42, "thunk")]), 0.85)
    s["weapon_switch"] = (lambda rng: reload(rng, [(0.0, "slide"), (0.1, "click")]), 0.6)
    s["empty_click"] = (lambda rng: click(rng, 0.06, 2000, 1900), 0.7)
    s["block"] = (lambda rng: impact(rng, "metal"), 0.8)
    for surface in ["dirt", "metal", "wood", "glass", "stone", "water", "flesh"]:
        s[f"impact_{surface}"] = (lambda rng, surface=surface: impact(rng, surface), 0.85)
    for kind, count in [("idle", 2), ("alert", 2), ("attack", 2), ("pain", 2), ("death", 2)]:
        for k in range(1, count + 1):
            s[f"zombie_{kind}_{k}"] = (lambda rng, kind=kind: zombie(rng, kind), 0.85)
    for k in range(1, 4):
        s[f"zombie_step_{k}"] = (lambda rng: footstep(rng, True), 0.6)
    for k in range(1, 5):
        s[f"footstep_{k}"] = (lambda rng: footstep(rng, False), 0.5)
    for k in range(1, 3):
        s[f"player_pain_{k}"] = (lambda rng: player_voice(rng, "pain"), 0.85)
    s["player_death"] = (lambda rng: player_voice(rng, "death"), 0.85)
    for kind in ["jump", "gasp", "catch_breath"]:
        s[f"player_{kind}"] = (lambda rng, kind=kind: player_voice(rng, kind), 0.7)
    for surface in ["dirt", "metal", "wood", "stone", "water"]:
        s[f"land_{surface}"] = (lambda rng, surface=surface: landing(rng, surface), 0.75)
    # Slow motion: time bending down (entering) and back up (leaving).
    s["bullet_time_enter"] = (lambda rng: mix(shape(sine_sweep(0.8, 600, 90, 0.5), envelope(int(0.8 * RATE), 0.02, 0.4)),
                                              gain(lowpass(noise(rng, 0.8), lambda i: 3000 - 2500 * i / (0.8 * RATE)), 0.3)), 0.7)
    s["bullet_time_exit"] = (lambda rng: mix(shape(sine_sweep(0.6, 90, 600, 2.0), envelope(int(0.6 * RATE), 0.3, 0.2)),
                                             gain(lowpass(noise(rng, 0.6), lambda i: 500 + 2500 * i / (0.6 * RATE)), 0.3)), 0.7)
    s["ui_click"] = (ui_click, 0.6)
    s["cash"] = (lambda rng: chime([1318.5, 1760.0, 2637.0], 0.07, 0.12), 0.7)
    s["pickup"] = (lambda rng: chime([880.0, 1318.5], 0.06, 0.1), 0.7)
    # A pickup that cannot be taken (full, or for a weapon not carried): low and falling.
    s["pickup_full"] = (lambda rng: mix(chime([392.0, 293.66], 0.07, 0.08), gain(click(rng, 0.03, 1500, 900), 0.5)), 0.55)
    s["headshot"] = (lambda rng: mix(impact(rng, "flesh"), gain(chime([1760.0], 0.0, 0.08), 0.4)), 0.9)
    s["wave_start"] = (lambda rng: mix(gain(explosion(rng, 1.5), 0.5), chime([220.0, 207.65, 196.0], 0.3, 0.4)), 0.9)
    s["wave_end"] = (lambda rng: chime([440.0, 554.37, 659.25, 880.0], 0.15, 0.3), 0.85)
    s["music_loop"] = (music_loop, 0.7)
    return s


# Clips that play round and round: their end runs on into their start.
LOOPS = {"music_loop"}


def seed_of(name):
    # A fixed seed per clip, from its name only: stable across runs and Python versions.
    return sum((i + 1) * ord(c) for i, c in enumerate(name)) + 4242


def write_wav(path, samples):
    ints = [max(-32767, min(32767, int(round(v * 32767)))) for v in samples]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(ints), *ints))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "audio")
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for name, (make, peak) in sorted(sound_set().items()):
        samples = normalise(make(random.Random(seed_of(name))), peak)
        if name not in LOOPS:
            samples = fade_out(samples, 0.005)  # no click where the clip stops
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, samples)
        total += os.path.getsize(path)
        print(f"{name}.wav  {len(samples) / RATE:5.2f} s")
    print(f"{len(sound_set())} clips, {total / 1024:.0f} KiB in {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
