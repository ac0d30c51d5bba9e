// GLSL 3.30 core sources of the backend's programs: lit and unlit meshes with the ambient gradient
// and fog, the sky gradient, blob shadows, particle billboards and the interface.
#pragma once

namespace platform::sdl::glsl {

// Meshes are drawn instanced: a group of draws of one mesh in one call, each instance with its own
// model matrix, normal matrix and colours.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec3 iEmissive;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vEmissive;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vColor = iColor;
  vEmissive = iEmissive;
  gl_Position = uViewProj * world;
}
)";

// Flat colours under a soft light: wrapped diffuse from the sun plus the ambient gradient by the
// way the surface faces, emissive on top, then fog by distance.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmissive;
uniform int uUnlit;
uniform int uFog;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec4 uFogParams;  // mode, start, end, density
out vec4 fragColor;

float FogFactor(float d) {
  int mode = int(uFogParams.x);
  if (mode == 0) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-3), 0.0, 1.0);
  if (mode == 1) return exp(-uFogParams.w * d);
  float k = uFogParams.w * d;
  return exp(-k * k);
}

void main() {
  vec3 color = vColor.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    float up = n.y;
    vec3 ambient = up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
    float wrap = max((dot(n, -uLightDirection) + 0.35) / 1.35, 0.0);
    color = vColor.rgb * (ambient + uLightColor * wrap);
  }
  color += vEmissive;
  if (uFog == 1) color = mix(uFogColor, color, FogFactor(length(vWorld - uCameraPosition)));
  fragColor = vec4(color, vColor.a);
}
)";

// One triangle over the viewport; the colour follows the elevation of the view ray.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float e = dir.y;
  vec3 c = e >= 0.0 ? mix(uHorizon, uTop, pow(clamp(e, 0.0, 1.0), 0.45))
                    : mix(uHorizon, uBottom, pow(clamp(-e, 0.0, 1.0), 0.4));
  fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aRadius;
layout(location = 2) in float aOpacity;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vOpacity;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vLocal = c;
  vOpacity = aOpacity;
  gl_Position = uViewProj * vec4(aCenter + vec3(c.x * aRadius.x, 0.004, c.y * aRadius.y), 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(#version 330 core
in vec2 vLocal;
in float vOpacity;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = vOpacity * (1.0 - smoothstep(0.25, 1.0, r));
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRotation;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) - 0.5;
  float s = sin(aRotation), k = cos(aRotation);
  vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
  vLocal = c * 2.0;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition + (uRight * r.x + uUp * r.y) * aSize, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
uniform int uShape;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float edge = fwidth(r) + 1e-4;
  float a = 1.0;
  if (uShape == 0) {
    a = exp(-r * r * 3.0) * (1.0 - smoothstep(0.85, 1.0, r));
  } else if (uShape == 1) {
    a = 1.0 - smoothstep(1.0 - edge, 1.0, r);
  } else if (uShape == 3) {
    float angle = atan(vLocal.y, vLocal.x) + 1.5708;
    float reach = 0.45 + 0.55 * pow(0.5 + 0.5 * cos(5.0 * angle), 2.0);
    a = 1.0 - smoothstep(reach - edge, reach, r);
  }
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutlineColor;
layout(location = 4) in vec2 aText;  // mode, outline width
uniform vec2 uScreen;
uniform int uFlipV;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutlineColor;
out vec2 vText;
void main() {
  vUv = uFlipV == 1 ? vec2(aUv.x, 1.0 - aUv.y) : aUv;
  vColor = aColor;
  vOutlineColor = aOutlineColor;
  vText = aText;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Text comes from a signed distance field (0.5 on the glyph's edge), so one atlas gives crisp
// letters at any size, an outline of any width up to the field's reach, and a bolder weight.
inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vOutlineColor;
in vec2 vText;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  if (vText.x < 0.5) {
    fragColor = texture(uTexture, vUv) * vColor;
    return;
  }
  float d = texture(uTexture, vUv).a;
  float w = max(fwidth(d) * 0.7, 1e-4);
  float edge = vText.x > 1.5 ? 0.42 : 0.5;  // bold moves the edge outwards
  float fill = smoothstep(edge - w, edge + w, d);
  if (vText.y > 0.0) {
    float outer = smoothstep(edge - vText.y - w, edge - vText.y + w, d);
    vec4 c = mix(vOutlineColor, vColor, fill);
    fragColor = vec4(c.rgb, c.a * outer);
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * fill);
  }
}
)";

}  // namespace platform::sdl::glsl
