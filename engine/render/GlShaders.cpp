/*
 * Holds the GLSL text for lit surfaces, shadow depth, the sky, 2D quads and lines, and full-screen
 * effects, and builds the shader objects around it. Mesh vertex shaders are joined from strings,
 * so the same lit body or depth body works with either placement part. Each constructor hands its
 * sources to a Program first, then asks that Program for uniforms by name and keeps the results
 * for drawing code to set. The names in the GLSL and in the constructors must therefore change
 * together. Effects come from a table and are returned as a map keyed by name.
 */
#include "engine/render/GlShaders.h"

#include <string>

namespace hw::render {

namespace {

// Vertex shaders are put together from three parts: what every one reads, how it places
// its vertices (one model matrix, or skinned and instanced), and what it passes on (the
// lit surface, or depth only).
const char* kVertexInputs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
)";

// Meshes: one model matrix, and its normal matrix set beside it.
const char* kPlacedByModel = R"(
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
mat4 Place() { return uModel; }
mat3 NormalMatrix(mat4 m) { return uNormalMatrix; }
)";

// Skinned and instanced: each instance's bone matrices are in uBones (three texels a
// matrix, its rows), starting where uInstances says for this instance. A mesh without a
// skin is one "bone" (its node's matrix) with every vertex wholly on it.
const char* kPlacedBySkin = R"(
layout(location = 4) in ivec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform samplerBuffer uBones;
uniform isamplerBuffer uInstances;
uniform int uFirstInstance;
mat4 Bone(int at) {
  vec4 r0 = texelFetch(uBones, at * 3), r1 = texelFetch(uBones, at * 3 + 1), r2 = texelFetch(uBones, at * 3 + 2);
  return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
mat4 Place() {
  int base = texelFetch(uInstances, uFirstInstance + gl_InstanceID).r;
  return Bone(base + aJoints.x) * aWeights.x + Bone(base + aJoints.y) * aWeights.y +
         Bone(base + aJoints.z) * aWeights.z + Bone(base + aJoints.w) * aWeights.w;
}
mat3 NormalMatrix(mat4 m) { return mat3(m); }
)";

// Relies on Place() and NormalMatrix() from whichever placement part precedes it. The model
// version of NormalMatrix ignores its argument, while the skinned one takes the upper 3x3 of the
// blended matrix, so m is computed once and passed on. Normalizing removes any scale left in the
// result.
const char* kSurfaceVertexBody = R"(
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  mat4 m = Place();
  vec4 world = m * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(NormalMatrix(m) * aNormal);
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Places vertices through the same Place() as the lit body, so a skinned mesh casts the shadow of
// its current pose. It never calls NormalMatrix(), so uNormalMatrix has no effect in depth
// programs.
const char* kDepthVertexBody = R"(
void main() { gl_Position = uViewProjection * (Place() * vec4(aPosition, 1.0)); }
)";

// The order is fixed: kVertexInputs starts with #version, which GLSL wants before everything else,
// and the placement functions must be declared before the body calls them.
std::string VertexShader(const char* placement, const char* body) {
  return std::string(kVertexInputs) + placement + body;
}

// Writes no colour, since the depth buffer is filled by the rasterizer itself. There is no alpha
// test either, so a triangle drawn with it writes depth over its whole area.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Lights: type 0 directional (direction = where the light points), 1 point, 2 spot. The
// light at uShadowLight (one directional light, the sun) is dimmed where the shadow map
// says something lies between it and the surface.
//
// uWorldScale > 0 maps the pictures by world position instead of the mesh's own texture
// coordinates (a repeat every uWorldScale units, along the two axes across the face), so
// one street picture covers boxes of any size. The normal map's frame comes from the
// screen-space change of position and texture coordinate, so it needs no tangents.
const char* kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 outColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _BumpMap;
uniform sampler2D _EmissionMap;
uniform sampler2DShadow uShadowMap;
uniform int uHasTexture;
uniform int uHasBump;
uniform float uBumpScale;
uniform int uHasEmissionMap;
uniform vec3 uEmission;
uniform float uWorldScale;
uniform float uGlossiness;
uniform float uCutoff;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
uniform float uLightCosCone[8];
uniform int uSpecular;
uniform int uFogMode;  // -1 none, 0 linear, 1 exp, 2 exp2
uniform vec4 uFogColor;
uniform vec3 uFogParams;  // density, start, end
uniform int uShadowLight;  // -1: no shadow
uniform mat4 uShadowMatrix;
uniform int uShadowFilter;  // samples across one side
uniform float uShadowTexel;
uniform vec3 uShadowFade;  // centre xz, and the distance where shadows have faded out

