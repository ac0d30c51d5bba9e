// The second half of make_fighter_animation.cpp: writing the clips and building the fighters' state
// machine. Included once, from there.

namespace {

// Rest positions of the bones the clips move (the rig template has the same numbers).
constexpr float kHipsHeight = 0.95f;

json Vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

json ClipJson(const Clip& c) {
  json doc;
  doc["length"] = c.length;
  if (c.loop) doc["loop"] = true;
  doc["interpolation"] = "smooth";
  // Every bone that any key of the clip moves is keyed at every key time, so each pose is whole.
  std::map<HumanBone, bool> used;
  for (const auto& [t, pose] : c.keys)
    for (const auto& [bone, e] : pose.rot) used[bone] = true;
  json bones = json::object();
  for (const auto& [bone, on] : used) {
    json keys = json::array();
    for (const auto& [t, pose] : c.keys) {
      auto it = pose.rot.find(bone);
      keys.push_back(json::array({t, Vec(it == pose.rot.end() ? Vec3(0) : it->second)}));
    }
    bones[std::string(engine::HumanBoneName(bone))]["rotation"] = keys;
  }
  json hips = json::array();
  for (const auto& [t, pose] : c.keys) hips.push_back(json::array({t, Vec(Vec3(0, kHipsHeight, 0) + pose.hips)}));
  bones["Hips"]["position"] = hips;
  doc["bones"] = bones;
  if (!c.root.empty() || !c.yaw.empty()) {
    json rm;
    if (!c.root.empty()) {
      json keys = json::array();
      for (const auto& [t, v] : c.root) keys.push_back(json::array({t, Vec(v)}));
      rm["position"] = keys;
    }
    if (!c.yaw.empty()) {
      json keys = json::array();
      for (const auto& [t, y] : c.yaw) keys.push_back(json::array({t, y}));
      rm["yaw"] = keys;
    }
    doc["rootMotion"] = rm;
  }
  if (!c.events.empty()) {
    std::vector<Event> events = c.events;
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    json list = json::array();
    for (const Event& e : events) list.push_back({{"time", e.time}, {"operation", e.op}, {"argument", e.arg}});
    doc["events"] = list;
  }
  return doc;
}

// --- The state machine ---------------------------------------------------------------------------

json Cond(const char* param) { return {{"if", param}}; }
json CondIs(const char* param, bool v) { return {{"if", param}, {"is", v}}; }
json CondEq(const char* param, int v) { return {{"if", param}, {"equals", v}}; }
json CondLess(const char* param, float v) { return {{"if", param}, {"less", v}}; }
json CondGreater(const char* param, float v) { return {{"if", param}, {"greater", v}}; }

json To(const std::string& to, json conditions, float duration) {
  json t = {{"to", to}, {"duration", duration}};
  if (!conditions.empty()) t["conditions"] = conditions;
  return t;
}
json ToAtExit(const std::string& to, float exitTime, json conditions, float duration) {
  json t = To(to, std::move(conditions), duration);
  t["exitTime"] = exitTime;
  return t;
}

// One attack of a combo path ("1", "12", "121", ...): its clip, the target's reaction, its tiers.
struct AttackSpec {
  std::string path;
  std::string clip;
  int react;                     // HitReact value
  int attackRate;                // 1 or 2
  const char* bone;              // the striking bone
  std::vector<float> exitTimes;  // seconds after entry, for a next input of 1 and of 2
};

std::string StateOf(const std::string& path) { return "Attack" + path; }

json FightAnimStateJson(const AttackSpec& a, int step, bool isEnd) {
  json fields = {{"type", "FightAnimState"},
                 {"hitWith", a.bone},
                 {"opponentReact", a.react},
                 {"isEnd", isEnd},
                 {"attackRateType", a.attackRate},
                 {"conditionRateType", step + 1},
                 {"step", step},
                 {"exitTimes", a.exitTimes},
                 {"useGenericHitSound", true}};
  return fields;
}

#include "make_fighter_animation_walk.inl"

json Controller() {
  json doc;
  doc["parameters"] = json::array({
      {{"name", "Hit"}, {"type", "int"}},
      {{"name", "Interrupt"}, {"type", "bool"}},
      {{"name", "Win"}, {"type", "int"}},
      {{"name", "IdleRate"}, {"type", "float"}, {"default", 1.0}},
      {{"name", "GetUp"}, {"type", "trigger"}},
      {{"name", "GetHit"}, {"type", "trigger"}},
      {{"name", "GetHitIndex"}, {"type", "int"}},
      {{"name", "KoType"}, {"type", "float"}},
      {{"name", "Stunned"}, {"type", "bool"}},
      {{"name", "Stun"}, {"type", "trigger"}},
      {{"name", "PowerUp"}, {"type", "trigger"}},
      {{"name", "Provoke"}, {"type", "int"}},
      {{"name", "Speed"}, {"type", "float"}, {"default", 1.0}},
      {{"name", "Throw"}, {"type", "trigger"}},
      {{"name", "FightType"}, {"type", "int"}},
      {{"name", "IdleType"}, {"type", "float"}},
  });

  // Input 1 throws punches, input 2 kicks; the third attack of a combo is the strongest.
  const std::vector<AttackSpec> attacks = {
      {"1", "Jab", 0, 1, "LeftHand", {0.2f, 0.22f}},      {"2", "FrontKick", 1, 1, "RightFoot", {0.3f, 0.3f}},
      {"11", "Cross", 0, 1, "RightHand", {0.22f, 0.24f}}, {"12", "LowKick", 4, 1, "LeftFoot", {0.26f, 0.26f}},
      {"21", "Hook", 8, 1, "LeftHand", {0.28f, 0.3f}},    {"22", "Knee", 9, 2, "RightLowerLeg", {0.28f, 0.28f}},
      {"111", "Uppercut", 2, 2, "RightHand", {}},         {"112", "Roundhouse", 7, 2, "RightFoot", {}},
      {"121", "Uppercut", 2, 2, "RightHand", {}},         {"122", "Roundhouse", 5, 2, "RightFoot", {}},
      {"211", "Uppercut", 2, 2, "RightHand", {}},         {"212", "Roundhouse", 7, 2, "RightFoot", {}},
      {"221", "Uppercut", 2, 2, "RightHand", {}},         {"222", "Roundhouse", 6, 2, "RightFoot", {}},
  };

  json states = json::array();
  const json speed = "Speed";

  json idle = {{"name", "Idle"},
               {"blend",
                {{"type", "1d"},
                 {"parameter", "IdleRate"},
                 {"motions", json::array({{{"clip", "Fighter/IdleTired"}, {"threshold", 0.0}},
                                          {{"clip", "Fighter/IdleFight"}, {"threshold", 1.0}},
                                          {{"clip", "Fighter/IdleGuard"}, {"threshold", 2.0}}})}}},
               {"speedParameter", speed},
               {"behaviours", json::array({{{"type", "AnimatorIdleState"}, {"isMain", true}}})}};
  json idleOut = json::array();
  idleOut.push_back(To("Injured", json::array({CondIs("Stunned", true)}), 0.15f));
  idleOut.push_back(To("Finisher", json::array({CondEq("Hit", 102)}), 0.05f));
  idleOut.push_back(To(StateOf("1"), json::array({CondEq("Hit", 1)}), 0.05f));
  idleOut.push_back(To(StateOf("2"), json::array({CondEq("Hit", 2)}), 0.05f));
  for (int i = 1; i <= 5; ++i)
    idleOut.push_back(To("Provoke" + std::to_string(i), json::array({CondEq("Provoke", i)}), 0.15f));
  AddWalk(doc["parameters"], states, idleOut);
  idle["transitions"] = idleOut;
  states.push_back(idle);

  for (const AttackSpec& a : attacks) {
    const int step = int(a.path.size()) - 1;
    const bool isEnd = a.path.size() == 3;
    json s = {{"name", StateOf(a.path)}, {"clip", "Fighter/" + a.clip}, {"speedParameter", speed}};
    s["behaviours"] = json::array({FightAnimStateJson(a, step, isEnd)});
    json out = json::array();
    out.push_back(To("Finisher", json::array({CondEq("Hit", 102)}), 0.05f));
    for (int k = 1; k <= 2; ++k) {
      // A next attack in the combo: early once "Interrupt" allows it, at the latest at the clip's end.
      // After the third attack a new input opens a new combo.
      const std::string next = isEnd ? StateOf(std::to_string(k)) : StateOf(a.path + std::to_string(k));
      if (!isEnd) out.push_back(To(next, json::array({CondIs("Interrupt", true), CondEq("Hit", k)}), 0.06f));
      out.push_back(ToAtExit(next, 0.92f, json::array({CondEq("Hit", k)}), 0.06f));
    }
    out.push_back(ToAtExit("Idle", 0.92f, json::array(), 0.15f));
    s["transitions"] = out;
    states.push_back(s);
  }

  json finisher = {{"name", "Finisher"}, {"clip", "Fighter/Finisher"}, {"speedParameter", speed}};
  finisher["behaviours"] = json::array({FightAnimStateJson({"", "Finisher", 2, 2, "RightHand", {}}, 2, true)});
  finisher["transitions"] = json::array({ToAtExit("Idle", 0.95f, json::array(), 0.2f)});
  states.push_back(finisher);

  // Reactions, by "GetHitIndex" (the HitReact values), back to idle when done, or on into the
  // injured sway when the fighter is stunned.
  const char* reacts[] = {"Kafa",    "Karin",   "Tepeden", "SagAlt", "SolAlt",
                          "SagOrta", "SolOrta", "SagUst",  "SolUst", "OnOrta"};
  json any = json::array();
  auto reaction = [&](const std::string& name, const std::string& clip, json behaviours) {
    json s = {{"name", name}, {"clip", "Fighter/" + clip}, {"speedParameter", speed}};
    if (!behaviours.empty()) s["behaviours"] = behaviours;
    s["transitions"] = json::array({ToAtExit("Injured", 0.9f, json::array({CondIs("Stunned", true)}), 0.1f),
                                    ToAtExit("Idle", 0.9f, json::array(), 0.12f)});
    states.push_back(s);
  };
  for (int i = 0; i < 10; ++i) {
    const std::string name = std::string("React") + reacts[i];
    reaction(name, name, json::array());
    any.push_back(To(name, json::array({Cond("GetHit"), CondEq("GetHitIndex", i)}), 0.04f));
    any.back()["canTransitionToSelf"] = true;
  }
  reaction("Block", "Block", json::array({{{"type", "GuardAnimState"}}}));
  any.push_back(To("Block", json::array({Cond("GetHit"), CondEq("GetHitIndex", -2)}), 0.04f));
  any.back()["canTransitionToSelf"] = true;

  // Knock-outs stay down until "GetUp".
  for (const auto& [name, clip, cond] : {std::tuple{"KnockOutA", "KnockOutBack", CondLess("KoType", 0.5f)},
                                         std::tuple{"KnockOutB", "KnockOutSpin", CondGreater("KoType", 0.5f)}}) {
    json s = {{"name", name}, {"clip", std::string("Fighter/") + clip}};
    s["behaviours"] = json::array({{{"type", "AnimatorKOState"}}});
    s["transitions"] = json::array({To("GetUp", json::array({Cond("GetUp")}), 0.2f)});
    states.push_back(s);
    any.push_back(To(name, json::array({Cond("GetHit"), CondEq("GetHitIndex", -1), cond}), 0.05f));
  }
  states.push_back({{"name", "GetUp"},
                    {"clip", "Fighter/GetUp"},
                    {"transitions", json::array({ToAtExit("Idle", 0.95f, json::array(), 0.15f)})}});

  states.push_back(
      {{"name", "Stun"},
       {"clip", "Fighter/Stun"},
       {"transitions", json::array({ToAtExit("Injured", 0.9f, json::array({CondIs("Stunned", true)}), 0.1f),
                                    ToAtExit("Idle", 0.9f, json::array(), 0.15f)})}});
  any.push_back(To("Stun", json::array({Cond("Stun")}), 0.05f));
  states.push_back({{"name", "Injured"},
                    {"clip", "Fighter/Injured"},
                    {"behaviours", json::array({{{"type", "AnimatorInjureState"}}})},
                    {"transitions", json::array({To("Idle", json::array({CondIs("Stunned", false)}), 0.2f)})}});

  states.push_back({{"name", "PowerUp"},
                    {"clip", "Fighter/PowerUp"},
                    {"speedParameter", speed},
                    {"transitions", json::array({ToAtExit("Idle", 0.95f, json::array(), 0.15f)})}});
  any.push_back(To("PowerUp", json::array({Cond("PowerUp")}), 0.08f));

  for (int i = 1; i <= 5; ++i) {
    const std::string name = "Provoke" + std::to_string(i);
    // An attack cuts a taunt short.
    states.push_back({{"name", name},
                      {"clip", "Fighter/" + name},
                      {"behaviours", json::array({{{"type", "AnimatorProvokeState"}}})},
                      {"transitions", json::array({To(StateOf("1"), json::array({CondEq("Hit", 1)}), 0.05f),
                                                   To(StateOf("2"), json::array({CondEq("Hit", 2)}), 0.05f),
                                                   ToAtExit("Idle", 0.95f, json::array(), 0.2f)})}});
  }
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "Win" + std::to_string(i);
    states.push_back({{"name", name},
                      {"clip", "Fighter/" + name},
                      {"transitions", json::array({To("Idle", json::array({CondEq("Win", 0)}), 0.25f)})}});
    any.push_back(To(name, json::array({CondEq("Win", i)}), 0.25f));
  }
  states.push_back({{"name", "Throw"},
                    {"clip", "Fighter/Throw"},
                    {"transitions", json::array({ToAtExit("Idle", 0.95f, json::array(), 0.15f)})}});
  any.push_back(To("Throw", json::array({Cond("Throw")}), 0.08f));

