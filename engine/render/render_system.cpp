// Building the frame description: camera order, the moments around each camera's pass, culling by
// layer and view, sorting, lighting snapshots, shadows and particles.
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The six planes of a view-projection matrix (Gribb and Hartmann), normals pointing inwards, kept
// as four lanes of x, of y, of z and of w (two planes that let everything through pad them to
// eight), so a sphere meets all six in a few vector operations.
struct Frustum {
  using F4 = float __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));
  F4 x[2], y[2], z[2], w[2];
  explicit Frustum(const Mat4& vp) {
    const glm::mat4 m = glm::transpose(vp);
    Vec4 planes[8] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(Vec3(planes[i]));
    planes[6] = planes[7] = Vec4(0.0f, 0.0f, 0.0f, 3.0e38f);
    for (int i = 0; i < 8; ++i) {
      x[i / 4][i % 4] = planes[i].x;
      y[i / 4][i % 4] = planes[i].y;
      z[i / 4][i % 4] = planes[i].z;
      w[i / 4][i % 4] = planes[i].w;
    }
  }
  bool Outside(const Vec3& c, float r) const {
    const I4 a = x[0] * c.x + y[0] * c.y + z[0] * c.z + w[0] < -r;
    const I4 b = x[1] * c.x + y[1] * c.y + z[1] * c.z + w[1] < -r;
    const I4 any = a | b;
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  }
};

// A float's bits as an unsigned number in the same order (negatives flipped whole, positives with
// the sign bit set), and back.
uint64_t DepthBits(float d) {
  uint32_t u;
  std::memcpy(&u, &d, sizeof u);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}
float DepthOf(uint64_t order) {
  const uint32_t b = uint32_t(order);
  const uint32_t u = (b & 0x80000000u) ? (b & 0x7fffffffu) : ~b;
  float d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

// The switches that split a group of opaque draws (a backend sets them once per group).
constexpr uint32_t kGroupFlags = DrawFlags::kUnlit | DrawFlags::kMirrored | DrawFlags::kNoFog;

Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Both say whether any moment ran (a type that leaves both empty is not called).
bool CallPreDraw(GameObject& o, Camera& cam) {
  bool ran = false;
  // By index: a moment may add components to the object.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled() && !c->LeavesEmpty(kCameraDrawMoments)) {
      c->OnCameraPreDraw(cam);
      ran = true;
    }
  }
  return ran;
}

bool CallPostDraw(GameObject& o, Camera& cam) {
  bool ran = false;
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled() && !c->LeavesEmpty(kCameraDrawMoments)) {
      c->OnCameraPostDraw(cam);
      ran = true;
    }
  }
  return ran;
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

size_t RenderSystem::SortKeys(std::vector<DrawKey>& keys) {
  // Insertion sort while the keys are nearly in order; past a few moves per key, a full sort.
  const size_t budget = 4 * keys.size() + 16;
  size_t moves = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (!(keys[i].order < keys[i - 1].order)) continue;
    const DrawKey k = keys[i];
    size_t j = i;
    do {
      keys[j] = keys[j - 1];
      --j;
    } while (j > 0 && k.order < keys[j - 1].order);
    keys[j] = k;
    moves += i - j;
    if (moves > budget) {
      std::sort(keys.begin(), keys.end(), [](const DrawKey& a, const DrawKey& b) { return a.order < b.order; });
      return keys.size() * keys.size();  // as good as unordered
    }
  }
  return moves;
}

void RenderSystem::KeepOrder() {
  ++orderStamp_;
  reordered_.clear();
  reordered_.reserve(renderers_.size());
  for (const std::vector<DrawKey>* keys : {&opaqueKeys_, &transparentKeys_})
    for (const DrawKey& k : *keys) {
      k.renderer->orderStamp_ = orderStamp_;
      reordered_.push_back(k.renderer);
    }
  for (MeshRenderer* r : renderers_)
    if (r->orderStamp_ != orderStamp_) reordered_.push_back(r);
  renderers_.swap(reordered_);
  for (size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->slot_ = int(i);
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
  ++checkStamp_;  // the game has run since the last frame's passes
  orderKept_ = false;
  orderCamera_ = largestPass_;
  largestPass_ = nullptr;
  largestPassSize_ = -1;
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
    // A render target's camera drawing at a lower rate keeps its picture on the frames between.
    if (!cam->DrawsOnFrame(frame_.frameNumber)) continue;
    GameObject& o = cam->gameObject();
    if (CallPreDraw(o, *cam)) ++checkStamp_;
    if (cam->IsActiveAndEnabled() && buildFrames_) {
      BuildPass(world, *cam);
      cam->passFrame_ = frame_.frameNumber;
      cam->hasPass_ = true;
    }
    if (CallPostDraw(o, *cam)) ++checkStamp_;
  }
  if (buildFrames_) BuildInterface(world, frame_, interface_);
}