vec2 SurfaceUv(vec3 n) {
  if (uWorldScale <= 0.0) return vUv;
  vec3 a = abs(n);
  vec2 p = a.y >= a.x && a.y >= a.z ? vWorld.xz : a.x >= a.z ? vWorld.zy : vWorld.xy;
  return p / uWorldScale;
}

vec3 BumpedNormal(vec3 n, vec2 uv) {
  vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
  vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
  float invmax = inversesqrt(max(dot(t, t), dot(b, b)));
  if (isinf(invmax) || isnan(invmax)) return n;
  vec3 m = texture(_BumpMap, uv).xyz * 2.0 - 1.0;
  m.xy *= uBumpScale;
  return normalize(mat3(t * invmax, b * invmax, n) * m);
}

float Sunlit(vec3 n, vec3 l) {
  vec4 p = uShadowMatrix * vec4(vWorld, 1.0);
  vec3 c = p.xyz / p.w * 0.5 + 0.5;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  // Slopes facing away from the sun need more bias against acne.
  float bias = uShadowTexel * (1.0 + 2.5 * (1.0 - clamp(dot(n, l), 0.0, 1.0)));
  // uShadowFilter samples a side, a texel apart, centred; each is itself the hardware's
  // blend of four comparisons.
  float lit = 0.0;
  float first = -0.5 * float(uShadowFilter - 1);
  for (int x = 0; x < uShadowFilter; ++x) {
    for (int y = 0; y < uShadowFilter; ++y) {
      lit += texture(uShadowMap, vec3(c.xy + (vec2(x, y) + first) * uShadowTexel, c.z - bias));
    }
  }
  lit /= float(uShadowFilter * uShadowFilter);
  float fade = smoothstep(uShadowFade.z * 0.8, uShadowFade.z, length(vWorld.xz - uShadowFade.xy));
  return mix(lit, 1.0, fade);
}

void main() {
  vec3 n0 = normalize(vNormal);
  if (!gl_FrontFacing) n0 = -n0;
  vec2 uv = SurfaceUv(n0);
  vec4 base = _Color;
  if (uHasTexture == 1) base *= texture(_MainTex, uv);
  if (base.a < uCutoff) discard;
  vec3 color = base.rgb;
  if (uLit == 1) {
    vec3 n = uHasBump == 1 ? BumpedNormal(n0, uv) : n0;
    vec3 toEye = normalize(uCameraPosition - vWorld);
    // Light from the sky above, less from the ground below.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y);
    float shininess = mix(8.0, 96.0, uGlossiness);
    float shine = mix(0.08, 0.6, uGlossiness);
    for (int i = 0; i < uLightCount; ++i) {
      vec3 l;
      float reach = 1.0;
      if (uLightType[i] == 0) {
        l = -uLightDirection[i];
      } else {
        vec3 d = uLightPosition[i] - vWorld;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        reach = clamp(1.0 - dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
        reach *= reach;
        if (uLightType[i] == 2) {
          float c = dot(-l, uLightDirection[i]);
          reach *= smoothstep(uLightCosCone[i], mix(uLightCosCone[i], 1.0, 0.2), c);
        }
      }
      float diffuse = max(dot(n, l), 0.0);
      if (i == uShadowLight && diffuse > 0.0) reach *= Sunlit(n0, l);
      light += uLightColor[i] * diffuse * reach;
      if (uSpecular == 1 && diffuse > 0.0) {
        vec3 h = normalize(l + toEye);
        light += uLightColor[i] * pow(max(dot(n, h), 0.0), shininess) * shine * reach;
      }
    }
    color *= light;
  }
  vec3 emission = uEmission;
  if (uHasEmissionMap == 1) emission *= texture(_EmissionMap, uv).rgb;
  color += emission;
  if (uFogMode >= 0) {
    float dist = length(uCameraPosition - vWorld);
    float f = 1.0;
    if (uFogMode == 0) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    if (uFogMode == 1) f = exp(-uFogParams.x * dist);
    if (uFogMode == 2) f = exp(-pow(uFogParams.x * dist, 2.0));
    color = mix(uFogColor.rgb, color, f);
  }
  outColor = vec4(color, base.a);
}
)";

