// Building the frame description: camera order, the moments around each camera's pass, culling by
// layer and view, sorting, lighting snapshots, shadows and particles.
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

bool Sees(LayerMask mask, const GameObject& o) { return (mask & Layers::MaskOf(o.Layer())) != 0; }

// The six planes of a view-projection matrix (Gribb and Hartmann), normals pointing inwards.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& vp) {
    const glm::mat4 m = glm::transpose(vp);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  bool Outside(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return true;
    return false;
  }
};

Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

void CallPreDraw(GameObject& o, Camera& cam) {
  // By index: a moment may add components to the object.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled()) c->OnCameraPreDraw(cam);
  }
}

void CallPostDraw(GameObject& o, Camera& cam) {
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled()) c->OnCameraPostDraw(cam);
  }
}

}  // namespace

// Registration keeps each component's index in its list, so leaving is a swap with the last.
template <class T>
void RenderSystem::Join(std::vector<T*>& list, T& item) {
  if (item.slot_ >= 0) return;
  item.slot_ = int(list.size());
  list.push_back(&item);
}

template <class T>
void RenderSystem::Leave(std::vector<T*>& list, T& item) {
  const int slot = item.slot_;
  if (slot < 0 || slot >= int(list.size()) || list[size_t(slot)] != &item) return;
  T* last = list.back();
  list[size_t(slot)] = last;
  last->slot_ = slot;
  list.pop_back();
  item.slot_ = -1;
}

RenderSettings& RenderSettingsOf(World& world) { return world.GetSystem<RenderSystem>().Settings(); }

void RenderSystem::SetOutputSize(int width, int height) {
  Screen& screen = world_->GetSystem<Screen>();
  if (screen.Width() != width || screen.Height() != height) screen.SetSize(width, height);
}

int RenderSystem::OutputWidth() const { return world_->GetSystem<Screen>().Width(); }
int RenderSystem::OutputHeight() const { return world_->GetSystem<Screen>().Height(); }

void RenderSystem::Register(Camera& c) {
  Join(cameras_, c);
  c.enableOrder_ = ++enableCounter_;
}
void RenderSystem::Unregister(Camera& c) { Leave(cameras_, c); }
void RenderSystem::Register(MeshRenderer& r) { Join(renderers_, r); }
void RenderSystem::Unregister(MeshRenderer& r) { Leave(renderers_, r); }
void RenderSystem::Register(Light& l) { Join(lights_, l); }
void RenderSystem::Unregister(Light& l) { Leave(lights_, l); }
void RenderSystem::Register(BlobShadow& s) { Join(shadows_, s); }
void RenderSystem::Unregister(BlobShadow& s) { Leave(shadows_, s); }
void RenderSystem::Register(ParticleSystem& p) { Join(particles_, p); }
void RenderSystem::Unregister(ParticleSystem& p) { Leave(particles_, p); }

Camera* RenderSystem::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (c->gameObject().CompareTag("MainCamera") && (!best || c->enableOrder_ < best->enableOrder_)) best = c;
  return best;
}

Light* RenderSystem::Sun() const {
  Light* best = nullptr;
  for (Light* l : lights_)
    if (!best || l->intensity > best->intensity) best = l;
  return best;
}

void RenderSystem::Render(World& world) {
  const Time& time = world.time();
  // Particles move first, so every camera sees them in the same place. By index: an effect may not
  // register or leave during its own step, but keep the loop safe anyway.
  for (size_t i = 0; i < particles_.size(); ++i) {
    ParticleSystem* p = particles_[i];
    p->Simulate(p->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  }

  frame_.Clear();
  frame_.frameNumber = uint64_t(time.frameCount);
  frame_.width = OutputWidth();
  frame_.height = OutputHeight();

  order_.assign(cameras_.begin(), cameras_.end());
  std::sort(order_.begin(), order_.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->enableOrder_ < b->enableOrder_;
  });
  for (Camera* cam : order_) {
    // A camera disabled by an earlier camera's moments is skipped.
    if (cam->slot_ < 0 || !cam->IsActiveAndEnabled()) continue;
    GameObject& o = cam->gameObject();
    CallPreDraw(o, *cam);
    if (cam->IsActiveAndEnabled() && buildFrames_) BuildPass(world, *cam);
    CallPostDraw(o, *cam);
  }
  if (buildFrames_) BuildInterface(world, frame_, interface_);
}

