// The animation frame: twenty fighters, each a humanoid rig of 22 bones driven by a fighter-shaped
// state machine (a 2D idle blend, a 1D walk blend, attack states with behaviours, events and root
// motion, a reaction sub-machine behind an any-state trigger), against the floor of sampling one clip
// straight onto the same bones. Also the tween update, steady and while tweens come and go. Both
// count heap allocations per frame, which must stay at zero.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/animation/animator.h"
#include "engine/animation/behaviour.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "instructions.h"

namespace {

using engine::HumanBone;
using engine::kHumanBoneCount;

constexpr int kFighters = 20;
constexpr float kFrame = 1.0f / 60.0f;

// A clip keying every bone's rotation (and the hips' height) with `keys` smooth keys.
std::string ClipJson(float length, bool loop, float phase, float rootForward, const char* events) {
  // The JSON is built by hand, so each later element writes its own leading comma: the first bone
  // gets `"` and the rest `, "`. Bones come out in HumanBone order.
  std::string s = "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
                  ", \"interpolation\": \"smooth\", \"bones\": {";
  const int keys = 8;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    s += (b ? ", \"" : "\"") + std::string(engine::HumanBoneName(HumanBone(b))) + "\": {\"rotation\": [";
    // Runs to `keys` inclusive, so there are nine keys over eight equal gaps with one exactly at
    // each end. For a 1.2 s clip they fall at 0, 0.15, 0.3 and so on up to 1.2.
    for (int k = 0; k <= keys; ++k) {
      const float t = length * float(k) / float(keys);
      // Angles stay within 20 degrees either way. The phase sets the clips apart and `b * 0.7` the
      // bones, so blends mix poses that really differ.
      const float a = 20.0f * std::sin(phase + float(b) * 0.7f + float(k));
      s += (k ? ", [" : "[") + std::to_string(t) + ", [" + std::to_string(a) + ", " + std::to_string(a * 0.5f) + ", " +
           std::to_string(-a * 0.3f) + "]]";
    }
    // Closes only the rotation list. The bone's object stays open so that bone 0 can still add its
    // position keys, which start and end at 0.95 and so loop without a jump.
    s += "]";
    if (b == 0)
      s += ", \"position\": [[0, [0, 0.95, 0]], [" + std::to_string(length / 2) + ", [0, 0.9, 0]], [" +
           std::to_string(length) + ", [0, 0.95, 0]]]";
    s += "}";
  }
  s += "}";
  // A clip with no forward travel gets no rootMotion entry at all, as with the four idles. A
  // negative value moves the root backward, as in "hurt".
  if (rootForward != 0.0f)
    s += ", \"rootMotion\": {\"position\": [[0, [0, 0, 0]], [" + std::to_string(length) + ", [0, 0, " +
         std::to_string(rootForward) + "]]]}";
  // `events` is pasted in as it stands, so it must be a complete JSON array; callers pass "[]" for
  // none.
  s += std::string(", \"events\": ") + events + "}";
  return s;
}

// Names here are matched as plain strings. Clips must be among those the Arena loads, parameters
// must agree with those set in Drive and BenchAttack, and the behaviour type with its registration
// below. Renaming one means changing both sides.
const char* const kController = R"({
  "parameters": [
    {"name": "Hit", "type": "int"}, {"name": "Interrupt", "type": "bool"}, {"name": "IdleRate", "type": "float", "default": 1},
    {"name": "IdleType", "type": "float"}, {"name": "RunSpeed", "type": "float"}, {"name": "Speed", "type": "float", "default": 1},
    {"name": "GetHit", "type": "trigger"}, {"name": "GetHitIndex", "type": "int"}, {"name": "Walking", "type": "bool"}
  ],
  "layers": [{"name": "Base", "default": "Idle",
    "anyState": [{"to": "Reactions", "conditions": [{"if": "GetHit"}], "duration": 0.05}],
    "states": [
      {"name": "Idle", "blend": {"type": "2d", "parameters": ["IdleRate", "IdleType"], "motions": [
         {"clip": "idleA", "position": [0, 0]}, {"clip": "idleB", "position": [1, 0]},
         {"clip": "idleC", "position": [0, 1]}, {"clip": "idleD", "position": [1, 1]}]},
       "transitions": [{"to": "Jab", "conditions": [{"if": "Hit", "equals": 1}], "duration": 0.08},
                       {"to": "Kick", "conditions": [{"if": "Hit", "equals": 2}], "duration": 0.08},
                       {"to": "Walk", "conditions": [{"if": "Walking"}], "duration": 0.2}]},
      {"name": "Walk", "blend": {"type": "1d", "parameter": "RunSpeed", "motions": [
         {"clip": "walk", "threshold": 0}, {"clip": "run", "threshold": 1}]},
       "transitions": [{"to": "Idle", "conditions": [{"if": "Walking", "is": false}], "duration": 0.2}]},
      {"name": "Jab", "clip": "jab", "speedParameter": "Speed", "behaviours": [{"type": "BenchAttack"}],
       "transitions": [{"to": "Kick", "conditions": [{"if": "Interrupt"}, {"if": "Hit", "equals": 2}], "duration": 0.06},
                       {"to": "Idle", "exitTime": 0.95, "duration": 0.15}]},
      {"name": "Kick", "clip": "kick", "speedParameter": "Speed", "behaviours": [{"type": "BenchAttack"}],
       "transitions": [{"to": "Idle", "exitTime": 0.95, "duration": 0.15}]}
    ],
    "machines": [{"name": "Reactions", "default": "Head",
      "entry": [{"to": "Belly", "conditions": [{"if": "GetHitIndex", "equals": 1}]}],
      "states": [
        {"name": "Head", "clip": "hurt", "transitions": [{"to": "Exit", "exitTime": 1, "duration": 0.1}]},
        {"name": "Belly", "clip": "hurt", "transitions": [{"to": "Exit", "exitTime": 1, "duration": 0.1}]}]}]
  }]
})";

