// The world: the loaded scenes and their objects, time, randomness, resources, the engine systems,
// and the frame loop. One frame runs, in this order:
//   1. pending OnStart calls
//   2. fixed steps: OnFixedUpdate of every enabled component, then each system's FixedStep
//      (physics and its collision moments), as many times as the accumulator allows
//   3. input (systems), then pending OnStart calls for anything enabled since step 1
//   4. OnUpdate of every enabled component
//   5. timed routines whose waits are over, then delayed calls that are due
//   6. systems' AfterUpdate (tweens), then Animate (state machines, animation events, root motion)
//   7. OnLateUpdate of every enabled component, then systems' AfterLateUpdate (camera rigs)
//   8. systems' Render (camera draw moments)
//   9. routines waiting for the end of the frame, then systems' EndOfFrame
//  10. deferred destruction (objects and components destroyed this frame)
//  11. a scene load requested this frame
// Each step is one private function of World; Frame is the list of them.
// Components enabled during a pass are not visited by that pass; components disabled or destroyed
// during it are skipped from then on. World::Current() is the world most recently constructed or
// run (Frame), and once that one is gone the newest one still alive (null when none is); the game
// reaches the engine through it or through its objects.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace engine {

struct WorldOptions {
  std::string contentRoot;  // empty: the build's content folder
  uint64_t seed = 1;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  // The seed the world's random stream started from (for streams of their own that follow it).
  uint64_t seed() const { return seed_; }
  Resources& resources() { return *resources_; }