void RenderSystem::BuildPass(World&, Camera& cam) {
  CameraPass pass;
  pass.target = cam.Target();
  cam.TargetRect(pass.viewportX, pass.viewportY, pass.viewportWidth, pass.viewportHeight);
  pass.view = cam.ViewMatrix();
  pass.projection = cam.ProjectionMatrix();
  pass.position = cam.transform().Position();
  pass.clear = cam.clearFlags;
  pass.clearColor = cam.backgroundColor;
  pass.skyTop = settings_.skyTopColor;
  pass.skyHorizon = settings_.skyHorizonColor;
  pass.skyBottom = settings_.skyBottomColor;

  // Light as it is now: effects may change the settings between cameras.
  PassLighting& L = pass.lighting;
  if (Light* sun = Sun()) {
    L.hasLight = true;
    L.lightDirection = sun->Direction();
    L.lightColor = Scaled(sun->color, sun->intensity);
  }
  L.ambientSky = Scaled(settings_.ambientSkyColor, settings_.ambientIntensity);
  L.ambientEquator = Scaled(settings_.ambientEquatorColor, settings_.ambientIntensity);
  L.ambientGround = Scaled(settings_.ambientGroundColor, settings_.ambientIntensity);
  L.fog = settings_.fog;
  L.fogMode = int(settings_.fogMode);
  L.fogColor = settings_.fogColor;
  L.fogStart = settings_.fogStartDistance;
  L.fogEnd = std::max(settings_.fogEndDistance, settings_.fogStartDistance + 1e-3f);
  L.fogDensity = settings_.fogDensity;

  const LayerMask mask = cam.CullingMask();
  const Frustum frustum(pass.projection * pass.view);
  const Vec3 forward = cam.transform().Forward();

  // Meshes: everything visible first, then opaques to the front of the range, then each part sorted.
  const uint32_t first = uint32_t(frame_.items.size());
  for (MeshRenderer* r : renderers_) {
    GameObject& o = r->gameObject();
    if (!Sees(mask, o)) continue;
    ++frame_.renderersConsidered;
    const MeshRenderer::Placement* placed = r->Placed();
    if (!placed) continue;
    if (frustum.Outside(placed->centre, placed->radius)) {
      ++frame_.renderersCulled;
      continue;
    }
    DrawItem& item = frame_.items.emplace_back();
    item.mesh = r->resolved_;
    item.model = placed->model;
    item.color = r->color;
    item.emissive = r->emissive;
    item.flags = (r->unlit ? DrawFlags::kUnlit : 0u) | (r->color.a < 0.999f ? DrawFlags::kTransparent : 0u) |
                 (r->receiveFog ? 0u : DrawFlags::kNoFog) | (placed->determinant < 0.0f ? DrawFlags::kMirrored : 0u);
    item.viewDepth = glm::dot(placed->centre - pass.position, forward);
  }
  auto begin = frame_.items.begin() + first;
  auto split = std::partition(begin, frame_.items.end(),
                              [](const DrawItem& d) { return (d.flags & DrawFlags::kTransparent) == 0; });
  // Opaques front to back (the depth test then skips hidden pixels), transparents back to front.
  std::sort(begin, split, [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });
  std::sort(split, frame_.items.end(), [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  pass.opaque = {first, uint32_t(split - begin)};
  pass.transparent = {first + pass.opaque.count, uint32_t(frame_.items.end() - split)};

  pass.shadows.first = uint32_t(frame_.shadows.size());
  for (BlobShadow* s : shadows_) {
    if (!Sees(mask, s->gameObject())) continue;
    ShadowItem item;
    if (s->Cast(item)) frame_.shadows.push_back(item);
  }
  pass.shadows.count = uint32_t(frame_.shadows.size()) - pass.shadows.first;

  pass.particles.first = uint32_t(frame_.particleBatches.size());
  for (ParticleSystem* p : particles_) {
    if (p->ParticleCount() == 0 || !Sees(mask, p->gameObject())) continue;
    ParticleBatch batch;
    batch.first = uint32_t(frame_.billboards.size());
    p->AppendBillboards(frame_.billboards);
    batch.count = uint32_t(frame_.billboards.size()) - batch.first;
    batch.shape = p->DrawShape();
    batch.additive = p->additive;
    batch.viewDepth = glm::dot(p->transform().Position() - pass.position, forward);
    frame_.particleBatches.push_back(batch);
  }
  pass.particles.count = uint32_t(frame_.particleBatches.size()) - pass.particles.first;
  std::sort(frame_.particleBatches.begin() + pass.particles.first, frame_.particleBatches.end(),
            [](const ParticleBatch& a, const ParticleBatch& b) { return a.viewDepth > b.viewDepth; });

  frame_.passes.push_back(pass);
}

}  // namespace engine