// An attack state's behaviour: the shape of the game's, reading the time and setting parameters.
struct BenchAttack : engine::StateMachineBehaviour {
  // Entering an attack uses up the order in Hit. Otherwise Hit would still be 1 when the jab
  // returned to Idle, and Idle's first transition would start another jab.
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&, int) override { a.SetInteger("Hit", 0); }
  void OnStateUpdate(engine::Animator& a, const engine::AnimatorStateInfo& info, int layer) override {
    // Opens the way from Jab to Kick, which needs both Interrupt and Hit equal to 2. A 2 set
    // earlier in the jab just waits for this. In the 0.6 s jab at speed 1, 0.4 comes at 0.24 s,
    // between the 14th and 15th frame.
    if (info.normalizedTime > 0.4f && !a.IsInTransition(layer)) a.SetBool("Interrupt", true);
  }
  void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo&, int) override {
    // Closes the way again, so that the next jab cannot cut to a kick before its own 0.4 mark.
    a.SetBool("Interrupt", false);
  }
};
// Being a namespace-scope object, it registers the type before main builds an Arena and loads the
// controller that names it.
const engine::BehaviourRegistration<BenchAttack> kBenchAttack("BenchAttack", [](auto&) {});

// The fighter's side: receives the attack clips' events and applies root motion in its moment.
struct BenchFighter : engine::Component {
  int hits = 0;
  engine::Vec3 offset{0.0f}, previous{0.0f};
  // Deliberately empty: the jab's first event measures the cost of delivery alone, and only HitNow
  // adds to `hits`.
  void HitMoment(int) {}
  void HitNow(int) { ++hits; }
  void OnAnimationMove() override {
    // The root motion has to be applied before the position is read, so that `offset` is this
    // frame's movement. `previous` is updated last because the subtraction still needs the old
    // value.
    if (auto* a = GetComponent<engine::Animator>()) a->ApplyBuiltinRootMotion();
    offset = transform().Position() - previous;
    previous = transform().Position();
  }
};
const engine::Registration<BenchFighter> kBenchFighter("BenchFighter", [](auto& t) {
  t.Operation("HitMoment", &BenchFighter::HitMoment);
  t.Operation("HitNow", &BenchFighter::HitNow);
});

// The animator and bone pointers are borrowed from objects created in `world`, so they are good
// only as long as this Arena's world keeps those objects.
struct Arena {
  engine::World world;
  std::vector<std::shared_ptr<const engine::AnimationClip>> clips;
  std::shared_ptr<const engine::AnimatorController> controller;
  std::vector<engine::Animator*> animators;
  // Indexed by fighter, then by HumanBone value, which is how the floor finds the bone for a
  // track.
  std::vector<std::vector<engine::Transform*>> bones;
  int frame = 0;

