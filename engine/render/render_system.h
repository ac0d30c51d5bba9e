// The render system builds the frame description in the world's Render phase: particles advance,
// then each enabled camera, lowest depth first, gets its pass (pre-draw moments, the renderers on its
// culling mask that fall inside its view, blob shadows, particles, post-draw moments); then the
// interface is laid out into screen triangles. No GPU call happens here: a backend draws Frame()
// after World::Frame returns, and the headless platform simply never does (ui_pass.h has the
// interface's part).
//
// Renderers, cameras, lights, shadows and particle systems register themselves while enabled; the
// lists and the frame keep their capacity, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/watched.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_settings.h"
#include "engine/render/ui_pass.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class BlobShadow;
class ParticleSystem;
class World;

class RenderSystem : public System {
 public:
  // After the other systems of the Render phase, so their changes are in this frame's picture.
  int Order() const override { return 1000; }
  void Attach(World& world) override { world_ = &world; }
  void Render(World& world) override;

  // The game view is the screen (engine/ui/screen.h): the window's drawable area inside the
  // letterbox, or the offscreen target; the headless default is the portrait reference size. This
  // sets the screen's size (its safe area is reset only when the size changes).
  void SetOutputSize(int width, int height);
  int OutputWidth() const;
  int OutputHeight() const;

  RenderSettings& Settings() { return settings_; }
  const RenderSettings& Settings() const { return settings_; }

  const RenderFrame& Frame() const { return frame_; }
  // A backend tells it has drawn Frame(): the render targets it drew into hold their cameras'
  // pictures (see Camera::refreshInterval).
  void MarkDrawn();
  // Off: frames are not built (the balancing simulator); camera moments still run.
  void SetBuildFrames(bool on) { buildFrames_ = on; }
  bool BuildFrames() const { return buildFrames_; }

  // Components register while enabled (engine-internal).
  void Register(Camera& c);
  void Unregister(Camera& c);
  void Register(MeshRenderer& r);
  void Unregister(MeshRenderer& r);
  void Register(Light& l);
  void Unregister(Light& l);
  void Register(BlobShadow& s);
  void Unregister(BlobShadow& s);
  void Register(ParticleSystem& p);
  void Unregister(ParticleSystem& p);

  // A renderer letting go of a mesh the frame's items may point at keeps it here until the next
  // frame is built (a backend draws the frame in between).
  void KeepUntilNextFrame(const MeshRef& mesh) {
    if (mesh) frame_.keptMeshes.push_back(mesh);
  }

  // Seeds for the particle effects' own random sequences: the same creation order in a world
  // gives the same sparks.
  uint64_t NextEffectSeed() { return 0x9e3779b97f4a7c15ull * ++effectCounter_; }

  const std::vector<Camera*>& Cameras() const { return cameras_; }
  // The camera tagged "MainCamera" enabled first, or null.
  Camera* MainCamera() const;

 private:
  template <class T>
  static void Join(std::vector<T*>& list, T& item);
  template <class T>
  static void Leave(std::vector<T*>& list, T& item);
  void BuildPass(World& world, Camera& camera);
  // Sorts by `order`, cheaply when the keys come nearly in order (they do: the renderers are kept
  // in the order of a recent sort); returns how far keys moved (huge after a full sort).
  struct DrawKey {
    uint64_t order;
    MeshRenderer* renderer;
  };
  static size_t SortKeys(DrawKey* keys, size_t count);
  // Puts the renderers in the order of this pass's sorted draws, the rest after them.
  void KeepOrder();
  Light* Sun() const;

  // What the passes cull by, four renderers to a block in the order of renderers_ (slot i is lane
  // i % 4 of block i / 4): each one's bounding sphere, its object's layer and whether and how it
  // draws. A lane is written only when its renderer's kept draw changed (the renderers that told of
  // a change, brought up to date at the start of each pass), when it moves in the list, and when
  // layers changed, so a pass reads these blocks, four spheres per frustum test, and follows a
  // renderer only to copy a visible one's draw.
  struct CullBlock {
    alignas(16) float x[4], y[4], z[4], radius[4];
    uint32_t layer[4];  // the mask of the renderer's object's layer; 0 for an empty lane
    uint32_t kind[4];   // kNothing, kOpaque or kTransparent
    uint32_t group[4];  // an opaque draw's group (its switches and mesh)
  };
  enum : uint32_t { kNothing = 0, kOpaque = 1, kTransparent = 2 };
  CullBlock& BlockOf(size_t slot) { return blocks_[slot / 4]; }
  // The lane of renderers_[slot] from its kept draw, or from its object's layer.
  void WriteDraw(size_t slot);
  void WriteLayer(size_t slot);
  [[gnu::noinline]] void PollHull(MeshRenderer& r);
  // Copies a lane (a renderer moving in the list) and empties one (the list's last, left).
  void MoveLane(size_t from, size_t to);
  static void CopyLane(const CullBlock& from, size_t i, CullBlock& to, size_t j);
  void ClearLane(size_t slot);
  // Catches up with changed layers (World::LayersVersion) and changed renderers.
  void FollowLayers(const World& world);
  void FollowChanges();

  World* world_ = nullptr;
  RenderSettings settings_;
  RenderFrame frame_;
  bool buildFrames_ = true;
  uint64_t enableCounter_ = 0;
  uint64_t effectCounter_ = 0;

  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<BlobShadow*> shadows_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Camera*> order_;                         // scratch: this frame's cameras by depth
  std::vector<DrawKey> opaqueKeys_, transparentKeys_;  // scratch: one pass's draws (room for all)
  size_t opaqueCount_ = 0, transparentCount_ = 0;      // how many of them this pass holds
  std::vector<MeshRenderer*> reordered_;               // scratch for KeepOrder
  std::vector<CullBlock> blocks_, reorderedBlocks_;
  uint64_t layersVersion_ = 0;
  std::vector<ChangeNotice*> changed_;  // renderers whose notice was posted since the last pass
  std::vector<MeshRenderer*> hulls_;    // renderers drawing hulls: their point count is compared
  uint32_t orderStamp_ = 0;
  bool orderKept_ = false;  // a pass of this frame has ordered the renderers
  // The camera whose pass orders the renderers (compared, never followed: it may be gone), and
  // this frame's candidate for the next.
  const Camera* orderCamera_ = nullptr;
  const Camera* largestPass_ = nullptr;
  int largestPassSize_ = -1;
  InterfacePassState interface_;
};

// The world's render settings (ambient light, fog, sky).
RenderSettings& RenderSettingsOf(World& world);

}  // namespace engine
