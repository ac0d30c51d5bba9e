// Animation controllers: the shared, immutable description of a state machine (parameters, layers,
// states with their clips or blends, transitions, sub-machines, behaviour entries) as loaded from
// content/animation/controllers/<Name>.json. Every index in here is resolved and checked at load,
// so the per-frame update never looks a name up. Animators keep their own running state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/animation/humanoid.h"

namespace engine {

class BehaviourType;

// 32-bit FNV-1a of a name: parameter and state ids.
int AnimatorHash(std::string_view name);

enum class ParameterType : uint8_t { Float, Int, Bool, Trigger };

struct ParameterDef {
  std::string name;
  int hash = 0;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionOp : uint8_t { If, IfNot, Equals, NotEquals, Greater, Less };

struct Condition {
  int parameter = -1;
  ConditionOp op = ConditionOp::If;
  float threshold = 0.0f;  // float comparisons
  int value = 0;           // int comparisons
};

struct Target {
  enum class Kind : uint8_t { None, State, Machine, Exit };
  Kind kind = Kind::None;
  int index = -1;
};

struct TransitionDef {
  Target to;
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.0f;             // normalized time of the source state
  float duration = 0.0f;             // seconds of crossfade
  float offset = 0.0f;               // normalized time the destination starts at
  bool canTransitionToSelf = false;  // any-state transitions only
};

enum class BlendType : uint8_t { Single, OneD, TwoD, Direct };

struct MotionDef {
  std::shared_ptr<const AnimationClip> clip;
  float threshold = 0.0f;          // 1D
  Vec2 position{0.0f};             // 2D
  int parameter = -1;              // direct: the weight parameter
  std::vector<int> trackSlots;     // per clip track, its pose slot
  std::vector<int> propertySlots;  // per clip property track, its pose slot
  // The slots some clip of the controller keys that this motion does not key on every channel the
  // controller writes there: the ones that start from the rest pose when the motion is sampled.
  std::vector<int> restSlots;
};

struct BehaviourDef {
  const BehaviourType* type = nullptr;
  nlohmann::json fields;
  std::string place;  // for messages
};

struct StateDef {
  std::string name, fullPath;
  int shortHash = 0, fullHash = 0;
  int machine = 0;  // the machine directly holding it
  float speed = 1.0f;
  int speedParameter = -1;
  BlendType blend = BlendType::Single;
  int blendX = -1, blendY = -1;    // blend parameters
  std::vector<MotionDef> motions;  // empty: a state with nothing to play (length 1 s)
  bool loop = false;               // normalized time wraps for exit times and sampling
  std::vector<TransitionDef> transitions;
  std::vector<BehaviourDef> behaviours;
  // The parameters its transitions' conditions read, and those its blend weights read.
  std::vector<int> conditionParameters, blendParameters;
};

struct MachineDef {
  std::string name, fullPath;
  int fullHash = 0;
  int parent = -1;  // -1 for the layer's root machine
  Target defaultTarget;
  std::vector<TransitionDef> entry;  // conditions only: the first that holds picks the entry
  std::vector<TransitionDef> exits;  // taken when a state leaves this machine through Exit
};

struct AnimatedProperty;

// A pose slot: one animated transform (the humanoid bones first, then paths under the object) or
// one animated component value (its value travels in the slot's position.x).
struct SlotDef {
  HumanBone bone = HumanBone::None;
  std::string path;
  const AnimatedProperty* property = nullptr;
  bool rotation = false, position = false, scale = false;  // channels some clip keys
};

struct LayerDef {
  std::string name;
  float weight = 1.0f;
  std::vector<bool> mask;  // per slot; empty: every slot
  std::vector<TransitionDef> anyState;
  std::vector<MachineDef> machines;  // [0] is the root
  std::vector<StateDef> states;
  std::vector<int> anyStateParameters;  // the parameters the any-state conditions read
  // The state a layer starts in (the root's default, followed through sub-machines).
  int startState = 0;
  bool MachineContains(int machine, int state) const;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<ParameterDef> parameters;
  std::vector<int> parameterHashes;  // parameters[i].hash, side by side (loading fills it)
  std::vector<LayerDef> layers;
  std::vector<SlotDef> slots;
  bool hasRootMotion = false;

  int FindParameter(int hash) const;
  int FindParameter(std::string_view name) const { return FindParameter(AnimatorHash(name)); }
  // A state by short name or full path ("Idle" or "Base.Combo.Punch1"), or by either hash.
  int FindState(int layer, int hash) const;
};

struct ControllerLoad {
  std::shared_ptr<const AnimatorController> controller;
  std::string error;  // "<place>: <reason>"
};
// Clips come through `clips` (by clip name); a missing clip refuses the controller.
using ClipSource = std::function<std::shared_ptr<const AnimationClip>(const std::string& clipName)>;
ControllerLoad LoadController(const nlohmann::json& doc, const std::string& name, const ClipSource& clips);

}  // namespace engine
