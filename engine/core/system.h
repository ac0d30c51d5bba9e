// Engine systems (physics, input, tweens, animation, cameras, rendering, audio) hook into the frame
// through these phases. A world creates each system on first use (World::GetSystem<T>), and within
// a phase systems run in the order they were created unless they give a lower Order().
#pragma once

namespace engine {

class World;

class System {
 public:
  virtual ~System() = default;
  // Lower runs first within a phase.
  virtual int Order() const { return 0; }
  // Called once, when the world creates the system, before any phase runs.
  virtual void Attach(World&) {}
  virtual void FixedStep(World&, float /*dt*/) {}  // after components' OnFixedUpdate
  virtual void Input(World&) {}                    // before the every-frame updates
  virtual void AfterUpdate(World&) {}              // after updates, routines and delayed calls
  virtual void Animate(World&, float /*dt*/) {}    // state machines, events, root motion
  virtual void AfterLateUpdate(World&) {}          // camera rigs
  virtual void Render(World&) {}
  virtual void EndOfFrame(World&) {}
  virtual void BeforeSceneUnload(World&) {}
};

}  // namespace engine
