// Building the frame description: camera order, the moments around each camera's pass, culling by
// layer and view, sorting, lighting snapshots, shadows and particles.
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using U4 = uint32_t __attribute__((vector_size(16)));

template <class V, class T>
V Load(const T (&lanes)[4]) {
  static_assert(sizeof(V) == sizeof lanes);
  V v;
  std::memcpy(&v, lanes, sizeof v);
  return v;
}

// How many lanes four bits hold.
constexpr int kLanes[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Lane i true (all bits set) gives bit i.
uint32_t Bits(I4 lanes) {
#if defined(__SSE2__)
  return uint32_t(_mm_movemask_ps(reinterpret_cast<__m128>(lanes)));
#else
  const I4 bits = lanes & I4{1, 2, 4, 8};
  uint64_t halves[2];
  std::memcpy(halves, &bits, sizeof halves);
  const uint64_t both = halves[0] | halves[1];
  return uint32_t(both | (both >> 32));
#endif
}

// The six planes of a view-projection matrix (Gribb and Hartmann), normals pointing inwards, each
// number spread over four lanes, so four spheres meet all six planes in a few vector operations.
struct Frustum {
  F4 x[6], y[6], z[6], w[6];
  explicit Frustum(const Mat4& vp) {
    const glm::mat4 m = glm::transpose(vp);
    Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) {
      planes[i] /= glm::length(Vec3(planes[i]));
      x[i] = F4{planes[i].x, planes[i].x, planes[i].x, planes[i].x};
      y[i] = F4{planes[i].y, planes[i].y, planes[i].y, planes[i].y};
      z[i] = F4{planes[i].z, planes[i].z, planes[i].z, planes[i].z};
      w[i] = F4{planes[i].w, planes[i].w, planes[i].w, planes[i].w};
    }
  }
  // The lanes whose sphere lies wholly outside some plane.
  I4 Outside(const F4& cx, const F4& cy, const F4& cz, const F4& r) const {
    const F4 below = -r;
    I4 out = x[0] * cx + y[0] * cy + z[0] * cz + w[0] < below;
    for (int i = 1; i < 6; ++i) out |= x[i] * cx + y[i] * cy + z[i] * cz + w[i] < below;
    return out;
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

// A type that leaves both empty is not called.
void CallPreDraw(GameObject& o, Camera& cam) {
  // By index: a moment may add components to the object.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled() && !c->LeavesEmpty(kCameraDrawMoments)) c->OnCameraPreDraw(cam);
  }
}

void CallPostDraw(GameObject& o, Camera& cam) {
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled() && !c->LeavesEmpty(kCameraDrawMoments)) c->OnCameraPostDraw(cam);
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
void RenderSystem::Register(MeshRenderer& r) {
  if (r.slot_ >= 0) return;
  Join(renderers_, r);
  const size_t slot = size_t(r.slot_);
  if (blocks_.size() * 4 <= slot) blocks_.emplace_back();
  ClearLane(slot);
  WriteLayer(slot);
  // Room for every renderer to tell of a change, so a frame's notices allocate nothing.
  changed_.reserve(renderers_.size());
  r.system_ = this;
  ChangeNotice& notice = r;
  notice.list = &changed_;
  notice.listed = false;
  r.gameObject().transform().Watch(notice);
  notice.Post();  // its first draw is made on the next pass
}

void RenderSystem::Unregister(MeshRenderer& r) {
  const int slot = r.slot_;
  if (slot < 0 || slot >= int(renderers_.size()) || renderers_[size_t(slot)] != &r) return;
  ChangeNotice& notice = r;
  r.gameObject().transform().Unwatch(notice);
  r.system_ = nullptr;
  if (notice.listed) changed_.erase(std::find(changed_.begin(), changed_.end(), &notice));
  notice.listed = false;
  notice.list = nullptr;
  if (r.polled_) hulls_.erase(std::find(hulls_.begin(), hulls_.end(), &r));
  r.polled_ = false;
  const size_t last = renderers_.size() - 1;
  Leave(renderers_, r);
  if (size_t(slot) != last) MoveLane(last, size_t(slot));
  ClearLane(last);
  blocks_.resize((renderers_.size() + 3) / 4);
}

void RenderSystem::ClearLane(size_t slot) {
  CullBlock& k = BlockOf(slot);
  const size_t l = slot % 4;
  k.x[l] = k.y[l] = k.z[l] = k.radius[l] = 0.0f;
  k.layer[l] = 0;
  k.kind[l] = kNothing;
  k.group[l] = 0;
}

void RenderSystem::CopyLane(const CullBlock& a, size_t i, CullBlock& b, size_t j) {
  b.x[j] = a.x[i];
  b.y[j] = a.y[i];
  b.z[j] = a.z[i];
  b.radius[j] = a.radius[i];
  b.layer[j] = a.layer[i];
  b.kind[j] = a.kind[i];
  b.group[j] = a.group[i];
}

void RenderSystem::MoveLane(size_t from, size_t to) { CopyLane(BlockOf(from), from % 4, BlockOf(to), to % 4); }

void RenderSystem::WriteLayer(size_t slot) {
  BlockOf(slot).layer[slot % 4] = Layers::MaskOf(renderers_[slot]->gameObject().Layer());
}

void RenderSystem::FollowLayers(const World& world) {
  if (world.LayersVersion() == layersVersion_) return;
  layersVersion_ = world.LayersVersion();
  for (size_t i = 0; i < renderers_.size(); ++i) WriteLayer(i);
}

void RenderSystem::FollowChanges() {
  // A hull's points are no watched field: their count is compared, as the renderer itself does.
  for (MeshRenderer* r : hulls_)
    if (r->hullPoints.size() != r->keptHullCount_) r->Queue();
  // Bringing a draw up to date runs no game code, so nothing joins the list meanwhile.
  for (ChangeNotice* n : changed_) {
    n->listed = false;
    MeshRenderer* r = static_cast<MeshRenderer*>(n);
    if (r->Update()) {
      WriteDraw(size_t(r->slot_));
      if (r->resolvedIsHull_ && !r->polled_) PollHull(*r);
    }
  }
  changed_.clear();
}

void RenderSystem::PollHull(MeshRenderer& r) {
  r.polled_ = true;
  hulls_.push_back(&r);
}

void RenderSystem::WriteDraw(size_t slot) {
  CullBlock& k = BlockOf(slot);
  const size_t l = slot % 4;
  const MeshRenderer::Entry* e = renderers_[slot]->Drawn();
  if (!e) {
    k.kind[l] = kNothing;
    return;
  }
  k.x[l] = e->centre.x;
  k.y[l] = e->centre.y;
  k.z[l] = e->centre.z;
  k.radius[l] = e->radius;
  const uint32_t flags = e->item.flags;
  k.kind[l] = (flags & DrawFlags::kTransparent) ? kTransparent : kOpaque;
  k.group[l] = ((flags & kGroupFlags) << 28) | (e->item.mesh->Id() & 0x0fffffffu);
}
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

size_t RenderSystem::SortKeys(DrawKey* keys, size_t count) {
  // Insertion sort while the keys are nearly in order; past a few moves per key, a full sort.
  const size_t budget = 4 * count + 16;
  size_t moves = 0;
  for (size_t i = 1; i < count; ++i) {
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
      std::sort(keys, keys + count, [](const DrawKey& a, const DrawKey& b) { return a.order < b.order; });
      return count * count;  // as good as unordered
    }
  }
  return moves;
}

