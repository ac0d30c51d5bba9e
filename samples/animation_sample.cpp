// Animation and tweens in one page: a humanoid rig built in code, a controller and clips given as
// JSON (in the game they are files under content/animation/), an attack started by an int
// parameter, its clip's event landing on a component, root motion carrying the rig forward, and a
// tween with a yoyo loop. Runs without a window and prints what happens.
//
//   animation_sample
#include <cstdio>
#include <map>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

namespace {

const char* const kIdle = R"({"length": 1.2, "loop": true, "interpolation": "smooth",
  "bones": {"Chest": {"rotation": [[0, [0, 0, 0]], [0.6, [4, 0, 0]], [1.2, [0, 0, 0]]]}}})";
const char* const kJab = R"({"length": 0.5, "interpolation": "smooth",
  "bones": {"RightUpperArm": {"rotation": [[0, [-55, 0, -12]], [0.2, [-90, 0, 0]], [0.5, [-55, 0, -12]]]}},
  "rootMotion": {"position": [[0, [0, 0, 0]], [0.5, [0, 0, 0.2]]]},
  "events": [{"time": 0.2, "operation": "HitNow", "argument": 1}]})";
const char* const kController = R"({
  "parameters": [{"name": "Hit", "type": "int"}],
  "layers": [{"name": "Base", "states": [
    {"name": "Idle", "clip": "Idle", "transitions": [{"to": "Jab", "conditions": [{"if": "Hit", "equals": 1}], "duration": 0.05}]},
    {"name": "Jab", "clip": "Jab", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]}]}]})";

// The receiver of the jab's event: any component with a registered operation of that name.
struct Boxer : engine::Component {
  void HitNow(int blow) { std::printf("  event HitNow(%d) at %.2f s\n", blow, world().time().time); }
};
const engine::Registration<Boxer> kBoxer("SampleBoxer", [](auto& t) { t.Operation("HitNow", &Boxer::HitNow); });

}  // namespace

int main() {
  engine::Log::SetStderr(false);
  engine::World world;

  // The rig: each bone a child named after it (the default avatar finds bones by name).
  engine::GameObject& boxer = world.CreateObject("Boxer");
  engine::Transform* bones[engine::kHumanBoneCount] = {};
  for (int b = 0; b < engine::kHumanBoneCount; ++b) {
    const engine::HumanBone parent = engine::HumanBoneParent(engine::HumanBone(b));
    engine::Transform* p = parent == engine::HumanBone::None ? &boxer.transform() : bones[int(parent)];
    bones[b] = &world.CreateObject(std::string(engine::HumanBoneName(engine::HumanBone(b))), p).transform();
  }
  boxer.AddComponent<Boxer>();

  // Clips and the controller (from files, this is just `animator.controller = "Boxer"`).
  std::map<std::string, std::shared_ptr<const engine::AnimationClip>> clips{
      {"Idle", engine::LoadClip(nlohmann::json::parse(kIdle), "Idle").clip},
      {"Jab", engine::LoadClip(nlohmann::json::parse(kJab), "Jab").clip}};
  auto controller = engine::LoadController(nlohmann::json::parse(kController), "Boxer",
                                           [&](const std::string& name) { return clips[name]; });
  engine::Animator& animator = boxer.AddComponent<engine::Animator>();
  animator.SetController(controller.controller);

  // A tween on the side: the boxer's scale breathes, there and back, forever.
  engine::Tweens::ScaleY(boxer.transform(), 1.05f, 0.6f)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo);

  std::string last;
  for (int frame = 0; frame < 120; ++frame) {
    if (frame == 30) animator.SetInteger("Hit", 1);
    if (frame == 34) animator.SetInteger("Hit", 0);
    world.Frame(1.0f / 60.0f);
    const engine::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    if (std::string(info.name) != last) {
      last = std::string(info.name);
      std::printf("%.2f s: state %s\n", world.time().time, last.c_str());
    }
  }
  std::printf("moved forward %.2f m by root motion; scale y %.3f\n", boxer.transform().Position().z,
              boxer.transform().LocalScale().y);
  return 0;
}