  doc["layers"] = json::array({{{"name", "Base"}, {"default", "Idle"}, {"anyState", any}, {"states", states}}});
  return doc;
}

// --- The fighters' templates ---------------------------------------------------------------------

// A fighter's colours and its signature detail.
struct Look {
  std::string name;
  bool opponent;
  float scale;  // the whole fighter
  std::string skin, top, pants, gloves, shoes, accent;
  enum Detail {
    Headband,
    Mohawk,
    Bald,
    Cap,
    Helmet,
    Visor,
    Topknot,
    Mask,
    Hardhat,  // the opponents' too
    BigGloves,
    KnightHelmet,
    HornedHelmet,
    NinjaHood,
    LuchaMask,
    Crown  // the playable characters'
  } detail;
  // Proportions (the playable characters' own builds): torso width and depth, limb thickness, head
  // size, glove size; and a cape down the back.
  float bulk = 1.0f, limbs = 1.0f, head = 1.0f, gloveSize = 1.0f;
  bool cape = false;
};

// The opponents' and the playable characters' own head details (make_fighter_animation_opponents.inl,
// make_fighter_animation_players.inl); each adds nothing for a detail of the other's.
json Part(const char* mesh, const Vec3& offset, const Vec3& size, const std::string& color);
void AddOpponentDetail(json& head, const Look& k);
void AddPlayerDetail(json& head, const Look& k);

