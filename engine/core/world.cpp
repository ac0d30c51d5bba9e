// The world: object lifecycles, the frame loop and scene loading. docs/engine-core.md explains the
// order of moments that this file implements.
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>

#include "engine/core/builder.h"
#include "engine/core/log.h"
#include "engine/core/world_internals.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
World* gNewest = nullptr;  // the newest live world; each links to the live one made before it
}  // namespace

World::World(WorldOptions options)
    : random_(options.seed),
      seed_(options.seed),
      resources_(std::make_unique<Resources>(options.contentRoot.empty() ? std::string(BRIO_CONTENT_DIR)
                                                                         : options.contentRoot)),
      in_(std::make_unique<Internals>()) {
  previous_ = gNewest;
  gNewest = this;
  gCurrent = this;
  routine_detail::gClock = &time_;
  scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", true));
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  for (MomentList& list : in_->moments) list.items.reserve(256);
  in_->pendingStart.reserve(256);
  // A frame that removes a component (an opponent done with its walk-in) allocates nothing.
  in_->destroyComponentQueue.reserve(32);
}

World::~World() {
  // Tear down without moments: the game is over, nothing may run any more.
  in_.reset();
  objects_.clear();
  systemSlots_.clear();
  systems_.clear();
  // Worlds may go in any order (a vector of them goes oldest first): unlink this one wherever it is.
  if (gNewest == this) {
    gNewest = previous_;
  } else {
    for (World* w = gNewest; w; w = w->previous_) {
      if (w->previous_ == this) {
        w->previous_ = previous_;
        break;
      }
    }
  }
  if (gCurrent == this) {
    gCurrent = gNewest;
    routine_detail::gClock = gNewest ? &gNewest->time_ : nullptr;
  }
}

World& World::Current() { return *gCurrent; }
World* World::CurrentOrNull() { return gCurrent; }

size_t World::NextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void World::AddSystem(std::type_index type, std::unique_ptr<System> system) {
  system->Attach(*this);
  const int order = system->Order();
  auto at = std::find_if(systems_.begin(), systems_.end(),
                         [order](const SystemEntry& e) { return e.system->Order() > order; });
  systems_.insert(at, SystemEntry{type, std::move(system)});
}

// Runs one phase over the systems. A system may make another during the phase (an animation event
// that starts the first tween): the list then grows under the loop, so it is walked by index and the
// running system found again. One made after it in order runs in this phase, one before it from the
// next frame on.
template <class F>
void World::EachSystem(F&& call) {
  for (size_t i = 0; i < systems_.size(); ++i) {
    System* running = systems_[i].system.get();
    call(*running);
    if (i < systems_.size() && systems_[i].system.get() == running) continue;
    for (size_t k = 0; k < systems_.size(); ++k)
      if (systems_[k].system.get() == running) i = k;
  }
}

int World::EnabledComponentCount() const { return in_->enabledCount; }

// ---- objects --------------------------------------------------------------------------------

void World::Adopt(std::unique_ptr<GameObject> object) {
  object->staged_ = false;
  ++objectsVersion_;
  object->worldIndex_ = int(objects_.size());
  objects_.push_back(std::move(object));
}

void World::AttachRoot(GameObject& root, Scene& scene) {
  root.scene_ = &scene;
  scene.roots_.push_back(&root);
}

void World::DetachRoot(GameObject& root) {
  if (!root.scene_) return;
  auto& roots = root.scene_->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
  root.scene_ = nullptr;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& obj = *owned;
  if (parent) {
    obj.transform_.parent_ = parent;
    parent->children_.push_back(&obj.transform_);
  }
  Adopt(std::move(owned));
  if (!parent) AttachRoot(obj, ActiveScene());
  RefreshStates(obj);
  return obj;
}

GameObject* World::Instantiate(std::string_view resourcePath, Transform* parent) {
  return InstantiateAt(resourcePath, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(std::string_view resourcePath, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  return InstantiateAt(resourcePath, parent, &position, &rotation);
}

GameObject* World::InstantiateAt(std::string_view resourcePath, Transform* parent, const Vec3* position,
                                 const Quat* rotation) {
  auto doc = resources_->LoadResource(resourcePath);
  if (!doc) return nullptr;
  BuildResult built = BuildTemplate(*this, *doc, Resources::ResourceFile(resourcePath));
  if (!built.ok) {
    Log::Error("Template refused: {}", built.error);
    return nullptr;
  }
  GameObject* root = built.roots.front();
  if (parent) {
    root->transform_.parent_ = parent;
    parent->children_.push_back(&root->transform_);
  }
  root->transform_.MarkDirty();
  for (auto& o : built.objects) Adopt(std::move(o));
  if (!parent) AttachRoot(*root, ActiveScene());
  // Placed before the moments run, as if the template had been authored there.
  if (position && rotation) root->transform_.SetPositionAndRotation(*position, *rotation);
  RefreshStates(*root);
  return root;
}

void World::Destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    in_->timedDestroy.emplace_back(Handle<GameObject>(&object), time_.time + double(delaySeconds));
    return;
  }
  if (object.destroying_) return;
  object.destroying_ = true;
  in_->destroyQueue.emplace_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  HierarchyChanged(*component.object_);
  in_->destroyComponentQueue.emplace_back(&component);
}

