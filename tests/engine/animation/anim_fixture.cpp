// The animation tests' fixture.
#include "anim_fixture.h"

#include <sstream>

#include "engine/core/fields.h"

namespace engine::testing_anim {

// Gives the animation tests one shared log, probes that append to it, a small step-script
// interpreter and builders that turn inline JSON into clips, controllers and rigs. Clips have to
// be added before a controller that names them is loaded, because the loader resolves names
// through the fixture's clip map at that moment. A test then alternates Act, Update and Take, so
// each expectation sees just the lines of its own step. The log is a function-local static, built
// on first use, so it does not depend on the order of static initialization.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

void EventProbe::Ping(int arg) { Log().push_back("Ping " + std::to_string(arg)); }
void EventProbe::Pong(int arg) { Log().push_back("Pong " + std::to_string(arg)); }

namespace {
const Registration<EventProbe> kEventProbe("TestEventProbe", [](auto& t) {
  t.Operation("Ping", &EventProbe::Ping);
  t.Operation("Pong", &EventProbe::Pong);
});
// The registered names are the keys a controller's "behaviours" entry sets, as in {"type":
// "TestMomentProbe", "label": "A", "logUpdates": false}.
const BehaviourRegistration<MomentProbe> kMomentProbe("TestMomentProbe", [](auto& t) {
  t.Field("label", &MomentProbe::label);
  t.Field("logUpdates", &MomentProbe::logUpdates);
  t.Field("undoRootMotion", &MomentProbe::undoRootMotion);
});
}  // namespace

void MomentProbe::OnStateEnter(Animator&, const AnimatorStateInfo&, int) { Log().push_back(label + ".enter"); }
void MomentProbe::OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {
  if (logUpdates) Log().push_back(label + ".update");
}
// Logs nothing; its one effect is to take the root motion back when the field asks for it.
void MomentProbe::OnStateMove(Animator& a, const AnimatorStateInfo&, int) {
  if (undoRootMotion) a.UndoRootMotion();
}
void MomentProbe::OnStateExit(Animator&, const AnimatorStateInfo&, int) { Log().push_back(label + ".exit"); }
void MomentProbe::OnStateMachineExit(Animator&, int) { Log().push_back(label + ".machineExit"); }

// Splits on ';' and lets stream extraction skip the blanks, so "a; b" and "a;b" run alike. Missing
// words stay empty; "int" and "float" need a value, since std::stoi and std::stof throw on an
// empty string.
void Act(Animator& a, const std::string& acts) {
  std::istringstream all(acts);
  for (std::string act; std::getline(all, act, ';');) {
    std::istringstream in(act);
    std::string verb, name, value, layer;
    in >> verb >> name >> value >> layer;
    if (verb == "trigger") {
      a.SetTrigger(name);
    } else if (verb == "reset") {
      a.ResetTrigger(name);
    } else if (verb == "int") {
      a.SetInteger(name, std::stoi(value));
    } else if (verb == "bool") {
      a.SetBool(name, value == "true");
    } else if (verb == "float") {
      a.SetFloat(name, std::stof(value));
    } else if (verb == "play") {
      // The script gives time before layer, Play takes layer before time: "play E 0.5" becomes
      // Play("E", -1, 0.5f).
      a.Play(name, layer.empty() ? -1 : std::stoi(layer), value.empty() ? 0.0f : std::stof(value));
    } else if (!verb.empty()) {
      ADD_FAILURE() << "unknown step " << act;
    }
  }
}

void AnimTest::AddClip(const std::string& name, const std::string& json) {
  ClipLoad load = LoadClip(nlohmann::json::parse(json), name);
  // A failed ASSERT returns from this function only: the test goes on and the name stays
  // unregistered.
  ASSERT_TRUE(load.clip) << name << ": " << load.error;
  clips[name] = load.clip;
}

void AnimTest::AddPlainClip(const std::string& name, float length, bool loop, const std::string& events) {
  AddClip(name, "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
                    ", \"events\": " + events + "}");
}

std::shared_ptr<const AnimatorController> AnimTest::Controller(const std::string& json) {
  ControllerLoad load = LoadController(nlohmann::json::parse(json), "test", [this](const std::string& n) {
    auto it = clips.find(n);
    return it == clips.end() ? nullptr : it->second;
  });
  EXPECT_TRUE(load.controller) << load.error;
  return load.controller;
}

std::string AnimTest::ControllerError(const std::string& json) {
  ControllerLoad load = LoadController(nlohmann::json::parse(json), "test", [this](const std::string& n) {
    auto it = clips.find(n);
    return it == clips.end() ? nullptr : it->second;
  });
  EXPECT_FALSE(load.controller);
  return load.error;
}

// Parents are looked up in the array being filled, so a bone's parent must come before it in the
// enum.
Animator& AnimTest::Rig(const std::string& controllerJson, const std::string& name) {
  GameObject& root = world.CreateObject(name);
  Transform* parents[kHumanBoneCount] = {};
  for (int b = 0; b < kHumanBoneCount; ++b) {
    const HumanBone parent = HumanBoneParent(HumanBone(b));
    Transform* p = parent == HumanBone::None ? &root.transform() : parents[int(parent)];
    GameObject& bone = world.CreateObject(std::string(HumanBoneName(HumanBone(b))), p);
    bone.transform().SetLocalPosition(Vec3(0.0f, 0.1f, 0.0f));
    parents[b] = &bone.transform();
  }
  root.AddComponent<EventProbe>();
  Animator& a = root.AddComponent<Animator>();
  // Empty JSON leaves the controller unset, so a test can add its own components first and call
  // SetController afterwards.
  if (!controllerJson.empty()) a.SetController(Controller(controllerJson));
  return a;
}

}  // namespace engine::testing_anim