// The sky behind everything a camera clearing to the skybox draws: a gradient from the
// horizon up and down, drifting clouds, and the sun's glow where the first directional
// light comes from. Drawn at the far plane after the opaque scene, so only the pixels
// nothing covers pay for it; the view direction comes from the inverse of the camera's
// view-projection.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vDirection = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Adding 0.12 to up keeps the cloud coordinates finite at the horizon, and the last smoothstep
// fades clouds in from there. uClouds lowers the noise threshold: at 0.5, cloud starts at noise
// 0.5 and is full at 0.85. The ground colour is reached at up = -0.25. Fog covers 85% at the
// horizon but only about 9% at up = 0.25. The sun test comes before normalize because a zero
// vector can't be normalized.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDirection;
out vec4 outColor;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform float uClouds;
uniform float uTime;
uniform vec3 uSunDirection;  // where the sun shines to; zero: no sun
uniform vec3 uSunColor;
uniform int uFogMode;
uniform vec4 uFogColor;
// A hash without sine (cheap on a software renderer).
float hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
float fbm(vec2 p) {
  float v = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    v += a * noise(p);
    p = p * 2.03 + vec2(1.7, 9.2);
    a *= 0.5;
  }
  return v;
}
void main() {
  vec3 d = normalize(vDirection);
  float up = d.y;
  vec3 color = up >= 0.0 ? mix(uHorizonColor, uSkyColor, pow(clamp(up, 0.0, 1.0), 0.6))
                         : mix(uHorizonColor, uGroundColor, clamp(-up * 4.0, 0.0, 1.0));
  if (up > 0.0 && uClouds > 0.0) {
    // Clouds on a plane overhead: far ones squeeze toward the horizon.
    vec2 at = d.xz / (up + 0.12) * 1.6 + vec2(uTime * 0.012, uTime * 0.004);
    float c = smoothstep(1.0 - uClouds, 1.0 - uClouds + 0.35, fbm(at));
    vec3 cloud = mix(uHorizonColor * 1.05, vec3(0.96), 0.5) * (0.8 + 0.2 * noise(at * 5.0));
    color = mix(color, cloud, c * smoothstep(0.0, 0.18, up));
  }
  if (dot(uSunDirection, uSunDirection) > 0.0) {
    float s = max(dot(d, -normalize(uSunDirection)), 0.0);
    color += uSunColor * (pow(s, 600.0) * 3.0 + pow(s, 12.0) * 0.25);
  }
  // The fog's colour takes over toward the horizon, where the scene fades into it.
  if (uFogMode >= 0) color = mix(color, uFogColor.rgb, exp(-abs(up) * 9.0) * 0.85);
  outColor = vec4(color, 1.0);
}
)";

// 2D in pixels (user interface, texts, touch kit) and 3D texts: position, uv, colour.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// uMode: 0 plain colour, 1 colour texture, 2 coverage atlas (texts).
const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
uniform sampler2D uTexture;
uniform int uMode;
void main() {
  if (uMode == 1) outColor = vColor * texture(uTexture, vUv);
  else if (uMode == 2) outColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
  else outColor = vColor;
}
)";

