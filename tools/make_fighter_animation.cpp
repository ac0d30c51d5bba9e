// Writes the humanoid fighters' animation content: every clip (poses of the humanoid bones as key
// frames, root motion, and the hit events the fighters' controllers answer) and the one state
// machine all humanoid fighters share. The output is committed beside this program; run it again
// after changing a pose:   build/dev/bin/make_fighter_animation content
//
// Poses are Euler angles in degrees per bone, relative to the rig's rest pose (arms hanging, legs
// straight, facing +Z). Positive X pitches a limb backward, negative forward; Z raises an arm
// sideways (right arm +Z, left arm -Z); Y turns about the vertical.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/math.h"

using engine::HumanBone;
using engine::Vec3;
using nlohmann::json;

namespace {

// A sparse pose: bones missing from `rot` are simply not keyed by it, and the hips carry a
// translation as well as a rotation. The setters return the pose itself so calls can be chained.
struct Pose {
  std::map<HumanBone, Vec3> rot;
  Vec3 hips{0.0f};  // offset of the hips from the rest height
  // Replaces the bone's whole rotation, so omitted angles become zero instead of keeping their old
  // value. On a stance copy, `R(B::Chest, 25)` also drops the chest's -10 yaw; repeat the angles
  // you want to keep.
  Pose& R(HumanBone b, float x, float y = 0, float z = 0) {
    rot[b] = Vec3(x, y, z);
    return *this;
  }
  // Offsets the current rotation and leaves axes passed as zero alone. The clips below call it
  // only on bones that `Stance` has already set, so the result is relative to a known angle.
  Pose& Add(HumanBone b, float x, float y = 0, float z = 0) {
    rot[b] += Vec3(x, y, z);
    return *this;
  }
  // Sets the absolute offset from the rest height, not a change to the current one: `Hips(-0.09f)`
  // on a stance already at -0.06 lowers it by just 0.03. It moves the body, while `R(B::Hips,
  // ...)` turns it.
  Pose& Hips(float y, float z = 0) {
    hips = Vec3(0, y, z);
    return *this;
  }
};

// Something the clip triggers at `time` seconds from its start. `op` names the action; for the hit
// events `arg` is the index of the blow within its attack, and the other events here pass 0.
struct Event {
  float time;
  std::string op;
  int arg;
};

// One animation in the making. Key times are in seconds and rise from 0 to `length`; each clip
// below puts its last pose key exactly at `length`, so keep the two in step when retiming. `root`
// and `yaw` stay empty for clips that do not move or turn the fighter.
struct Clip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<std::pair<float, Pose>> keys;
  std::vector<std::pair<float, Vec3>> root;  // displacement from the start (x right, z forward)
  std::vector<std::pair<float, float>> yaw;
  std::vector<Event> events;
};

using B = HumanBone;

// The fighting stance: left foot forward, fists up, knees soft.
Pose Stance() {
  Pose p;
  // The sign of X reads differently on upright bones: the rotation that swings a hanging leg
  // backward tips the spine, chest and head forward. So 4 on the chest is a slight forward lean,
  // and -6 on the head lifts the chin. Positive Y brings the left side of the body forward.
  p.Hips(-0.06f).R(B::Hips, 0, 15).R(B::Spine, 4).R(B::Chest, 4, -10).R(B::Head, -6, -5);
  p.R(B::LeftUpperArm, -55, 0, -15).R(B::LeftLowerArm, -110).R(B::RightUpperArm, -40, 0, 15).R(B::RightLowerArm, -120);
  p.R(B::LeftUpperLeg, -25, 0, -6).R(B::LeftLowerLeg, 30).R(B::LeftFoot, -5);
  p.R(B::RightUpperLeg, 12, 0, 6).R(B::RightLowerLeg, 22).R(B::RightFoot, -12);
  return p;
}

// Starts from the stance, so the legs and the hips' rotation carry over and only the upper body
// and hip height change.
Pose GuardHigh() {
  Pose p = Stance();
  p.Hips(-0.1f).R(B::Head, 12, -5).R(B::Chest, 10, -5);
  p.R(B::LeftUpperArm, -78, 0, -22).R(B::LeftLowerArm, -140).R(B::RightUpperArm, -78, 0, 22).R(B::RightLowerArm, -140);
  return p;
}

// `R(B::Chest, 16)` and `R(B::Head, 18)` also clear the stance's yaw on those bones, so above the
// hips the slumped body no longer twists.
Pose Tired() {
  Pose p = Stance();
  p.Hips(-0.13f).R(B::Spine, 18).R(B::Chest, 16).R(B::Head, 18);
  p.R(B::LeftUpperArm, -18, 0, -8).R(B::LeftLowerArm, -35).R(B::RightUpperArm, -14, 0, 8).R(B::RightLowerArm, -30);
  return p;
}