json Part(const char* mesh, const Vec3& offset, const Vec3& size, const std::string& color) {
  return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"offset", Vec(offset)}, {"size", Vec(size)}, {"color", color}};
}

json Bone(const std::string& name, const Vec3& at, json parts, json children = json::array()) {
  json o = {{"name", name}, {"position", Vec(at)}};
  if (!parts.empty()) o["components"] = parts;
  if (!children.empty()) o["children"] = children;
  return o;
}

// The humanoid rig: bone objects named after the humanoid bones (the animator finds them by name),
// each drawing its limb as rounded primitives.
json Rig(const Look& k) {
  const float b = k.bulk, l = k.limbs, h = k.head, g = k.gloveSize;
  auto arm = [&](const char* side, float s) {
    const std::string S = side;
    return Bone(
        S + "Shoulder", Vec3(0.07f * s, 0.19f, 0), json::array(),
        json::array({Bone(
            S + "UpperArm", Vec3((0.13f + 0.1f * (b - 1.0f)) * s, 0, 0),
            json::array({Part("Sphere", Vec3(0), Vec3(0.15f * l), k.top),
                         Part("Capsule", Vec3(0, -0.13f, 0), Vec3(0.11f * l, 0.3f, 0.11f * l), k.skin)}),
            json::array({Bone(
                S + "LowerArm", Vec3(0, -0.27f, 0),
                json::array({Part("Capsule", Vec3(0, -0.12f, 0), Vec3(0.1f * l, 0.27f, 0.1f * l), k.skin)}),
                json::array({Bone(
                    S + "Hand", Vec3(0, -0.25f, 0),
                    json::array({Part("Sphere", Vec3(0, -0.05f * g, 0.01f), Vec3(0.15f, 0.14f, 0.15f) * g, k.gloves),
                                 Part("Cylinder", Vec3(0, 0.02f, 0), Vec3(0.12f, 0.05f, 0.12f) * (0.5f + 0.5f * g),
                                      k.accent)}))}))}))}));
  };
  auto leg = [&](const char* side, float s) {
    const std::string S = side;
    return Bone(
        S + "UpperLeg", Vec3(0.1f * s, -0.04f, 0),
        json::array({Part("Capsule", Vec3(0, -0.2f, 0), Vec3(0.16f * l, 0.46f, 0.16f * l), k.pants)}),
        json::array({Bone(
            S + "LowerLeg", Vec3(0, -0.43f, 0),
            json::array({Part("Capsule", Vec3(0, -0.2f, 0), Vec3(0.13f * l, 0.44f, 0.13f * l), k.pants)}),
            json::array({Bone(S + "Foot", Vec3(0, -0.42f, 0),
                              json::array({Part("Box", Vec3(0, -0.025f, 0.05f), Vec3(0.12f, 0.07f, 0.24f), k.shoes)}),
                              json::array({Bone(S + "Toes", Vec3(0, -0.04f, 0.13f), json::array())}))}))}));
  };
  json head = json::array({Part("Sphere", Vec3(0, 0.12f, 0.01f) * h, Vec3(0.25f, 0.28f, 0.26f) * h, k.skin),
                           Part("Sphere", Vec3(-0.05f, 0.14f, 0.12f) * h, Vec3(0.035f), "#1b1b24"),
                           Part("Sphere", Vec3(0.05f, 0.14f, 0.12f) * h, Vec3(0.035f), "#1b1b24")});
  if (k.detail == Look::Headband) {
    head.push_back(Part("Cylinder", Vec3(0, 0.19f, 0.01f), Vec3(0.262f, 0.05f, 0.272f), k.accent));
    head.push_back(Part("Box", Vec3(0, 0.18f, -0.15f), Vec3(0.04f, 0.12f, 0.03f), k.accent));
  } else if (k.detail == Look::Mohawk) {
    head.push_back(Part("Box", Vec3(0, 0.25f, -0.01f), Vec3(0.06f, 0.09f, 0.26f), k.accent));
    head.push_back(Part("Box", Vec3(0, 0.06f, 0.12f), Vec3(0.12f, 0.03f, 0.03f), "#3a2a22"));
  } else {
    AddOpponentDetail(head, k);
    AddPlayerDetail(head, k);
  }
  json chestParts = json::array({Part("Capsule", Vec3(0, 0.1f, 0), Vec3(0.44f * b, 0.32f, 0.26f * b), k.top)});
  if (k.cape) {
    // Hung from the shoulders down the back, a little wider at the hem.
    chestParts.push_back(Part("Box", Vec3(0, 0.2f, -0.15f * b), Vec3(0.4f * b, 0.06f, 0.05f), k.accent));
    chestParts.push_back(Part("Box", Vec3(0, -0.12f, -0.17f * b), Vec3(0.46f * b, 0.62f, 0.025f), k.accent));
  }
  json chest =
      Bone("Chest", Vec3(0, 0.16f, 0), chestParts,
           json::array({Bone("Neck", Vec3(0, 0.24f, 0),
                             json::array({Part("Cylinder", Vec3(0, 0.03f, 0), Vec3(0.09f, 0.08f, 0.09f), k.skin)}),
                             json::array({Bone("Head", Vec3(0, 0.08f, 0), head)})),
                        arm("Left", -1), arm("Right", 1)}));
  json spine = Bone("Spine", Vec3(0, 0.1f, 0),
                    json::array({Part("Capsule", Vec3(0, 0.07f, 0), Vec3(0.34f * b, 0.22f, 0.22f * b), k.top)}),
                    json::array({chest}));
  json hips = Bone("Hips", Vec3(0, kHipsHeight, 0),
                   json::array({Part("Capsule", Vec3(0, 0, 0), Vec3(0.34f * b, 0.2f, 0.22f * b), k.pants),
                                Part("Cylinder", Vec3(0, 0.07f, 0), Vec3(0.35f * b, 0.05f, 0.23f * b), k.accent)}),
                   json::array({spine, leg("Left", -1), leg("Right", 1)}));
  return hips;
}