// Takes the same inputs as kQuadFragment so that it links with kQuadVertex, but has no texture or
// mode to set before drawing lines.
const char* kLineFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// Full-screen passes: a triangle that covers the picture.
const char* kFullScreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Goes in front of each effect body, so a body must not repeat #version or these declarations, and
// adds only what is its own, as Bloom does with _Threshold. uTexel is used as the size of one
// pixel in uv units: Bloom steps three texels between its 25 samples and so reaches six texels
// each way.
const char* kEffectHeader = R"(#version 330 core
in vec2 uv;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec2 uTexel;
uniform float _Time;
uniform float _Intensity;
uniform vec4 _Color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
)";

// One row of the effect table. Both pointers refer to string literals, which live as long as the
// program, so nothing is owned or freed.
struct EffectSource {
  // Serves as both the map key and the label of the program, so it must be unique within the
  // table.
  const char* name;
  // GLSL that follows kEffectHeader and must define main(). Where a body reads _Intensity, zero or
  // less selects a default (0.5 for noise and scratches, 1.0 elsewhere) instead of switching the
  // effect off. GL uniforms start at zero, so a parameter nobody sets gets that default.
  const char* body;
};

// The engine's screen effects. Each reads the camera's picture (_MainTex) and the
// material's parameters; _Time is the scene time, set by the renderer.
const EffectSource kEffects[] = {
    {"Blit", "void main() { outColor = texture(_MainTex, uv); }"},
    {"Standard/Bloom", R"(uniform float _Threshold;
void main() {
  vec4 c = texture(_MainTex, uv);
  vec3 glow = vec3(0.0);
  float threshold = _Threshold > 0.0 ? _Threshold : 0.7;
  for (int x = -2; x <= 2; ++x) for (int y = -2; y <= 2; ++y) {
    vec3 s = texture(_MainTex, uv + vec2(x, y) * uTexel * 3.0).rgb;
    glow += max(s - vec3(threshold), vec3(0.0));
  }
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(c.rgb + glow / 25.0 * k, c.a);
})"},
    {"Standard/NoiseAndScratches", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 0.5;
  float n = hash(uv * 512.0 + _Time * 37.0) - 0.5;
  float scratch = step(0.997, hash(vec2(floor(uv.x * 300.0), floor(_Time * 24.0))));
  outColor = vec4(c.rgb + n * 0.3 * k + scratch * 0.5 * k, c.a);
})"},
    {"Custom/VHSeffect", R"(void main() {
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  float wobble = sin(uv.y * 40.0 + _Time * 6.0) * 0.002 * k;
  float r = texture(_MainTex, uv + vec2(wobble + 0.003 * k, 0.0)).r;
  float g = texture(_MainTex, uv + vec2(wobble, 0.0)).g;
  float b = texture(_MainTex, uv - vec2(0.003 * k - wobble, 0.0)).b;
  float lines = 0.85 + 0.15 * sin(uv.y / uTexel.y * 1.5);
  float n = (hash(uv * 300.0 + _Time) - 0.5) * 0.12 * k;
  outColor = vec4(vec3(r, g, b) * lines + n, 1.0);
})"},
    {"Custom/NightVision", R"(void main() {
  vec3 c = texture(_MainTex, uv).rgb;
  float l = dot(c, vec3(0.3, 0.59, 0.11)) * 2.5 + (hash(uv * 400.0 + _Time) - 0.5) * 0.15;
  float vignette = smoothstep(0.9, 0.3, length(uv - 0.5));
  outColor = vec4(vec3(0.1, 1.0, 0.2) * l * vignette, 1.0);
})"},
    {"Custom/Grayscale", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(mix(c.rgb, vec3(dot(c.rgb, vec3(0.3, 0.59, 0.11))), k), c.a);
})"},
    {"Custom/Vignette", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(c.rgb * mix(1.0, smoothstep(0.85, 0.2, length(uv - 0.5)), k), c.a);
})"},
    {"Custom/Invert", "void main() { vec4 c = texture(_MainTex, uv); outColor = vec4(1.0 - c.rgb, c.a); }"},
};

}  // namespace