void World::DontDestroyOnLoad(GameObject& object) {
  GameObject& root = object.transform_.Root().gameObject();
  if (root.scene_ == scenes_.front().get()) return;
  DetachRoot(root);
  AttachRoot(root, *scenes_.front());
}

GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& scene : scenes_) {
      for (GameObject* root : scene->roots_) {
        if (root->Name() != rootName) continue;
        Transform* t = root->transform_.Find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject().ActiveInHierarchy()) return &t->gameObject();
      }
    }
    return nullptr;
  }
  for (const auto& o : objects_)
    if (o && !o->staged_ && o->ActiveInHierarchy() && o->Name() == nameOrPath) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && o->ActiveInHierarchy() && o->CompareTag(tag)) return o.get();
  return nullptr;
}

void World::FindObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  for (const auto& o : objects_)
    if (o && o->ActiveInHierarchy() && o->CompareTag(tag)) out.push_back(o.get());
}

// ---- moments ----------------------------------------------------------------------------------

void World::RefreshStates(GameObject& object) {
  // Counted where the object stood (a child moved out of a marked subtree) and where it stands now.
  const bool wasMarked = object.inMarked_;
  const Transform* parent = object.transform_.Parent();
  UpdateActiveFlags(object, parent ? parent->object_->activeInHierarchy_ : true);
  ++hierarchyVersion_;
  if (wasMarked || object.inMarked_) MarkedChanged(object);
  RunMoments(object);
}

void World::UpdateActiveFlags(GameObject& object, bool parentActive) {
  const Transform* parent = object.transform_.Parent();
  object.inMarked_ = object.marks_ > 0 || (parent && parent->object_->inMarked_);
  object.activeInHierarchy_ = parentActive && object.activeSelf_ && !object.staged_;
  for (Transform* child : object.transform_.children_) UpdateActiveFlags(*child->object_, object.activeInHierarchy_);
}

bool World::UpdateMarks(GameObject& object, bool parentMarked) {
  const bool was = object.inMarked_;
  object.inMarked_ = parentMarked || object.marks_ > 0;
  bool any = was || object.inMarked_;
  for (Transform* child : object.transform_.children_) any = UpdateMarks(*child->object_, object.inMarked_) || any;
  return any;
}

void World::MarkedChanged(const GameObject& object) {
  MarkedChangeEntry& e = markedLog_[size_t(markedVersion_ % kMarkedChanges)];
  e.object = Handle<GameObject>(const_cast<GameObject*>(&object));
  e.address = &object;
  ++markedVersion_;
}

void World::RunMoments(GameObject& object) {
  // Moments may add or remove components and children, or change activity again; walk by index and
  // let Reconcile re-read the current state for every component.
  Handle<GameObject> guard(&object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Reconcile(*object.components_[i]);
    if (!guard) return;
  }
  const auto& children = object.transform_.children_;
  for (size_t i = 0; i < children.size(); ++i) {
    Transform* child = children[i];
    RunMoments(*child->object_);
    // A moment that moved children around would make the walk skip one: start again. Children
    // already reconciled run no moment twice.
    if (i >= children.size() || children[i] != child) i = size_t(-1);
  }
}

void World::Reconcile(Component& c) {
  GameObject& obj = *c.object_;
  if (obj.activeInHierarchy_ && !c.created_ && !obj.destroying_) {
    c.created_ = true;
    c.OnCreate();
  }
  const bool wanted = obj.activeInHierarchy_ && c.enabled_ && !c.destroying_ && !obj.destroying_;
  if (wanted && !c.enabledNow_) {
    EnableComponent(c);
  } else if (!wanted && c.enabledNow_) {
    DisableComponent(c);
  }
  if (!obj.activeInHierarchy_ && c.routineCount_ > 0) in_->routines.StopAll(c);
}