#include "make_fighter_animation_opponents.inl"
#include "make_fighter_animation_players.inl"

std::vector<Look> Looks() {
  std::vector<Look> looks = {
      // The starting brawler: a red headband and red gloves.
      {"PlayerPrefab/p0", false, 1.0f, "#e8b48a", "#2f6fd6", "#26324a", "#e03a32", "#f2f2f2", "#e03a32",
       Look::Headband},
      // The first opponent: a green mohawk, a yellow tank top, black gloves.
      {"OpponentPrefab/o1", true, 1.06f, "#b9825a", "#f0c420", "#5a3b2a", "#222228", "#3b3b40", "#3fbf4a",
       Look::Mohawk},
  };
  // The first opponent above keeps its place; the stages' opponents follow.
  for (const Look& k : OpponentLooks())
    if (k.name != "OpponentPrefab/o1") looks.push_back(k);
  // The characters the shop unlocks, one at the end of each stage.
  for (const Look& k : PlayerLooks()) looks.push_back(k);
  return looks;
}

// Every bone on its fighter's layer, so a camera can draw one side alone (the shop's camera shows the
// player's fighter without the opponent standing between them).
json OnLayer(json bone, const char* layer) {
  bone["layer"] = layer;
  if (bone.contains("children"))
    for (json& child : bone["children"]) child = OnLayer(child, layer);
  return bone;
}

