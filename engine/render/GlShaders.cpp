#include "engine/render/GlShaders.h"

namespace hw::render {

namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMatrix * aNormal);
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Lights: type 0 directional (direction = where the light points), 1 point, 2 spot.
const char* kStandardFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 outColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform int uHasTexture;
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
void main() {
  vec4 base = _Color;
  if (uHasTexture == 1) base *= texture(_MainTex, vUv);
  vec3 color = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 light = uAmbient;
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
      light += uLightColor[i] * diffuse * reach;
      if (uSpecular == 1 && diffuse > 0.0) {
        vec3 h = normalize(l + toEye);
        light += uLightColor[i] * pow(max(dot(n, h), 0.0), 32.0) * 0.25 * reach;
      }
    }
    color *= light;
  }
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

struct EffectSource {
  const char* name;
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

StandardShader::StandardShader() : program(kMeshVertex, kStandardFragment, "Standard") {
  const Program& p = program;
  viewProjection = p.Uniform("uViewProjection");
  ambient = p.Uniform("uAmbient");
  cameraPosition = p.Uniform("uCameraPosition");
  specular = p.Uniform("uSpecular");
  fogMode = p.Uniform("uFogMode");
  fogColor = p.Uniform("uFogColor");
  fogParams = p.Uniform("uFogParams");
  mainTex = p.Uniform("_MainTex");
  model = p.Uniform("uModel");
  normalMatrix = p.Uniform("uNormalMatrix");
  color = p.Uniform("_Color");
  lit = p.Uniform("uLit");
  hasTexture = p.Uniform("uHasTexture");
  lightCount = p.Uniform("uLightCount");
  lightType = p.Uniform("uLightType");
  lightPosition = p.Uniform("uLightPosition");
  lightDirection = p.Uniform("uLightDirection");
  lightColor = p.Uniform("uLightColor");
  lightRange = p.Uniform("uLightRange");
  lightCosCone = p.Uniform("uLightCosCone");
}

QuadShader::QuadShader(Kind kind)
    : program(kQuadVertex, kind == Kind::Lines ? kLineFragment : kQuadFragment, kind == Kind::Lines ? "Lines" : "UI"),
      transform(program.Uniform("uTransform")),
      mode(program.Uniform("uMode")),
      texture(program.Uniform("uTexture")) {}

EffectShader::EffectShader(const char* name, const char* body)
    : program(kFullScreenVertex, (std::string(kEffectHeader) + body).c_str(), name),
      mainTex(program.Uniform("_MainTex")),
      texel(program.Uniform("uTexel")),
      time(program.Uniform("_Time")) {}

std::map<std::string, EffectShader, std::less<>> MakeEffectShaders() {
  std::map<std::string, EffectShader, std::less<>> out;
  for (const EffectSource& e : kEffects) out.try_emplace(e.name, e.name, e.body);
  return out;
}

}  // namespace hw::render