void World::EnableComponent(Component& c) {
  HierarchyChanged(*c.object_);
  c.enabledNow_ = true;
  ++in_->enabledCount;
  AddToMomentLists(c);
  if (!c.started_) QueueStart(c);
  c.OnEnable();
}

void World::DisableComponent(Component& c) {
  HierarchyChanged(*c.object_);
  c.enabledNow_ = false;
  --in_->enabledCount;
  for (int m = 0; m < 3; ++m) {
    int& slot = c.momentSlots_[m];
    if (slot < 0) continue;
    MomentList& list = in_->moments[m];
    list.items[size_t(slot)] = nullptr;
    ++list.holes;
    slot = -1;
  }
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  in_->pendingStart.push_back(&c);
}

void World::RunPendingStarts() {
  auto& pending = in_->pendingStart;
  if (pending.empty()) return;
  // Starts may enable further components; they join this pass.
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i];
    if (!c) continue;
    if (!c->enabledNow_ || c->started_) {
      // Disabled before its start, it stays listed and waits for its next enable.
      if (c->started_) c->startQueued_ = false;
      continue;
    }
    c->started_ = true;
    c->startQueued_ = false;
    pending[i] = nullptr;
    c->OnStart();
  }
  // Compact: keep the still-waiting ones, in order.
  size_t out = 0;
  for (size_t i = 0; i < pending.size(); ++i)
    if (pending[i] && !pending[i]->started_) pending[out++] = pending[i];
  pending.resize(out);
}

// ---- destruction ------------------------------------------------------------------------------

void World::ProcessDestroyQueue() {
  // Timed destructions that are due join the queue.
  auto& timed = in_->timedDestroy;
  for (size_t i = 0; i < timed.size();) {
    if (!timed[i].first) {
      timed.erase(timed.begin() + long(i));
    } else if (time_.time >= timed[i].second) {
      GameObject* o = timed[i].first.Get();
      timed.erase(timed.begin() + long(i));
      Destroy(*o);
    } else {
      ++i;
    }
  }
  // Moments run here may destroy more; keep going until nothing is left.
  std::vector<Handle<Component>> components;
  std::vector<Handle<GameObject>> objects;
  while (!in_->destroyQueue.empty() || !in_->destroyComponentQueue.empty()) {
    components.swap(in_->destroyComponentQueue);
    for (auto& h : components)
      if (Component* c = h.Get()) DestroyComponentNow(*c);
    components.clear();
    // The queue keeps its room for the next frame's removals.
    if (in_->destroyComponentQueue.empty()) in_->destroyComponentQueue.swap(components);
    objects.swap(in_->destroyQueue);
    for (auto& h : objects)
      if (GameObject* o = h.Get()) DestroyNow(*o);
    objects.clear();
  }
}

namespace {
void Collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().Children()) Collect(c->gameObject(), out);
}
}  // namespace

void World::DestroyNow(GameObject& object) {
  std::vector<GameObject*> subtree;
  Collect(object, subtree);
  for (GameObject* o : subtree) o->destroying_ = true;
  // Disable moments first (as a deactivation), then destroy moments, parents before children.
  for (GameObject* o : subtree) {
    o->activeInHierarchy_ = false;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enabledNow_) DisableComponent(c);
      in_->routines.StopAll(c);
    }
  }
  for (GameObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      in_->routines.StopAll(c);
      if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
      }
    }
  }
  // The destroy moments may have added children; take them along. Objects they moved out of the
  // subtree had their moments too: take them out of wherever they went and free them as well.
  std::vector<GameObject*> movedOut;
  for (GameObject* o : subtree)
    if (o != &object && !o->transform_.IsChildOf(object.transform_)) movedOut.push_back(o);
  subtree.clear();
  Collect(object, subtree);
  for (GameObject* o : movedOut) Collect(*o, subtree);
  movedOut.push_back(&object);
  for (GameObject* o : movedOut) {
    if (o->transform_.Parent()) {
      o->transform_.Detach();
    } else {
      DetachRoot(*o);
    }
  }
  for (GameObject* o : subtree) FreeObject(*o);
}

void World::FreeObject(GameObject& object) {
  ObjectsChanged(object);
  for (auto& c : object.components_) {
    in_->routines.StopAll(*c);
    if (c->enabledNow_) DisableComponent(*c);
    if (c->startQueued_) std::replace(in_->pendingStart.begin(), in_->pendingStart.end(), c.get(), (Component*)nullptr);
  }
  const int index = object.worldIndex_;
  object.transform_.children_.clear();
  if (index >= 0 && index < int(objects_.size()) && objects_[size_t(index)].get() == &object) {
    objects_[size_t(index)].reset();  // compacted after the frame
    ++in_->objectHoles;
  }
}

