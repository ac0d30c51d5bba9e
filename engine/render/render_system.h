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
  static size_t SortKeys(std::vector<DrawKey>& keys);
  // Puts the renderers in the order of this pass's sorted draws, the rest after them.
  void KeepOrder();
  Light* Sun() const;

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
  std::vector<DrawKey> opaqueKeys_, transparentKeys_;  // scratch: one pass's draws
  std::vector<MeshRenderer*> reordered_;               // scratch for KeepOrder
  uint32_t orderStamp_ = 0;
  // Moves on each frame and after camera moments that ran: a renderer checked under the current
  // stamp has nothing new to check.
  uint32_t checkStamp_ = 1;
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