// The vertex source must output vWorld, vNormal and vUv with the types kSurfaceFragment reads, or
// the two won't link. Uniforms specific to one placement are left to the derived classes.
SurfaceShader::SurfaceShader(const std::string& vertexSource, const std::string& label)
    : program(vertexSource.c_str(), kSurfaceFragment, label) {
  const Program& p = program;
  viewProjection = p.Uniform("uViewProjection");
  ambient = p.Uniform("uAmbient");
  cameraPosition = p.Uniform("uCameraPosition");
  specular = p.Uniform("uSpecular");
  // Must be set to -1 for no fog. The GL starting value of 0 means linear, and with fog parameters
  // still at zero everything away from the camera would take the fog colour.
  fogMode = p.Uniform("uFogMode");
  fogColor = p.Uniform("uFogColor");
  // Linear fog from 10 to 50 leaves half the surface colour at distance 30: (50 - 30) / 40. With
  // density 0.02, both exponential modes leave about 37% at distance 50.
  fogParams = p.Uniform("uFogParams");
  mainTex = p.Uniform("_MainTex");
  bumpMap = p.Uniform("_BumpMap");
  emissionMap = p.Uniform("_EmissionMap");
  // Needs a depth texture with comparison enabled, and a texture unit of its own: GL refuses to
  // draw when samplers of different types share a unit, even if the shader skips the lookup.
  shadowMap = p.Uniform("uShadowMap");
  // An index into the light arrays. Since 0 is a valid light, -1 has to be set explicitly when
  // there is no shadow.
  shadowLight = p.Uniform("uShadowLight");
  shadowMatrix = p.Uniform("uShadowMatrix");
  // Must be at least 1 while a shadow light is set, because the sum is divided by its square. A
  // value of 3 samples at offsets -1, 0 and 1, nine lookups; 2 samples at -0.5 and 0.5, four
  // lookups.
  shadowFilter = p.Uniform("uShadowFilter");
  // Sets both the sample spacing and the depth bias, which grows from 1 texel where the surface
  // faces the sun to 3.5 at a grazing angle.
  shadowTexel = p.Uniform("uShadowTexel");
  // With z = 100, shadows start fading 80 units from the centre and are gone at 100. Keep z above
  // zero, as smoothstep is undefined when its edges meet.
  shadowFade = p.Uniform("uShadowFade");
  color = p.Uniform("_Color");
  // At 0 the light loop is skipped and the base colour is used as it is; emission and fog still
  // apply.
  lit = p.Uniform("uLit");
  hasTexture = p.Uniform("uHasTexture");
  hasBump = p.Uniform("uHasBump");
  // Scales only the sideways part of the sampled normal, so 0 flattens the bumps.
  bumpScale = p.Uniform("uBumpScale");
  // The map multiplies uEmission, so a black emission colour hides it.
  hasEmissionMap = p.Uniform("uHasEmissionMap");
  emission = p.Uniform("uEmission");
  worldScale = p.Uniform("uWorldScale");
  // Expected in 0 to 1. It drives both the highlight's tightness and strength: 0.5 gives an
  // exponent of 52 and a strength of 0.34.
  glossiness = p.Uniform("uGlossiness");
  cutoff = p.Uniform("uCutoff");
  // Must not exceed 8, the size of the light arrays, since the shader loop doesn't check it.
  lightCount = p.Uniform("uLightCount");
  // In GL, an array's plain name stands for its first element, from which a whole array can be
  // uploaded in one call. Index i must mean the same light in all the light arrays.
  lightType = p.Uniform("uLightType");
  lightPosition = p.Uniform("uLightPosition");
  // Must be unit length, because the shader uses it in dot products without normalizing it.
  lightDirection = p.Uniform("uLightDirection");
  lightColor = p.Uniform("uLightColor");
  // Falloff is squared and ends exactly at the range: with range 10, a light 5 units away gives
  // 0.25.
  lightRange = p.Uniform("uLightRange");
  // The cosine of the cone's edge angle, not the angle. With 0.5, light starts at cosine 0.5 and
  // is full from 0.6.
  lightCosCone = p.Uniform("uLightCosCone");
}

StandardShader::StandardShader() : SurfaceShader(VertexShader(kPlacedByModel, kSurfaceVertexBody), "Standard") {
  model = program.Uniform("uModel");
  // The shader doesn't derive this from uModel, so it has to be updated whenever the model matrix
  // changes.
  normalMatrix = program.Uniform("uNormalMatrix");
}