void World::DestroyComponentNow(Component& c) {
  GameObject& obj = *c.object_;
  if (c.enabledNow_) DisableComponent(c);
  in_->routines.StopAll(c);
  if (c.created_) {
    c.created_ = false;
    c.OnDestroy();
  }
  if (c.startQueued_) std::replace(in_->pendingStart.begin(), in_->pendingStart.end(), &c, (Component*)nullptr);
  HierarchyChanged(obj);
  auto& list = obj.components_;
  list.erase(std::remove_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; }), list.end());
}

void World::CompactLists() {
  for (int m = 0; m < 3; ++m) {
    MomentList& list = in_->moments[m];
    if (list.holes == 0) continue;
    size_t out = 0;
    for (Component* c : list.items) {
      if (!c) continue;
      c->momentSlots_[m] = int(out);
      list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = 0;
  }
  if (in_->objectHoles > 0) {
    in_->objectHoles = 0;
    size_t out = 0;
    for (auto& o : objects_) {
      if (!o) continue;
      o->worldIndex_ = int(out);
      objects_[out++] = std::move(o);
    }
    objects_.resize(out);
  }
  auto& pending = in_->pendingStart;
  pending.erase(std::remove(pending.begin(), pending.end(), nullptr), pending.end());
}

// ---- scenes -----------------------------------------------------------------------------------

void World::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

int World::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
  sceneListeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void World::RemoveSceneLoadedListener(int id) {
  sceneListeners_.erase(
      std::remove_if(sceneListeners_.begin(), sceneListeners_.end(), [id](const auto& e) { return e.first == id; }),
      sceneListeners_.end());
}

void World::UnloadScenes() {
  EachSystem([&](System& s) { s.BeforeSceneUnload(*this); });
  // Destroy moments may create objects, which land in the scene going away, and may destroy
  // survivors, whose moments may create more: repeat until the unloading scenes are empty.
  auto unloadingHasRoots = [this] {
    for (size_t s = 1; s < scenes_.size(); ++s)
      if (!scenes_[s]->roots_.empty()) return true;
    return false;
  };
  do {
    for (size_t s = 1; s < scenes_.size(); ++s) {
      while (!scenes_[s]->roots_.empty()) {
        GameObject* root = scenes_[s]->roots_.front();
        root->destroying_ = true;
        DestroyNow(*root);
      }
    }
    ProcessDestroyQueue();
  } while (unloadingHasRoots());
  scenes_.resize(1);
}

bool World::LoadSceneNow(std::string_view name) {
  const std::string file = SceneFile(name);
  auto doc = resources_->LoadJson(file);
  if (!doc) {
    Log::Error("Scene \"{}\" could not be loaded", name);
    return false;
  }
  BuildResult built = BuildScene(*this, *doc, file);
  if (!built.ok) {
    Log::Error("Scene refused: {}", built.error);
    return false;
  }
  UnloadScenes();
  CompactLists();
  scenes_.push_back(std::make_unique<Scene>(std::string(name)));
  Scene& scene = *scenes_.back();
  for (auto& o : built.objects) Adopt(std::move(o));
  for (GameObject* root : built.roots) AttachRoot(*root, scene);
  // The whole scene is active before any of its moments runs, so a moment of an early root can
  // find the later ones.
  for (GameObject* root : built.roots) UpdateActiveFlags(*root, true);
  std::vector<Handle<GameObject>> roots(built.roots.begin(), built.roots.end());
  for (auto& root : roots)
    if (root) RunMoments(*root);
  Log::Info("Scene loaded: {}", name);
  const auto listeners = sceneListeners_;
  for (const auto& l : listeners) l.second(scene);
  return true;
}

void World::ApplySceneLoad() {
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  LoadSceneNow(name);
}

// ---- the frame ------------------------------------------------------------------------------

void World::Frame(float realDeltaSeconds) {
  const float scaledDeltaSeconds = AdvanceClocks(realDeltaSeconds);
  RunPendingStarts();                 // 1
  RunFixedSteps(scaledDeltaSeconds);  // 2
  RunInput();                         // 3
  RunUpdates();                       // 4
  RunRoutinesAndDelayedCalls();       // 5
  RunAnimation();                     // 6
  RunLateUpdates();                   // 7
  RunRender();                        // 8
  RunEndOfFrame();                    // 9
  ProcessDestroyQueue();              // 10
  ApplySceneLoad();                   // 11
  CompactLists();
}

float World::AdvanceClocks(float realDeltaSeconds) {
  gCurrent = this;
  routine_detail::gClock = &time_;
  Time& t = time_;
  t.wallDeltaTime = t.paused ? 0.0f : realDeltaSeconds;
  if (t.paused || t.suspended) realDeltaSeconds = 0.0f;
  ++t.frameCount;
  t.unscaledDeltaTime = realDeltaSeconds;
  t.unscaledTime += double(realDeltaSeconds);
  t.realtimeSinceStartup += double(realDeltaSeconds);
  const float scaled = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaled;
  t.time += double(scaled);
  return scaled;
}

void World::AddToMomentLists(Component& c) {
  static constexpr uint8_t kBits[3] = {kFixedUpdateMoment, kUpdateMoment, kLateUpdateMoment};
  for (int m = 0; m < 3; ++m) {
    if (c.emptyMoments_ & kBits[m]) continue;
    std::vector<Component*>& items = in_->moments[m].items;
    c.momentSlots_[m] = int(items.size());
    items.push_back(&c);
  }
}

template <void (Component::*Moment)(), uint8_t Bit>
void World::EachEnabledComponent() {
  // Only the components whose type has the moment: calling Component's own empty one does nothing.
  // Components enabled during the pass are not visited; disabled or destroyed ones leave a null.
  static_assert(Bit == kFixedUpdateMoment || Bit == kUpdateMoment || Bit == kLateUpdateMoment);
  constexpr int m = Bit == kFixedUpdateMoment ? 0 : Bit == kUpdateMoment ? 1 : 2;
  // By index: a moment that enables a component may move the list; those it adds lie past `n`.
  const std::vector<Component*>& items = in_->moments[m].items;
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = items[i]) (c->*Moment)();
}