void RenderSystem::MarkDrawn() {
  for (Camera* cam : cameras_) {
    if (!cam || !cam->hasPass_ || cam->passFrame_ != frame_.frameNumber) continue;
    cam->drawnFrame_ = frame_.frameNumber;
    cam->targetDrawn_ = true;
  }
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

  // Meshes: each visible renderer's kept draw, with a key to sort by. Opaques go in groups of one
  // mesh and the same switches (a backend draws a group at once), each group front to back (the
  // depth test then skips hidden pixels); transparents back to front.
  opaqueKeys_.clear();
  transparentKeys_.clear();
  // Counted and compared in locals: the calls in the loop would have them read and written back.
  const uint32_t stamp = checkStamp_;
  int considered = 0, culled = 0;
  for (MeshRenderer* r : renderers_) {
    if (!Sees(mask, r->gameObject())) continue;
    ++considered;
    // Checked once a frame: a later pass takes the draw as it is, unless a camera's moments have run
    // since (they may change a renderer for their pass).
    const MeshRenderer::Entry* e;
    if (r->checkStamp_ == stamp) {
      e = r->drawn_ ? &r->entry_ : nullptr;
    } else {
      r->checkStamp_ = stamp;
      e = r->Current();
    }
    if (!e) continue;
    if (frustum.Outside(e->centre, e->radius)) {
      ++culled;
      continue;
    }
    const uint64_t depth = DepthBits(glm::dot(e->centre - pass.position, forward));
    const uint32_t flags = e->item.flags;
    if (flags & DrawFlags::kTransparent) {
      transparentKeys_.push_back({depth, r});
    } else {
      const uint64_t group = (uint64_t(flags & kGroupFlags) << 28) | (e->item.mesh->Id() & 0x0fffffffu);
      opaqueKeys_.push_back({(group << 32) | depth, r});
    }
  }
  frame_.renderersConsidered += considered;
  frame_.renderersCulled += culled;
  const size_t moves = SortKeys(opaqueKeys_) + SortKeys(transparentKeys_);
  // A few keys out of place cost the next sort little; past that the renderers take this order:
  // the order of the pass that drew the most last frame (the arena's, not a portrait's), or of the
  // first pass when there was none.
  const int drawn = int(opaqueKeys_.size() + transparentKeys_.size());
  if (drawn > largestPassSize_) {
    largestPass_ = &cam;
    largestPassSize_ = drawn;
  }
  if (!orderKept_ && (orderCamera_ == &cam || !orderCamera_)) {
    if (moves > size_t(drawn) / 8) KeepOrder();
    orderKept_ = true;
  }
  const uint32_t first = uint32_t(frame_.items.size());
  const size_t opaque = opaqueKeys_.size(), total = opaque + transparentKeys_.size();
  for (const DrawKey& k : opaqueKeys_) frame_.items.emplace_back(k.renderer->entry_.item).viewDepth = DepthOf(k.order);
  // Transparents were sorted nearest first, like everything else; they draw farthest first.
  for (size_t i = transparentKeys_.size(); i-- > 0;)
    frame_.items.emplace_back(transparentKeys_[i].renderer->entry_.item).viewDepth = DepthOf(transparentKeys_[i].order);
  pass.opaque = {first, uint32_t(opaque)};
  pass.transparent = {first + uint32_t(opaque), uint32_t(total - opaque)};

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
    if (p->cameraOffset != 0.0f)
      for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
        Billboard& b = frame_.billboards[i];
        const Vec3 toCamera = pass.position - b.position;
        const float distance = glm::length(toCamera);
        if (distance > 1e-4f) b.position += toCamera * (std::min(p->cameraOffset, 0.9f * distance) / distance);
      }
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