// uFirstInstance is needed because gl_InstanceID restarts at 0 for each draw. For example, with a
// first instance of 10, instance 2 reads entry 12 of uInstances; if that holds 40, joint 3 is bone
// 43, in texels 129 to 131 of uBones.
SkinUniforms::SkinUniforms(const Program& program)
    : bones(program.Uniform("uBones")),
      instances(program.Uniform("uInstances")),
      firstInstance(program.Uniform("uFirstInstance")) {}

// The base class is constructed first, so program is ready when skin looks up its uniforms. Vertex
// weights should add up to 1, as their sum becomes the w of the world position.
SkinnedShader::SkinnedShader()
    : SurfaceShader(VertexShader(kPlacedBySkin, kSurfaceVertexBody), "Standard (skinned)"), skin(program) {}

// Looks up both uModel and the skin uniforms whichever kind is built, though each program contains
// only one of the two sets; callers set the one that fits. The initializers read program, so the
// class must declare it ahead of the other members.
DepthShader::DepthShader(bool skinned)
    : program(VertexShader(skinned ? kPlacedBySkin : kPlacedByModel, kDepthVertexBody).c_str(), kDepthFragment,
              skinned ? "Shadow (skinned)" : "Shadow"),
      viewProjection(program.Uniform("uViewProjection")),
      model(program.Uniform("uModel")),
      skin(program) {}

// The vertex stage reads no attributes: drawing three vertices gives corners (-1,-1), (3,-1) and
// (-1,3), which cover the screen. Depth is exactly 1, so the depth test must accept equal values
// for the sky to show over a buffer cleared to 1.
SkyShader::SkyShader() : program(kSkyVertex, kSkyFragment, "Sky") {
  const Program& p = program;
  inverseViewProjection = p.Uniform("uInverseViewProjection");
  skyColor = p.Uniform("uSkyColor");
  horizonColor = p.Uniform("uHorizonColor");
  groundColor = p.Uniform("uGroundColor");
  clouds = p.Uniform("uClouds");
  time = p.Uniform("uTime");
  // Any length works, since the shader normalizes it once it has ruled out zero.
  sunDirection = p.Uniform("uSunDirection");
  sunColor = p.Uniform("uSunColor");
  // Only the sign matters here: zero or more blends in fog near the horizon, so no fog again means
  // setting -1.
  fogMode = p.Uniform("uFogMode");
  fogColor = p.Uniform("uFogColor");
}

// Lines share the quad vertex stage and its vertex layout. uMode and uTexture exist only in the
// other kind's program, so only transform matters for lines.
QuadShader::QuadShader(Kind kind)
    : program(kQuadVertex, kind == Kind::Lines ? kLineFragment : kQuadFragment, kind == Kind::Lines ? "Lines" : "UI"),
      transform(program.Uniform("uTransform")),
      mode(program.Uniform("uMode")),
      texture(program.Uniform("uTexture")) {}

// Looks up only what the renderer sets for every effect; _Intensity, _Color and an effect's own
// uniforms are not kept here. The pass is one triangle of three vertices without attributes, whose
// uv runs to 2 so that the visible part spans 0 to 1.
EffectShader::EffectShader(const char* name, const char* body)
    : program(kFullScreenVertex, (std::string(kEffectHeader) + body).c_str(), name),
      mainTex(program.Uniform("_MainTex")),
      texel(program.Uniform("uTexel")),
      time(program.Uniform("_Time")) {}

// Builds every effect in the table up front. The std::less<> comparator allows lookups by a plain
// C string or string_view without making a std::string.
std::map<std::string, EffectShader, std::less<>> MakeEffectShaders() {
  std::map<std::string, EffectShader, std::less<>> out;
  // try_emplace constructs the shader inside the map, so it is never copied or moved. A repeated
  // name would keep the first row and skip building the second.
  for (const EffectSource& e : kEffects) out.try_emplace(e.name, e.name, e.body);
  return out;
}

}  // namespace hw::render