// A pose with one bone changed, for the short forms below.
Pose With(Pose p, const std::function<void(Pose&)>& change) {
  change(p);
  return p;
}

// Only marks the clip as looping; it does not close the loop. The caller must make the first and
// last poses equal, as each loop below does, or the clip jumps when it wraps.
Clip Loop(const std::string& name, float length, std::vector<std::pair<float, Pose>> keys) {
  Clip c;
  c.name = name;
  c.length = length;
  c.loop = true;
  c.keys = std::move(keys);
  return c;
}

// One attack: stance, wind-up, strike (the hit events), a short hold, and back to stance, stepping
// in by `lunge` so the blow reaches the opponent and the fighters travel along the path.
struct Blow {
  // Blows are listed in rising time order, since `Attack` takes the last one as the main strike.
  // `{0.16f}` is a blow that lands and `{0.16f, false}` is a feint.
  float time;         // the strike
  bool lands = true;  // HitNow, or NoHit for a feint
};

// `blows` must not be empty, because its last entry is read unconditionally. `strike` is the pose
// of that last blow, while `secondStrike`, if given, is the pose of the first one. With more than
// two blows the middle ones would get events but no pose of their own.
Clip Attack(const std::string& name, float length, const Pose& wind, const Pose& strike, std::vector<Blow> blows,
            float lunge, const Pose* secondStrike = nullptr) {
  Clip c;
  c.name = name;
  c.length = length;
  const float hit = blows.back().time;
  c.keys.push_back({0, Stance()});
  if (secondStrike && blows.size() > 1) {
    // With two blows the wind-up sits halfway between them. Roundhouse, with blows at 0.16 and
    // 0.36, gets the feint at 0.16, the wind-up at 0.26 and the kick at 0.36.
    c.keys.push_back({blows[0].time, *secondStrike});
    c.keys.push_back({(blows[0].time + hit) * 0.5f, wind});
  } else {
    // A single blow winds up at 55% of the time to the strike: for Jab, striking at 0.16, that is
    // 0.088, leaving 0.072 s for the arm to shoot out.
    c.keys.push_back({hit * 0.55f, wind});
  }
  c.keys.push_back({hit, strike});
  // Repeating the strike pose holds it for 0.09 s. The cap leaves at least 0.05 s for the return
  // to stance: with a length of 0.42, a strike at 0.35 would hold until 0.37 instead of 0.44, past
  // the end. The keys stay in order only while the strike comes earlier than `length - 0.05f`.
  c.keys.push_back({std::min(length - 0.05f, hit + 0.09f), strike});
  c.keys.push_back({length, Stance()});
  // The step in peaks with the blow and bounces off it at once (before the next attack may cut the
  // clip short), so a combo closes in only by what the target's reactions give back.
  c.root = {{0, Vec3(0)},
            {hit * 0.5f, Vec3(0, 0, lunge * 0.35f)},
            {hit, Vec3(0, 0, lunge)},
            {hit + 0.05f, Vec3(0, 0, lunge * 0.45f)},
            {length, Vec3(0, 0, lunge * 0.4f)}};
  for (size_t i = 0; i < blows.size(); ++i) {
    // Each blow is announced 0.05 s before it strikes, clamped to the clip's start. For Roundhouse
    // this gives HitMoment 0 at 0.11, NoHit 0 at 0.16, HitMoment 1 at 0.31 and HitNow 1 at 0.36.
    // Blows less than 0.05 s apart would put the events out of time order.
    c.events.push_back({std::max(0.0f, blows[i].time - 0.05f), "HitMoment", int(i)});
    c.events.push_back({blows[i].time, blows[i].lands ? "HitNow" : "NoHit", int(i)});
  }
  return c;
}

// A reaction: struck at 0.06 s, pushed back by `push`, and back in stance at the end.
Clip Reaction(const std::string& name, const Pose& struck, float push, float length = 0.5f) {
  Clip c;
  c.name = name;
  c.length = length;
  c.keys = {{0, Stance()}, {0.06f, struck}, {0.2f, struck}, {length, Stance()}};
  c.root = {{0, Vec3(0)}, {0.12f, Vec3(0, 0, -push * 0.8f)}, {length, Vec3(0, 0, -push)}};
  return c;
}

// Plays once and, unlike `Attack` and `Reaction`, adds no stance keys, root motion or events.
// Callers supply the start and end poses and fill in `root`, `yaw` or `events` on the result.
Clip OneShot(const std::string& name, float length, std::vector<std::pair<float, Pose>> keys) {
  Clip c;
  c.name = name;
  c.length = length;
  c.keys = std::move(keys);
  return c;
}