void World::RunFixedSteps(float scaled) {
  // Physics steps on scaled time; deltaTime reads the fixed step inside them, the frame's after.
  Time& t = time_;
  fixedAccumulator_ += double(scaled);
  int steps = 0;
  while (t.fixedDeltaTime > 0.0f && fixedAccumulator_ >= double(t.fixedDeltaTime) - 1e-9 &&
         steps < t.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= double(t.fixedDeltaTime);
    ++steps;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    EachEnabledComponent<&Component::OnFixedUpdate, kFixedUpdateMoment>();
    EachSystem([&](System& s) { s.FixedStep(*this, t.fixedDeltaTime); });
    t.fixedTime += double(t.fixedDeltaTime);
    t.inFixedStep = false;
  }
  if (steps == t.maxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, double(t.fixedDeltaTime));
  t.deltaTime = scaled;
}

void World::RunInput() {
  EachSystem([&](System& s) { s.Input(*this); });
  RunPendingStarts();
}

void World::RunUpdates() { EachEnabledComponent<&Component::OnUpdate, kUpdateMoment>(); }

void World::RunRoutinesAndDelayedCalls() {
  const Time& t = time_;
  in_->routines.Resume(t, false);
  // Delayed calls: a call may queue further ones, so walk by index over the ones present now.
  auto& delayed = in_->delayed;
  const size_t n = delayed.size();
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (delayed[i].cancelled || !delayed[i].target) {
      delayed[i].cancelled = true;
      any = true;
      continue;
    }
    if (t.time < delayed[i].due) continue;
    delayed[i].cancelled = true;
    any = true;
    Component* c = delayed[i].target.Get();
    const OperationInfo* op = delayed[i].operation;
    const int arg = delayed[i].argument;
    op->call(*c, arg);
  }
  if (any)
    delayed.erase(std::remove_if(delayed.begin(), delayed.end(), [](const DelayedCall& d) { return d.cancelled; }),
                  delayed.end());
}

void World::RunAnimation() {
  EachSystem([&](System& s) { s.AfterUpdate(*this); });
  EachSystem([&](System& s) { s.Animate(*this, time_.deltaTime); });
}

void World::RunLateUpdates() {
  EachEnabledComponent<&Component::OnLateUpdate, kLateUpdateMoment>();
  EachSystem([&](System& s) { s.AfterLateUpdate(*this); });
}

void World::RunRender() {
  EachSystem([&](System& s) { s.Render(*this); });
}

void World::RunEndOfFrame() {
  in_->routines.Resume(time_, true);
  EachSystem([&](System& s) { s.EndOfFrame(*this); });
}

}  // namespace engine