  // Objects. A new object is active and a root of the active scene unless given a parent.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Builds a template (resource path) with its components created and enabled. Null, logged, when
  // the template is missing or refused.
  GameObject* Instantiate(std::string_view resourcePath, Transform* parent = nullptr);
  GameObject* Instantiate(std::string_view resourcePath, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  // Destroys at the end of this frame (or after scaled seconds), children included.
  void Destroy(GameObject& object, float delaySeconds = 0.0f);
  void Destroy(Component& component);
  // The object's root moves to the persistent scene and survives scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // The game asks to end the run (a quit button): the runner stops after the current frame.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Active objects only, as the game's lookups expect. A name with '/' is a path from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  void FindObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!o || o->staged_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
      if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!o || o->staged_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
      o->GetComponents(out);
    }
  }
  // Every object in creation order. Until the end of the frame, the slots of objects freed this
  // frame hold null.
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  // Scenes. LoadScene replaces the loaded scenes after this frame; LoadSceneNow at once (start-up
  // and tests). A missing or refused scene file logs and leaves the current scenes as they are.
  void LoadScene(std::string_view name);
  bool LoadSceneNow(std::string_view name);
  bool SceneLoadPending() const { return !pendingScene_.empty(); }
  Scene& ActiveScene() { return *scenes_.back(); }
  Scene& PersistentScene() { return *scenes_.front(); }
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
  int AddSceneLoadedListener(std::function<void(Scene&)> listener);
  void RemoveSceneLoadedListener(int id);
  static std::string SceneFile(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

  // Runs one frame of realDeltaSeconds of real time.
  void Frame(float realDeltaSeconds);

  // Systems are created on first use and live as long as the world.
  template <class T>
  T& GetSystem() {
    if (T* s = FindSystem<T>()) return *s;
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AddSystem(typeid(T), std::move(owned));
    return ref;
  }
  // Looked up many times a frame (the main camera, the screen): a system once found is kept in a
  // slot of its type, so a lookup reads one pointer instead of comparing type names.
  template <class T>
  T* FindSystem() const {
    const size_t slot = SystemSlotOf<T>();
    if (slot < systemSlots_.size() && systemSlots_[slot]) return static_cast<T*>(systemSlots_[slot]);
    for (const auto& e : systems_)
      if (e.type == typeid(T)) {
        if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
        systemSlots_[slot] = e.system.get();
        return static_cast<T*>(e.system.get());
      }
    return nullptr;
  }

  // How many components are enabled now (the every-frame list).
  int EnabledComponentCount() const;
  // Changes whenever what the hierarchy holds changes: an object created, destroyed, activated,
  // deactivated, renamed, reparented or moved among its siblings, a component added, enabled,
  // disabled or destroyed. Whatever is worked out from the hierarchy's shape alone (the interface's
  // draw order, buttons found by name) stays good while it holds. Field values are not covered.
  uint64_t HierarchyVersion() const { return hierarchyVersion_; }
  // Changes whenever an object is created, destroyed or renamed: what is worked out from the list
  // of objects and their names alone (the objects that may carry a control found by name) stays good
  // while it holds. Activity, parents and components are not covered.
  uint64_t ObjectsVersion() const { return objectsVersion_; }
  // The same changes as HierarchyVersion counts, only those at or below a marked object
  // (GameObject::MarkSubtree: a canvas marks the interface below it), or of an object moved out of
  // there: a change among the 3D objects leaves it. What is worked out from the shape of the marked
  // subtrees alone (the interface's element list) stays good while it holds.
  uint64_t MarkedVersion() const { return markedVersion_; }
  // The object of one such change, kept for the last kMarkedChanges of them: the change that moved
  // MarkedVersion from v to v + 1 is MarkedChange(v), null once it is older than that (or for a
  // change still to come). `object` reads empty once the object is destroyed; `address` still names
  // it, for comparing with what a keeper holds (never to follow).
  struct MarkedChangeEntry {
    Handle<GameObject> object;
    const GameObject* address = nullptr;
  };
  static constexpr uint64_t kMarkedChanges = 256;
  const MarkedChangeEntry* MarkedChange(uint64_t version) const {
    if (version >= markedVersion_ || markedVersion_ - version > kMarkedChanges) return nullptr;
    return &markedLog_[size_t(version % kMarkedChanges)];
  }
  // Changes whenever an object's layer changes (GameObject::SetLayer), so what is sorted by layer
  // (the render system's culling) stays good while it holds.
  uint64_t LayersVersion() const { return layersVersion_; }

  // Internal to the engine: the builder of scene and template files and the component plumbing.
  struct Internals;
  Internals& internals() { return *in_; }

 private:
  bool quitRequested_ = false;
  friend class GameObject;
  friend class Component;
  friend class Transform;

  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlotOf() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<System> system;
  };
  void AddSystem(std::type_index type, std::unique_ptr<System> system);
  template <class F>
  void EachSystem(F&& call);

  // The steps of Frame, in order (the numbers of the list at the top of this file).
  // Counts the frame and moves every clock on; returns the frame's scaled seconds.
  float AdvanceClocks(float realDeltaSeconds);
  void RunFixedSteps(float scaledDeltaSeconds);  // 2
  void RunInput();                               // 3
  void RunUpdates();                             // 4
  void RunRoutinesAndDelayedCalls();             // 5
  void RunAnimation();                           // 6
  void RunLateUpdates();                         // 7
  void RunRender();                              // 8
  void RunEndOfFrame();                          // 9
  template <void (Component::*Moment)(), uint8_t Bit>
  void EachEnabledComponent();
  void AddToMomentLists(Component& c);
  // A change of the hierarchy's shape at this object (counted apart as well when the object is in a
  // marked subtree).
  void HierarchyChanged(const GameObject& object) {
    ++hierarchyVersion_;
    if (object.inMarked_) MarkedChanged(object);
  }
  void ObjectsChanged(const GameObject& object) {
    ++objectsVersion_;
    HierarchyChanged(object);
  }
  void MarkedChanged(const GameObject& object);
  // Sets the marked flags below an object whose mark or parent changed; true if any was or is set.
  bool UpdateMarks(GameObject& object, bool parentMarked);

  // Object plumbing.
  void Adopt(std::unique_ptr<GameObject> object);
  // Both Instantiate overloads: builds the template under `parent` and, when given a pose, places
  // it there before any of its moments run.
  GameObject* InstantiateAt(std::string_view resourcePath, Transform* parent, const Vec3* position,
                            const Quat* rotation);
  void AttachRoot(GameObject& root, Scene& scene);
  void DetachRoot(GameObject& root);
  void RefreshStates(GameObject& root);
  void UpdateActiveFlags(GameObject& object, bool parentActive);
  void RunMoments(GameObject& object);
  void Reconcile(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void QueueStart(Component& c);
  void RunPendingStarts();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void FreeObject(GameObject& object);
  void ApplySceneLoad();
  void UnloadScenes();
  void CompactLists();

  Time time_;
  Random random_;
  uint64_t seed_ = 1;
  std::unique_ptr<Resources> resources_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // [0] persistent, then the loaded scenes
  std::vector<SystemEntry> systems_;
  mutable std::vector<System*> systemSlots_;  // by SystemSlotOf<T>(): systems found so far
  std::vector<std::pair<int, std::function<void(Scene&)>>> sceneListeners_;
  int nextListenerId_ = 1;
  std::string pendingScene_;
  double fixedAccumulator_ = 0.0;
  uint64_t hierarchyVersion_ = 1;
  uint64_t objectsVersion_ = 1;
  uint64_t markedVersion_ = 1;
  std::array<MarkedChangeEntry, kMarkedChanges> markedLog_;
  uint64_t layersVersion_ = 1;
  std::unique_ptr<Internals> in_;
  World* previous_ = nullptr;  // the live world made before this one
};

}  // namespace engine