void RenderSystem::KeepOrder() {
  ++orderStamp_;
  reordered_.clear();
  reordered_.reserve(renderers_.size());
  for (size_t i = 0; i < opaqueCount_; ++i) {
    opaqueKeys_[i].renderer->orderStamp_ = orderStamp_;
    reordered_.push_back(opaqueKeys_[i].renderer);
  }
  for (size_t i = 0; i < transparentCount_; ++i) {
    transparentKeys_[i].renderer->orderStamp_ = orderStamp_;
    reordered_.push_back(transparentKeys_[i].renderer);
  }
  for (MeshRenderer* r : renderers_)
    if (r->orderStamp_ != orderStamp_) reordered_.push_back(r);
  renderers_.swap(reordered_);
  // The lanes follow their renderers (each still knows its old slot).
  reorderedBlocks_.resize(blocks_.size());
  blocks_.swap(reorderedBlocks_);
  for (size_t i = 0; i < renderers_.size(); ++i) {
    const size_t from = size_t(renderers_[i]->slot_);
    CopyLane(reorderedBlocks_[from / 4], from % 4, BlockOf(i), i % 4);
    renderers_[i]->slot_ = int(i);
  }
  for (size_t i = renderers_.size(); i < blocks_.size() * 4; ++i) ClearLane(i);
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
    CallPreDraw(o, *cam);
    if (cam->IsActiveAndEnabled() && buildFrames_) {
      BuildPass(world, *cam);
      cam->passFrame_ = frame_.frameNumber;
      cam->hasPass_ = true;
    }
    CallPostDraw(o, *cam);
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

void RenderSystem::BuildPass(World& world, Camera& cam) {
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
  // Room for every renderer, kept: the keys are written in place.
  if (opaqueKeys_.size() < renderers_.size()) {
    opaqueKeys_.resize(renderers_.size());
    transparentKeys_.resize(renderers_.size());
  }
  DrawKey* const opaqueKeys = opaqueKeys_.data();
  DrawKey* const transparentKeys = transparentKeys_.data();
  size_t opaqueCount = 0, transparentCount = 0;
  // What changed since the last pass (the game's frame, or the camera moments before this pass)
  // shows in this one.
  FollowLayers(world);
  FollowChanges();
  const U4 seenMask = {mask, mask, mask, mask};
  const U4 nothing = {kNothing, kNothing, kNothing, kNothing};
  const F4 px = {pass.position.x, pass.position.x, pass.position.x, pass.position.x};
  const F4 py = {pass.position.y, pass.position.y, pass.position.y, pass.position.y};
  const F4 pz = {pass.position.z, pass.position.z, pass.position.z, pass.position.z};
  const F4 fx = {forward.x, forward.x, forward.x, forward.x};
  const F4 fy = {forward.y, forward.y, forward.y, forward.y};
  const F4 fz = {forward.z, forward.z, forward.z, forward.z};
  int considered = 0, culled = 0;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const CullBlock& k = blocks_[b];
    const uint32_t seen = Bits((Load<U4>(k.layer) & seenMask) != 0);
    if (!seen) continue;
    considered += kLanes[seen];
    const uint32_t live = seen & Bits(Load<U4>(k.kind) != nothing);
    if (!live) continue;
    const F4 x = Load<F4>(k.x), y = Load<F4>(k.y), z = Load<F4>(k.z);
    const uint32_t outside = live & Bits(frustum.Outside(x, y, z, Load<F4>(k.radius)));
    culled += kLanes[outside];
    uint32_t visible = live & ~outside;
    if (!visible) continue;
    // The depth along the view, as glm::dot(centre - position, forward) works it out.
    const F4 depths = (x - px) * fx + (y - py) * fy + (z - pz) * fz;
    for (; visible; visible &= visible - 1) {
      const size_t l = size_t(__builtin_ctz(visible));
      const uint64_t depth = DepthBits(depths[l]);
      MeshRenderer* r = renderers_[b * 4 + l];
      if (k.kind[l] == kTransparent) transparentKeys[transparentCount++] = {depth, r};
      else opaqueKeys[opaqueCount++] = {(uint64_t(k.group[l]) << 32) | depth, r};
    }
  }
  opaqueCount_ = opaqueCount;
  transparentCount_ = transparentCount;
  frame_.renderersConsidered += considered;
  frame_.renderersCulled += culled;
  const size_t moves = SortKeys(opaqueKeys, opaqueCount) + SortKeys(transparentKeys, transparentCount);
  // A few keys out of place cost the next sort little; past that the renderers take this order:
  // the order of the pass that drew the most last frame (the arena's, not a portrait's), or of the
  // first pass when there was none.
  const int drawn = int(opaqueCount + transparentCount);
  if (drawn > largestPassSize_) {
    largestPass_ = &cam;
    largestPassSize_ = drawn;
  }
  if (!orderKept_ && (orderCamera_ == &cam || !orderCamera_)) {
    if (moves > size_t(drawn) / 8) KeepOrder();
    orderKept_ = true;
  }
  const uint32_t first = uint32_t(frame_.items.size());
  for (size_t i = 0; i < opaqueCount; ++i)
    frame_.items.emplace_back(opaqueKeys[i].renderer->entry_.item).viewDepth = DepthOf(opaqueKeys[i].order);
  // Transparents were sorted nearest first, like everything else; they draw farthest first.
  for (size_t i = transparentCount; i-- > 0;)
    frame_.items.emplace_back(transparentKeys[i].renderer->entry_.item).viewDepth = DepthOf(transparentKeys[i].order);
  pass.opaque = {first, uint32_t(opaqueCount)};
  pass.transparent = {first + uint32_t(opaqueCount), uint32_t(transparentCount)};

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