// A fighter template: the rig under a root that carries the fighter's components.
json FighterTemplate(const Look& k) {
  json components = json::array();
  components.push_back({{"type", "Animator"}, {"controller", "Fighter"}});
  // Hits play through the effects mixer, whose pitch follows the hit-stops.
  components.push_back({{"type", "AudioSource"}, {"output", "Audio/SoundEffects"}, {"volume", 0.9}});
  json sounds =
      json::array({"sounds/punch_light_1.wav", "sounds/punch_light_2.wav", "sounds/punch_light_3.wav",
                   "sounds/punch_heavy_1.wav", "sounds/punch_heavy_2.wav", "sounds/kick_1.wav", "sounds/kick_2.wav"});
  // The framing: the portrait camera a little in front of the face looking back at it, and the fight
  // camera (which follows the player) further back against a bigger opponent.
  components.push_back({{"type", "FighterData"},
                        {"UIIconOffset", json::array({0.0f, 0.13f, 0.8f})},
                        {"UIIconAngles", json::array({5.0f, 180.0f, 0.0f})},
                        {"screenX", 0.3f},
                        {"cameraDistance", 5.4f * k.scale},
                        {"cameraAngle", 0.0f}});
  components.push_back({{"type", "FighterController"},
                        {"isOpponent", k.opponent},
                        {"useDefaultSoundSet", true},
                        {"punchAndKickSounds", sounds}});
  // The player's shadow is the arena's, which follows the player's head (FastShadowTargetSetter).
  if (k.opponent)
    components.push_back(
        {{"type", "BlobShadow"}, {"radius", json::array({0.42f * k.scale, 0.42f * k.scale})}, {"opacity", 0.45}});
  // The body: a dynamic rigid body standing on the ground with one upright capsule, slim enough that
  // the fighters' capsules meet only in a clinch. The path following moves and turns it, the height
  // guard keeps it on the ground, and a knocked-out fighter's rotation is frozen where it fell. It lies
  // on its side's layer, so the ground ray casts of the placement never take a fighter for the ground.
  components.push_back({{"type", "Rigidbody"}, {"mass", 70.0f}});
  components.push_back(
      {{"type", "CapsuleCollider"}, {"center", json::array({0.0f, 0.85f, 0.0f})}, {"radius", 0.22f}, {"height", 1.7f}});
  const std::string rootName = k.name.substr(k.name.rfind('/') + 1);
  json root = {{"name", rootName},
               {"layer", k.opponent ? "Opponent" : "Player"},
               {"scale", Vec(Vec3(k.scale))},
               {"components", components},
               {"children", json::array({OnLayer(Rig(k), k.opponent ? "Opponent" : "Player")})}};
  return {{"root", root}};
}

#include "make_fighter_animation_bonus.inl"

bool Write(const std::string& file, const json& doc) {
  std::ofstream out(file);
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  out << doc.dump(1) << "\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fighter_animation CONTENT_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  for (const Clip& c : AllClips()) ok = Write(root + "/animation/clips/Fighter/" + c.name + ".json", ClipJson(c)) && ok;
  ok = Write(root + "/animation/clips/Fighter/Walk.json", ClipJson(WalkClip())) && ok;
  ok = Write(root + "/animation/controllers/Fighter.json", Controller()) && ok;
  for (const Look& k : Looks())
    ok = Write(root + "/resources/" + k.name + ".json", DressBoss(k, FighterTemplate(k))) && ok;
  ok = Write(root + "/resources/" + MinionLook().name + ".json", MinionTemplate()) && ok;
  // The bonus levels' targets take the place of those stages' humanoid bosses.
  for (const TargetLook& t : TargetLooks())
    ok = Write(root + "/resources/" + t.name + ".json", TargetTemplate(t)) && ok;
  return ok ? 0 : 1;
}