// Builds the clips in a fixed order and returns them by value. `push_back` stores a copy, so a
// clip that needs extra events or motion is held in a local, completed, and only then added.
std::vector<Clip> AllClips() {
  std::vector<Clip> out;
  const Pose stance = Stance();

  // Idles, blended by "IdleRate": 0 tired, 1 fighting stance, 2 high guard.
  out.push_back(Loop("IdleTired", 1.4f,
                     {{0, Tired()},
                      {0.7f, With(Tired(), [](Pose& p) { p.Hips(-0.16f).Add(B::Chest, 8).Add(B::Head, 6); })},
                      {1.4f, Tired()}}));
  // The breathing is small: the hips sink from -0.06 to -0.09, the left elbow opens from -110 to
  // -102 and the right one closes from -120 to -126. Opposite signs keep the fists from bobbing in
  // unison.
  out.push_back(
      Loop("IdleFight", 0.8f,
           {{0, stance},
            {0.4f, With(stance, [](Pose& p) { p.Hips(-0.09f).Add(B::LeftLowerArm, 8).Add(B::RightLowerArm, -6); })},
            {0.8f, stance}}));
  // The chest yaw sways between -5 and 1, because `Add` works on the guard's own angle.
  out.push_back(Loop("IdleGuard", 1.0f,
                     {{0, GuardHigh()},
                      {0.5f, With(GuardHigh(), [](Pose& p) { p.Hips(-0.12f).Add(B::Chest, 0, 6); })},
                      {1.0f, GuardHigh()}}));

  // Punches (input 1) and kicks (input 2).
  const Pose jabWind = With(stance, [](Pose& p) { p.R(B::Chest, 4, -20).R(B::LeftLowerArm, -125); });
  // The chest turns from -20 to 22 and carries the left shoulder forward while the elbow opens
  // from -125 to -4. An upper arm at -90 points straight ahead relative to the chest.
  const Pose jab =
      With(stance, [](Pose& p) { p.R(B::Chest, 2, 22).R(B::LeftUpperArm, -90, 0, 0).R(B::LeftLowerArm, -4); });
  out.push_back(Attack("Jab", 0.42f, jabWind, jab, {{0.16f}}, 0.45f));

  const Pose crossWind =
      With(stance, [](Pose& p) { p.R(B::Chest, 4, 10).R(B::Hips, 0, 25).R(B::RightLowerArm, -130); });
  // A right-hand punch turns the other way from the jab: hips and chest go from 25 and 10 to -15
  // and -30, so both add to the reach of the right shoulder.
  const Pose cross = With(stance, [](Pose& p) {
    p.R(B::Hips, 0, -15)
        .R(B::Chest, 4, -30)
        .R(B::RightUpperArm, -92, 0, -4)
        .R(B::RightLowerArm, -4)
        .R(B::RightFoot, -30);
  });
  out.push_back(Attack("Cross", 0.45f, crossWind, cross, {{0.18f}}, 0.45f));

  const Pose hookWind =
      With(stance, [](Pose& p) { p.R(B::Chest, 4, -25).R(B::LeftUpperArm, -40, 0, -70).R(B::LeftLowerArm, -90); });
  // The elbow stays bent at about 90 degrees from wind-up to strike; the blow comes from the hips
  // and chest turning and the raised upper arm sweeping round.
  const Pose hook = With(stance, [](Pose& p) {
    p.R(B::Chest, 4, 35).R(B::Hips, 0, 30).R(B::LeftUpperArm, -10, 65, -85).R(B::LeftLowerArm, -95);
  });
  out.push_back(Attack("Hook", 0.5f, hookWind, hook, {{0.22f}}, 0.45f));

  const Pose upperWind = With(stance, [](Pose& p) {
    p.Hips(-0.18f).R(B::Chest, 18, -10).R(B::RightUpperArm, -20, 0, 10).R(B::RightLowerArm, -125);
  });
  // The power reads from the legs: the hips rise from -0.18 to the rest height while the chest
  // goes from leaning forward to leaning back.
  const Pose upper = With(stance, [](Pose& p) {
    p.Hips(0.0f).R(B::Chest, -6, -32).R(B::Head, -12).R(B::RightUpperArm, -105, 0, -8).R(B::RightLowerArm, -40);
  });
  Clip uppercut = Attack("Uppercut", 0.62f, upperWind, upper, {{0.26f}}, 0.5f);
  // Fires 0.04 s before the clip ends, well after the strike at 0.26. Its time is fixed rather
  // than derived from the length, so move it if the clip is shortened.
  uppercut.events.push_back({0.58f, "ProvokeAndInjure", 0});
  out.push_back(uppercut);

  const Pose frontWind =
      With(stance, [](Pose& p) { p.R(B::RightUpperLeg, -85).R(B::RightLowerLeg, 100).R(B::Chest, -6); });
  // The thigh is already up in the wind-up (-85 against -88), so the kick is almost wholly the
  // shin snapping from 100 to 2. The chest and spine lean back as a counterweight.
  const Pose front = With(stance, [](Pose& p) {
    p.Hips(-0.03f)
        .R(B::RightUpperLeg, -88)
        .R(B::RightLowerLeg, 2)
        .R(B::RightFoot, -30)
        .R(B::Chest, -14)
        .R(B::Spine, -6);
  });
  out.push_back(Attack("FrontKick", 0.55f, frontWind, front, {{0.24f}}, 0.3f));

  const Pose lowWind =
      With(stance, [](Pose& p) { p.R(B::Chest, 4, -15).R(B::LeftUpperLeg, -10, 0, -30).R(B::LeftLowerLeg, 60); });
  const Pose low = With(stance, [](Pose& p) {
    p.R(B::Chest, 4, 25).R(B::Hips, 0, 35).R(B::LeftUpperLeg, -40, 40, -25).R(B::LeftLowerLeg, 6);
  });
  out.push_back(Attack("LowKick", 0.5f, lowWind, low, {{0.2f}}, 0.3f));

  const Pose kneeWind = With(stance, [](Pose& p) {
    p.R(B::LeftUpperArm, -95, 0, -10).R(B::LeftLowerArm, -30).R(B::RightUpperArm, -95, 0, 10).R(B::RightLowerArm, -30);
  });
  // The arms reach out in the wind-up and fold here as the knee comes up, which reads as pulling
  // the opponent onto it.
  const Pose knee = With(stance, [](Pose& p) {
    p.Hips(0.02f)
        .R(B::Chest, 18)
        .R(B::RightUpperLeg, -112)
        .R(B::RightLowerLeg, 130)
        .R(B::LeftUpperArm, -60, 0, -10)
        .R(B::LeftLowerArm, -70)
        .R(B::RightUpperArm, -60, 0, 10)
        .R(B::RightLowerArm, -70);
  });
  out.push_back(Attack("Knee", 0.5f, kneeWind, knee, {{0.22f}}, 0.45f));

  // The roundhouse feints low first (the feint does not land), then kicks high.
  const Pose roundWind =
      With(stance, [](Pose& p) { p.R(B::Hips, 0, 40).R(B::RightUpperLeg, -40, 0, 30).R(B::RightLowerLeg, 80); });
  const Pose feint = With(stance, [](Pose& p) { p.R(B::RightUpperLeg, -50, 0, 10).R(B::RightLowerLeg, 40); });
  // The Z of 80 lifts the leg out sideways to kick high, with the hips swinging from 40 to -40 to
  // bring it round.
  const Pose round = With(stance, [](Pose& p) {
    p.R(B::Hips, 0, -40)
        .R(B::Chest, -10, -20)
        .R(B::RightUpperLeg, 0, -50, 80)
        .R(B::RightLowerLeg, 10)
        .R(B::LeftUpperLeg, -5, 0, 10);
  });
  // The feint pose goes in the last argument because it belongs to the earlier blow; the kick
  // itself is `round`. Without that pointer the feint would still raise its events but show no
  // movement of its own.
  Clip roundhouse = Attack("Roundhouse", 0.7f, roundWind, round, {{0.16f, false}, {0.36f}}, 0.3f, &feint);
  roundhouse.events.push_back({0.66f, "ProvokeAndInjure", 0});
  out.push_back(roundhouse);

  // The finishing blow: a two-fisted hammer from above.
  const Pose hammerWind = With(stance, [](Pose& p) {
    p.Hips(0.02f)
        .R(B::Chest, -18, 0)
        .R(B::Head, -10)
        .R(B::LeftUpperArm, -172, 0, -8)
        .R(B::LeftLowerArm, -30)
        .R(B::RightUpperArm, -172, 0, 8)
        .R(B::RightLowerArm, -30);
  });
  // The arms come down from -172 to -70 while the hips drop from 0.02 to -0.2, so the whole body
  // follows the blow.
  const Pose hammer = With(stance, [](Pose& p) {
    p.Hips(-0.2f)
        .R(B::Chest, 35)
        .R(B::Spine, 12)
        .R(B::LeftUpperArm, -70, 0, 8)
        .R(B::LeftLowerArm, -10)
        .R(B::RightUpperArm, -70, 0, -8)
        .R(B::RightLowerArm, -10);
  });
  out.push_back(Attack("Finisher", 0.9f, hammerWind, hammer, {{0.45f}}, 0.45f));

  // Reactions, one per place a blow lands (named like the HitReact values), and the guarded block.
  auto react = [&](const std::string& name, const std::function<void(Pose&)>& change, float push) {
    // "Kafa" becomes the clip "ReactKafa", and each of these clips takes the default length of 0.5
    // s. The names are lookup keys, so keep them in step with whatever refers to them.
    out.push_back(Reaction("React" + name, With(stance, change), push));
  };
  react(
      "Kafa", [](Pose& p) { p.R(B::Head, -32).R(B::Neck, -12).R(B::Chest, -16); }, 0.18f);
  react(
      "Karin",
      [](Pose& p) {
        p.Hips(-0.12f)
            .R(B::Chest, 36)
            .R(B::Spine, 20)
            .R(B::Head, 12)
            .R(B::LeftUpperArm, -35, 0, -5)
            .R(B::LeftLowerArm, -95)
            .R(B::RightUpperArm, -35, 0, 5)
            .R(B::RightLowerArm, -95);
      },
      0.12f);
  // Hip height and leg angles are set independently, so the 0.22 drop comes with knees bent to 85
  // and 80. If you change one, adjust the other to keep the feet near the floor.
  react(
      "Tepeden",
      [](Pose& p) {
        p.Hips(-0.22f)
            .R(B::Chest, 26)
            .R(B::Head, 30)
            .R(B::LeftUpperLeg, -55)
            .R(B::LeftLowerLeg, 85)
            .R(B::RightUpperLeg, -20)
            .R(B::RightLowerLeg, 80);
      },
      0.18f);
  // The hips' rotation is replaced, so the stance's 15 degree yaw goes and only the sideways tilt
  // remains.
  react(
      "SagAlt",
      [](Pose& p) {
        p.R(B::Hips, 0, 0, 10).R(B::Spine, 0, 0, 14).R(B::RightUpperLeg, 18, 0, 12).R(B::RightLowerLeg, 45);
      },
      0.12f);
  react(
      "SolAlt",
      [](Pose& p) {
        p.R(B::Hips, 0, 0, -10).R(B::Spine, 0, 0, -14).R(B::LeftUpperLeg, 10, 0, -12).R(B::LeftLowerLeg, 50);
      },
      0.12f);
  react(
      "SagOrta", [](Pose& p) { p.R(B::Spine, 0, 0, 20).R(B::Chest, 6, -18, 16).R(B::RightUpperArm, -20, 0, 35); },
      0.12f);
  // The mirror of SagOrta: left and right bones swap, X stays, and Y and Z change sign. Carry any
  // edit over to the other side in the same way.
  react(
      "SolOrta", [](Pose& p) { p.R(B::Spine, 0, 0, -20).R(B::Chest, 6, 18, -16).R(B::LeftUpperArm, -20, 0, -35); },
      0.12f);
  react(
      "SagUst", [](Pose& p) { p.R(B::Head, -10, 25, 34).R(B::Neck, 0, 0, 14).R(B::Chest, 0, 20, 10); }, 0.12f);
  react(
      "SolUst", [](Pose& p) { p.R(B::Head, -10, -25, -34).R(B::Neck, 0, 0, -14).R(B::Chest, 0, -20, -10); }, 0.18f);
  react(
      "OnOrta",
      [](Pose& p) {
        p.R(B::Chest, -26)
            .R(B::Spine, -12)
            .R(B::Head, -14)
            .R(B::LeftUpperArm, -70, 0, -40)
            .R(B::LeftLowerArm, -20)
            .R(B::RightUpperArm, -70, 0, 40)
            .R(B::RightLowerArm, -20);
      },
      0.18f);
  // Built on the high guard, but `Reaction` still begins and ends it in the plain stance. The
  // added -10 cancels the guard's chest pitch and keeps its yaw. At 0.35 s long, the hold until
  // 0.2 leaves 0.15 s to recover.
  out.push_back(Reaction("Block", With(GuardHigh(), [](Pose& p) { p.Add(B::Chest, -10).Hips(-0.14f); }), 0.06f, 0.35f));

  // Two knock-outs, chosen by "KoType", and the way up again.
  const Pose lyingBack = With(stance, [](Pose& p) {
    // The -84 pitch on the hips lays the whole body on its back, since the other bones follow
    // them, and the -0.72 offset brings it down to the floor. The two belong together: either
    // alone leaves the body standing in the ground or floating.
    p.Hips(-0.72f)
        .R(B::Hips, -84, 10)
        .R(B::Spine, -4)
        .R(B::Chest, -4)
        .R(B::Head, -10, 20)
        .R(B::LeftUpperArm, -20, 0, -70)
        .R(B::LeftLowerArm, -20)
        .R(B::RightUpperArm, -30, 0, 80)
        .R(B::RightLowerArm, -30)
        .R(B::LeftUpperLeg, -25, 0, -10)
        .R(B::LeftLowerLeg, 30)
        .R(B::RightUpperLeg, -5, 0, 12)
        .R(B::RightLowerLeg, 5);
  });
  const Pose flying = With(stance, [](Pose& p) {
    p.Hips(-0.2f)
        .R(B::Hips, -30)
        .R(B::Chest, -25)
        .R(B::Head, -30)
        .R(B::LeftUpperArm, -110, 0, -50)
        .R(B::RightUpperArm, -110, 0, 50);
  });
  // Ends lying down instead of in stance; the repeated pose keeps the body still from 0.7 s while
  // the root slides the last 0.05 back.
  Clip koA = OneShot("KnockOutBack", 1.3f, {{0, stance}, {0.25f, flying}, {0.7f, lyingBack}, {1.3f, lyingBack}});
  koA.root = {{0, Vec3(0)}, {0.7f, Vec3(0, 0, -0.9f)}, {1.3f, Vec3(0, 0, -0.95f)}};
  out.push_back(koA);
  const Pose lyingFront = With(stance, [](Pose& p) {
    // Positive pitch on the hips, so this body lies face down.
    p.Hips(-0.74f)
        .R(B::Hips, 82, -25)
        .R(B::Head, -30, 30)
        .R(B::LeftUpperArm, -150, 0, -20)
        .R(B::LeftLowerArm, -20)
        .R(B::RightUpperArm, -40, 0, 30)
        .R(B::RightLowerArm, -70)
        .R(B::LeftUpperLeg, 0, 0, -10)
        .R(B::LeftLowerLeg, 10)
        .R(B::RightUpperLeg, -30)
        .R(B::RightLowerLeg, 60);
  });
  const Pose spinning = With(stance, [](Pose& p) {
    p.Hips(-0.25f)
        .R(B::Hips, 20, -60)
        .R(B::Chest, 20, -20)
        .R(B::Head, 25)
        .R(B::LeftUpperArm, -30, 0, -60)
        .R(B::RightUpperArm, -30, 0, 60);
  });
  Clip koB = OneShot("KnockOutSpin", 1.4f, {{0, stance}, {0.35f, spinning}, {0.8f, lyingFront}, {1.4f, lyingFront}});
  koB.root = {{0, Vec3(0)}, {0.8f, Vec3(0, 0, -0.5f)}, {1.4f, Vec3(0, 0, -0.5f)}};
  // The turn runs in step with the fall: yaw, backward travel and the lying pose all arrive at 0.8
  // s and then hold. It is the one clip here that turns the root as well as the hips.
  koB.yaw = {{0, 0}, {0.8f, 110}, {1.4f, 110}};
  out.push_back(koB);
  const Pose kneeling = With(stance, [](Pose& p) {
    p.Hips(-0.45f)
        .R(B::Chest, 30)
        .R(B::Head, 10)
        .R(B::LeftUpperLeg, -90)
        .R(B::LeftLowerLeg, 90)
        .R(B::RightUpperLeg, 20)
        .R(B::RightLowerLeg, 110)
        .R(B::RightUpperArm, -40, 0, 10)
        .R(B::RightLowerArm, -10);
  });
  // Begins in the very pose that KnockOutBack ends in, so edit `lyingBack` for both. There is no
  // root motion, so the fighter rises where it lies.
  out.push_back(OneShot("GetUp", 1.1f, {{0, lyingBack}, {0.5f, kneeling}, {1.1f, stance}}));

  // Stunned: a stagger, then the injured sway that lasts while "Stunned" holds.
  const Pose dazed = With(stance, [](Pose& p) {
    p.Hips(-0.12f)
        .R(B::Chest, 20, 0, 6)
        .R(B::Head, 24, 0, 14)
        .R(B::LeftUpperArm, -12, 0, -6)
        .R(B::LeftLowerArm, -20)
        .R(B::RightUpperArm, -10, 0, 6)
        .R(B::RightLowerArm, -18);
  });
  // The -25 tips the chest from 20 to -5, so the head and shoulders snap back before sagging
  // forward into `dazed`. Ending in `dazed` matches the first key of Injured, which lets one run
  // into the other without a jump.
  Clip stun =
      OneShot("Stun", 0.5f, {{0, stance}, {0.15f, With(dazed, [](Pose& p) { p.Add(B::Chest, -25); })}, {0.5f, dazed}});
  stun.root = {{0, Vec3(0)}, {0.3f, Vec3(0, 0, -0.25f)}, {0.5f, Vec3(0, 0, -0.3f)}};
  out.push_back(stun);
  // The sway flips the Z tilt of head and chest. `R` replaces all three angles, so the forward
  // pitches 24 and 20 have to be repeated or the body would straighten halfway.
  out.push_back(
      Loop("Injured", 1.6f,
           {{0, dazed},
            {0.8f, With(dazed, [](Pose& p) { p.R(B::Head, 24, 0, -14).R(B::Chest, 20, 0, -6).Hips(-0.15f); })},
            {1.6f, dazed}}));

  const Pose flex = With(stance, [](Pose& p) {
    p.Hips(-0.02f)
        .R(B::Chest, -14)
        .R(B::Head, -16)
        .R(B::LeftUpperArm, 0, 0, -85)
        .R(B::LeftLowerArm, -100)
        .R(B::RightUpperArm, 0, 0, 85)
        .R(B::RightLowerArm, -100);
  });
  const Pose crouch =
      With(stance, [](Pose& p) { p.Hips(-0.2f).R(B::Chest, 25).R(B::LeftLowerArm, -140).R(B::RightLowerArm, -140); });
  // Sinks into a crouch first so that the rise into the flex reads as a burst, then holds the flex
  // from 0.45 to 0.75.
  out.push_back(OneShot("PowerUp", 0.9f, {{0, stance}, {0.25f, crouch}, {0.45f, flex}, {0.75f, flex}, {0.9f, stance}}));

  // Five taunts.
  const Pose beckon =
      With(stance, [](Pose& p) { p.R(B::Chest, 2, 10).R(B::RightUpperArm, -80, 0, 5).R(B::RightLowerArm, -20); });
  // Beckons twice by bending only the right elbow, from -20 to -100 and back, while the upper arm
  // stays out.
  out.push_back(OneShot("Provoke1", 1.6f,
                        {{0, stance},
                         {0.3f, beckon},
                         {0.55f, With(beckon, [](Pose& p) { p.R(B::RightLowerArm, -100); })},
                         {0.8f, beckon},
                         {1.05f, With(beckon, [](Pose& p) { p.R(B::RightLowerArm, -100); })},
                         {1.6f, stance}}));
  const Pose pound = With(stance, [](Pose& p) {
    p.R(B::Chest, -10)
        .R(B::Head, -12)
        .R(B::LeftUpperArm, -45, 0, -35)
        .R(B::LeftLowerArm, -140)
        .R(B::RightUpperArm, -45, 0, 35)
        .R(B::RightLowerArm, -140);
  });
  // The chest rocks between -10 and 0 twice while the bent arms keep their angles.
  out.push_back(OneShot("Provoke2", 1.6f,
                        {{0, stance},
                         {0.3f, pound},
                         {0.5f, With(pound, [](Pose& p) { p.Add(B::Chest, 10); })},
                         {0.7f, pound},
                         {0.9f, With(pound, [](Pose& p) { p.Add(B::Chest, 10); })},
                         {1.6f, stance}}));
  const Pose shrug = With(stance, [](Pose& p) {
    // The shoulder bones are not part of the stance, so this pose adds them as new entries instead
    // of replacing existing ones.
    p.R(B::Head, 0, 0, 16)
        .R(B::LeftShoulder, 0, 0, -14)
        .R(B::RightShoulder, 0, 0, 14)
        .R(B::LeftUpperArm, -20, 0, -30)
        .R(B::LeftLowerArm, -90)
        .R(B::RightUpperArm, -20, 0, 30)
        .R(B::RightLowerArm, -90);
  });
  out.push_back(OneShot("Provoke3", 1.4f, {{0, stance}, {0.35f, shrug}, {1.0f, shrug}, {1.4f, stance}}));
  const Pose wag =
      With(stance, [](Pose& p) { p.R(B::RightUpperArm, -100, 0, -5).R(B::RightLowerArm, -70).R(B::Head, 0, 20); });
  // Head and hand swing to opposite sides, from yaw 20 to -20 and from arm tilt -5 to 15. The
  // arm's -100 is repeated because `R` would otherwise reset it.
  out.push_back(OneShot("Provoke4", 1.4f,
                        {{0, stance},
                         {0.3f, wag},
                         {0.55f, With(wag, [](Pose& p) { p.R(B::Head, 0, -20).R(B::RightUpperArm, -100, 0, 15); })},
                         {0.8f, wag},
                         {1.05f, With(wag, [](Pose& p) { p.R(B::Head, 0, -20).R(B::RightUpperArm, -100, 0, 15); })},
                         {1.4f, stance}}));
  const Pose loose = With(stance, [](Pose& p) {
    p.Hips(0.04f)
        .R(B::LeftUpperArm, -10, 0, -20)
        .R(B::LeftLowerArm, -15)
        .R(B::RightUpperArm, -10, 0, 20)
        .R(B::RightLowerArm, -15);
  });
  // Hops on the spot by moving the hips between 0.04 and -0.1; the legs keep their stance angles.
  out.push_back(OneShot("Provoke5", 1.6f,
                        {{0, stance},
                         {0.3f, loose},
                         {0.5f, With(loose, [](Pose& p) { p.Hips(-0.1f); })},
                         {0.7f, loose},
                         {0.9f, With(loose, [](Pose& p) { p.Hips(-0.1f); })},
                         {1.1f, loose},
                         {1.6f, stance}}));

  // Six victory poses, held (they loop until the round is reset).
  const Pose armsUp = With(stance, [](Pose& p) {
    // The hips return to the rest height, so the legs are nearly straightened to match.
    p.Hips(0)
        .R(B::Head, -15)
        .R(B::LeftUpperArm, 0, 0, -160)
        .R(B::LeftLowerArm, -10)
        .R(B::RightUpperArm, 0, 0, 160)
        .R(B::RightLowerArm, -10)
        .R(B::LeftUpperLeg, -5)
        .R(B::LeftLowerLeg, 5)
        .R(B::RightUpperLeg, 5)
        .R(B::RightLowerLeg, 5);
  });
  out.push_back(
      Loop("Win1", 1.0f, {{0, armsUp}, {0.5f, With(armsUp, [](Pose& p) { p.Hips(-0.06f); })}, {1.0f, armsUp}}));
  // Reuses the PowerUp flex, so a change to that pose shows in both clips.
  out.push_back(
      Loop("Win2", 1.2f, {{0, flex}, {0.6f, With(flex, [](Pose& p) { p.Add(B::Chest, 0, 15); })}, {1.2f, flex}}));
  const Pose bow = With(stance, [](Pose& p) {
    // Zero is written out for the hips and legs because the copy starts with the stance's angles;
    // leaving them out would keep the twist and bent knees. The feet still have their stance
    // pitch.
    p.Hips(0)
        .R(B::Hips, 0)
        .R(B::Chest, 38)
        .R(B::Spine, 18)
        .R(B::RightUpperArm, -35, 0, -10)
        .R(B::RightLowerArm, -100)
        .R(B::LeftUpperArm, 5)
        .R(B::LeftLowerArm, -5)
        .R(B::LeftUpperLeg, 0)
        .R(B::LeftLowerLeg, 0)
        .R(B::RightUpperLeg, 0)
        .R(B::RightLowerLeg, 0);
  });
  // Rises halfway out of the bow: the chest goes from 38 to 13 and the spine from 18 to 6.
  out.push_back(
      Loop("Win3", 2.0f,
           {{0, bow}, {1.0f, With(bow, [](Pose& p) { p.Add(B::Chest, -25).Add(B::Spine, -12); })}, {2.0f, bow}}));
  // The jump is in the hips offset, from -0.1 to 0.22, and not in the root. The first and last
  // keys are written out separately and must stay identical for the loop to close.
  out.push_back(
      Loop("Win4", 0.8f,
           {{0, With(armsUp, [](Pose& p) { p.Hips(-0.1f).R(B::LeftLowerLeg, 40).R(B::RightLowerLeg, 40); })},
            {0.4f, With(armsUp, [](Pose& p) { p.Hips(0.22f).R(B::LeftLowerLeg, 30).R(B::RightLowerLeg, 30); })},
            {0.8f, With(armsUp, [](Pose& p) { p.Hips(-0.1f).R(B::LeftLowerLeg, 40).R(B::RightLowerLeg, 40); })}}));
  const Pose danceA = With(stance, [](Pose& p) {
    p.Hips(-0.05f)
        .R(B::Hips, 0, 25)
        .R(B::LeftUpperArm, -60, 0, -60)
        .R(B::LeftLowerArm, -80)
        .R(B::RightUpperArm, -20, 0, 40);
  });
  // The counterpart of `danceA` with the raised arm and the hip turn swapped over. Each pose sets
  // the elbow of its raised arm only; the other elbow keeps its stance bend.
  const Pose danceB = With(stance, [](Pose& p) {
    p.Hips(-0.05f)
        .R(B::Hips, 0, -25)
        .R(B::RightUpperArm, -60, 0, 60)
        .R(B::RightLowerArm, -80)
        .R(B::LeftUpperArm, -20, 0, -40);
  });
  out.push_back(Loop("Win5", 1.0f, {{0, danceA}, {0.5f, danceB}, {1.0f, danceA}}));
  const Pose point = With(stance, [](Pose& p) {
    p.Hips(0)
        .R(B::Head, -22)
        .R(B::RightUpperArm, -170, 0, 10)
        .R(B::RightLowerArm, -5)
        .R(B::LeftUpperArm, 10, 0, -35)
        .R(B::LeftLowerArm, -110);
  });
  out.push_back(
      Loop("Win6", 1.6f, {{0, point}, {0.8f, With(point, [](Pose& p) { p.Add(B::Chest, -6); })}, {1.6f, point}}));

  // Throwing the held equipment away: the hand lets go at the top of the swing.
  const Pose throwBack =
      With(stance, [](Pose& p) { p.R(B::Chest, -8, 25).R(B::RightUpperArm, -170, 0, 25).R(B::RightLowerArm, -60); });
  const Pose throwOut =
      With(stance, [](Pose& p) { p.R(B::Chest, 10, -20).R(B::RightUpperArm, -70, 0, 30).R(B::RightLowerArm, -10); });
  Clip throwClip = OneShot("Throw", 0.8f, {{0, stance}, {0.3f, throwBack}, {0.42f, throwOut}, {0.8f, stance}});
  // Timed by hand to fall between the two swing keys, 0.02 s before the arm reaches `throwOut` at
  // 0.42. Retime it along with those keys, or the object leaves the hand at the wrong point of the
  // swing.
  throwClip.events.push_back({0.4f, "ThrowCall", 0});
  out.push_back(throwClip);
  return out;
}

}  // namespace

// The writer (format in docs/animation.md) and the state machine follow in make_fighter_animation_write.inl.
#include "make_fighter_animation_write.inl"
