// The frame description: everything a backend needs to draw one frame, built by the render system
// without any GPU call. Per camera, in drawing order, a pass with its matrices, clear, lighting and
// ranges into the shared lists of mesh draws, blob shadows and particle billboards; then the
// interface as triangles in screen pixels, in batches by texture. The lists keep their capacity
// from frame to frame, so a steady-state frame builds without touching the heap.
//
// Coordinates: world space as the engine's (Y up, +Z forward); screen pixels from the bottom-left
// corner of the game view, Y up.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

enum class CameraClear : int { Sky = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

namespace DrawFlags {
inline constexpr uint32_t kUnlit = 1u << 0;        // colour only, no light (fog still applies)
inline constexpr uint32_t kTransparent = 1u << 1;  // alpha-blended, drawn back to front after opaques
inline constexpr uint32_t kMirrored = 1u << 2;     // negative scale: the winding flips
inline constexpr uint32_t kNoFog = 1u << 3;
}  // namespace DrawFlags

// `mesh` stays valid until the next frame is built: its renderer holds it, or, once the renderer has
// let go of it (another mesh, disabled, destroyed), the frame does (RenderFrame::keptMeshes).
struct DrawItem {
  const Mesh* mesh = nullptr;
  Mat4 model{1.0f};
  Color color;
  Color emissive{0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t flags = 0;
  float viewDepth = 0.0f;  // distance along the camera's forward axis, for sorting
};

// A soft dark ellipse lying on the ground.
struct ShadowItem {
  Vec3 center{0.0f};
  Vec2 radius{0.5f};  // along world X and Z
  float opacity = 0.5f;
};

enum class ParticleShape : int { Soft = 0, Disc = 1, Square = 2, Star = 3 };

struct Billboard {
  Vec3 position{0.0f};
  float size = 1.0f;  // edge length in metres
  Color color;
  float rotation = 0.0f;  // radians about the view axis
};

struct ParticleBatch {
  uint32_t first = 0, count = 0;  // into RenderFrame::billboards
  ParticleShape shape = ParticleShape::Soft;
  bool additive = false;
  float viewDepth = 0.0f;
};

struct PassLighting {
  bool hasLight = false;
  Vec3 lightDirection{0.0f, -1.0f, 0.0f};           // the way the light travels, unit length
  Color lightColor;                                 // times intensity
  Color ambientSky, ambientEquator, ambientGround;  // times intensity
  bool fog = false;
  int fogMode = 0;  // FogMode
  Color fogColor;
  float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 0.0f;
};

struct Range {
  uint32_t first = 0, count = 0;
};

struct CameraPass {
  Mat4 view{1.0f}, projection{1.0f};
  Vec3 position{0.0f};
  // Pixels inside the target (the game view, or `target` when set).
  int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
  TextureRef target;  // null: the game view
  CameraClear clear = CameraClear::Sky;
  Color clearColor;
  Color skyTop, skyHorizon, skyBottom;
  PassLighting lighting;
  Range opaque, transparent, shadows, particles;  // items, items, shadows, particleBatches
};

struct UiVertex {
  Vec2 position{0.0f};  // screen pixels
  Vec2 uv{0.0f};
  uint32_t color = 0xffffffffu;  // RGBA8, R in the low byte
  uint32_t outlineColor = 0;     // text only
  float mode = 0.0f;             // 0: texture times colour; 1: text from the font's distance field; 2: bold text
  float outline = 0.0f;          // text only: outline width in distance-field units (0..0.5)
};

struct UiBatch {
  uint32_t firstIndex = 0, indexCount = 0;
  TextureRef texture;  // null: plain colour
  // Scissor in screen pixels; width 0 draws unclipped.
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

struct RenderFrame {
  int width = 1, height = 1;  // the game view in pixels
  uint64_t frameNumber = 0;

  std::vector<CameraPass> passes;
  std::vector<DrawItem> items;
  std::vector<ShadowItem> shadows;
  std::vector<Billboard> billboards;
  std::vector<ParticleBatch> particleBatches;

  std::vector<UiVertex> uiVertices;
  std::vector<uint32_t> uiIndices;
  std::vector<UiBatch> uiBatches;

  // Meshes the items may point at that their renderers have let go of since the frame was built
  // (RenderSystem::KeepUntilNextFrame).
  std::vector<MeshRef> keptMeshes;

  // What the build saw, for the debug overlay and the benchmark.
  int renderersConsidered = 0;
  int renderersCulled = 0;

  // Empties the lists of the camera passes (and lets the kept meshes go). The interface's lists are the interface
  // pass's: it keeps them from frame to frame and rewrites what changed (ui_pass.h).
  void Clear();
  static uint32_t PackColor(const Color& c);
};

}  // namespace engine