  Arena() {
    auto clip = [&](const char* name, float length, bool loop, float phase, float forward, const char* events) {
      auto load = engine::LoadClip(nlohmann::json::parse(ClipJson(length, loop, phase, forward, events)), name);
      clips.push_back(load.clip);
    };
    // Must stay the first clip loaded, since SampleFloorFrame takes `clips[0]` as its idle.
    clip("idleA", 1.2f, true, 0.0f, 0.0f, "[]");
    clip("idleB", 1.0f, true, 1.0f, 0.0f, "[]");
    clip("idleC", 1.4f, true, 2.0f, 0.0f, "[]");
    clip("idleD", 0.9f, true, 3.0f, 0.0f, "[]");
    clip("walk", 1.0f, true, 4.0f, 1.2f, "[]");
    clip("run", 0.7f, true, 5.0f, 2.4f, "[]");
    clip("jab", 0.6f, false, 6.0f, 0.3f,
         R"([{"time": 0.2, "operation": "HitMoment"}, {"time": 0.25, "operation": "HitNow"}])");
    clip("kick", 0.8f, false, 7.0f, 0.4f, R"([{"time": 0.35, "operation": "HitNow"}])");
    clip("hurt", 0.5f, false, 8.0f, -0.3f, "[]");
    // Finds each clip the controller names by searching `clips`, so every clip has to be loaded
    // before this point. An unknown name gives an empty pointer.
    auto load = engine::LoadController(nlohmann::json::parse(kController), "bench", [&](const std::string& n) {
      for (const auto& c : clips)
        if (c->name == n) return c;
      // Spelled out in full because both returns of the lambda must have the same type; a bare
      // nullptr would not compile.
      return std::shared_ptr<const engine::AnimationClip>();
    });
    controller = load.controller;
    for (int f = 0; f < kFighters; ++f) {
      engine::GameObject& root = world.CreateObject("Fighter" + std::to_string(f));
      std::vector<engine::Transform*> rig(kHumanBoneCount, nullptr);
      for (int b = 0; b < kHumanBoneCount; ++b) {
        const HumanBone parent = engine::HumanBoneParent(HumanBone(b));
        // Relies on every parent having a lower HumanBone number than its children. A parent not
        // yet created would still be null in `rig`.
        engine::Transform* p = parent == HumanBone::None ? &root.transform() : rig[size_t(parent)];
        rig[size_t(b)] = &world.CreateObject(std::string(engine::HumanBoneName(HumanBone(b))), p).transform();
        rig[size_t(b)]->SetLocalPosition(engine::Vec3(0.0f, 0.15f, 0.0f));
      }
      root.AddComponent<BenchFighter>();
      engine::Animator& a = root.AddComponent<engine::Animator>();
      a.SetController(controller);
      // Gives fighters 0, 0.5 or 1 in turn and is not changed afterwards, so a third of them sit
      // midway between the idle clips while Drive moves the other blend axis.
      a.SetFloat("IdleRate", float(f % 3) * 0.5f);
      animators.push_back(&a);
      bones.push_back(std::move(rig));
    }
  }

  // The fight's inputs: every fighter attacks, gets hit or walks now and then, out of step.
  void Drive() {
    ++frame;
    for (int f = 0; f < kFighters; ++f) {
      engine::Animator& a = *animators[size_t(f)];
      // Each fighter repeats a cycle of 120 frames, two seconds, shifted by 7 per fighter. The
      // twenty shifts differ even after wrapping (fighter 18 gets 126 % 120 = 6), so no two
      // fighters get the same one-off input in one frame.
      const int t = (frame + f * 7) % 120;
      if (t == 0) a.SetInteger("Hit", 1);
      if (t == 20) a.SetInteger("Hit", 2);
      if (t == 70) {
        // Odd fighters get 1 and match the entry condition for Belly, even ones fall to the
        // default Head, so both reaction states are used.
        a.SetInteger("GetHitIndex", f % 2);
        a.SetTrigger("GetHit");
      }
      a.SetBool("Walking", t > 90);
      // Walking holds for t from 91 to 119, where this climbs from 1/30 to 29/30 and sweeps the
      // blend once from walk almost to run.
      a.SetFloat("RunSpeed", float(t % 30) / 30.0f);
      a.SetFloat("IdleType", float(t) / 120.0f);
    }
  }
};

// Warm up long enough for every state, transition and event to have run once (pools sized).
void WarmUp(Arena& arena) {
  // Three full cycles of Drive for every fighter.
  for (int i = 0; i < 360; ++i) {
    arena.Drive();
    arena.world.Frame(kFrame);
  }
}

void BM_AnimateTwentyFighters(benchmark::State& state) {
  Arena arena;
  WarmUp(arena);
  int64_t frames = 0;
  // Made after the Arena and the warm-up, so their allocations are not counted.
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    arena.Drive();
    arena.world.Frame(kFrame);
    ++frames;
  }
  state.counters["allocs/frame"] = allocations.PerOp(frames);
  // Totals the hits since the Arena was built, warm-up included, so it shows that events arrive
  // but is not a per-frame figure.
  int hits = 0;
  for (auto* a : arena.animators) hits += a->GetComponent<BenchFighter>()->hits;
  state.counters["hits"] = hits;
}
BENCHMARK(BM_AnimateTwentyFighters);

