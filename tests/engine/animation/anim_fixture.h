// Shared fixture of the animation tests: clips and controllers written inline as JSON, a humanoid
// rig object to run them on, a component that records the animation events it receives and a state
// behaviour that records its moments, both into one ordered log.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/behaviour.h"
#include "engine/core/world.h"

namespace engine::testing_anim {

// The log every recorder writes to ("Ping 3", "Punch.enter", ...), cleared per test.
std::vector<std::string>& Log();

// Receives events "Ping" and "Pong" and writes "Ping <arg>" to the log.
struct EventProbe : Component {
  void Ping(int arg);
  void Pong(int arg);
};

// Writes "<label>.<moment>" for each moment (enter, update, move, exit, machineExit).
struct MomentProbe : StateMachineBehaviour {
  std::string label = "?";
  bool logUpdates = true;
  bool undoRootMotion = false;
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override;
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override;
  void OnStateMove(Animator&, const AnimatorStateInfo&, int) override;
  void OnStateExit(Animator&, const AnimatorStateInfo&, int) override;
  void OnStateMachineExit(Animator&, int) override;
};

// Runs a script of "; "-separated steps on an animator: "trigger X", "reset X", "int X 3",
// "bool X true", "float X 0.5", "play X [normalizedTime] [layer]".
void Act(Animator& a, const std::string& acts);

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }

  // Registers a clip under a name for the controllers below.
  void AddClip(const std::string& name, const std::string& json);
  // A clip of `length` seconds that keys nothing but the events given ("[{...}, ...]").
  void AddPlainClip(const std::string& name, float length, bool loop, const std::string& events = "[]");
  std::shared_ptr<const AnimatorController> Controller(const std::string& json);
  std::string ControllerError(const std::string& json);

  // An object with the 22 humanoid bones as nested children, an event probe and an animator.
  Animator& Rig(const std::string& controllerJson, const std::string& name = "Fighter");
  std::vector<std::string> Take() { return std::exchange(Log(), {}); }

  World world;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
};

}  // namespace engine::testing_anim