// The floor: the same twenty rigs, one idle clip sampled straight onto their bones each frame.
void SampleFloorFrame(Arena& arena, double& time) {
  const engine::AnimationClip& idle = *arena.clips[0];
  {
    // Advances once per call, not per fighter, so all twenty rigs show the same pose. The caller
    // keeps the value so that the clip plays on from frame to frame.
    time += kFrame;
    const float t = idle.ClipTime(time / idle.length);
    for (int f = 0; f < kFighters; ++f) {
      for (const auto& track : idle.tracks) {
        engine::Transform& bone = *arena.bones[size_t(f)][size_t(track.bone)];
        // Starts from the bone's present values, so whatever the track leaves unwritten goes back
        // unchanged. Only bone 0 has position keys.
        engine::SlotValue v{bone.LocalRotation(), bone.LocalPosition(), bone.LocalScale()};
        track.Sample(t, v);
        bone.SetLocalPositionAndRotation(v.position, v.rotation);
      }
    }
    benchmark::DoNotOptimize(arena.bones[0][0]->LocalRotation());
  }
}

void BM_SampleTwentyFightersFloor(benchmark::State& state) {
  Arena arena;
  double time = 0.0;
  for (auto _ : state) SampleFloorFrame(arena, time);
}
BENCHMARK(BM_SampleTwentyFightersFloor);

// The world's frame with the same twenty objects and nothing animated, to read the frame's own share.
void BM_FrameWithoutAnimation(benchmark::State& state) {
  Arena arena;
  // The objects, bones and BenchFighter components all remain, and Drive is not called, so the
  // world still has the full set of objects to go through.
  for (auto* a : arena.animators) a->SetEnabled(false);
  for (auto _ : state) arena.world.Frame(kFrame);
}
BENCHMARK(BM_FrameWithoutAnimation);

// Two hundred interface tweens running (looping yoyo), and ten made and ended every frame.
void BM_TweenFrame(benchmark::State& state) {
  engine::World world;
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 200; ++i) {
    engine::GameObject& o = world.CreateObject("t");
    objects.push_back(&o);
    engine::Tweens::Scale(o.transform(), 1.2f, 0.3f)
        .SetEase(engine::Ease::OutBack)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  int done = 0;
  // Each 0.05 s value tween spans three steps of kFrame, so new ones start while earlier ones run.
  // The 30 warm-up frames cover that span ten times before counting begins.
  auto churn = [&] {
    for (int i = 0; i < 10; ++i)
      engine::Tweens::Value(objects[size_t(i)], 0.0f, 1.0f, 0.05f, [](float) {}).SetRealTime().OnComplete([&done] {
        ++done;
      });
  };
  for (int i = 0; i < 30; ++i) {
    churn();
    world.Frame(kFrame);
  }
  const long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    churn();
    world.Frame(kFrame);
    ++frames;
  }
  // The right side is evaluated before `counters[...]` inserts its entry, so the map's own
  // allocation stays out of the count.
  state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
  state.counters["pool"] = double(world.GetSystem<engine::TweenSystem>().PoolSize());
}
BENCHMARK(BM_TweenFrame);

}  // namespace

// The counted cases: 120 frames each way (two seconds of twenty fights), after the warm-up.
void CountAll() {
  // Equal to Drive's cycle, so the counted run covers each fighter's whole schedule once. It is
  // both the loop bound and the count passed along, and the two must agree.
  constexpr int kFrames = 120;
  {
    // The inner scope destroys this Arena before the floor's is built.
    Arena arena;
    WarmUp(arena);
    bench::CountInstructions("BM_AnimateTwentyFighters", kFrames, [&] {
      for (int i = 0; i < kFrames; ++i) {
        arena.Drive();
        arena.world.Frame(kFrame);
      }
    });
  }
  Arena arena;
  double time = 0.0;
  SampleFloorFrame(arena, time);
  bench::CountInstructions("BM_SampleTwentyFightersFloor", kFrames, [&] {
    for (int i = 0; i < kFrames; ++i) SampleFloorFrame(arena, time);
  });
}

int main(int argc, char** argv) {
  // Checked before the benchmark library sees the arguments; counting mode returns without running
  // any timed case.
  if (bench::WantsInstructions(argc, argv)) {
    CountAll();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
