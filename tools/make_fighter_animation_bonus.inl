// The minion: a small, quick brawler that runs in beside a boss ("MinionPrefab/m0"). It shares the
// humanoid state machine (its "Run" and "RunSpeed" drive the walk, "Hit" its jab that calls HitNow)
// and is no opponent: it registers as a minion and never takes the opponent's place. Part of
// make_fighter_animation: it uses that program's Look and FighterTemplate.

Look MinionLook() {
  // A grey tracksuit, a red bandana and bare fists: the boss's gang.
  return {"MinionPrefab/m0", true, 0.82f, "#c8987a", "#5a5e6a", "#3a3d48", "#c8987a", "#2a2a2a", "#d83030", Look::Mask};
}

json MinionTemplate() {
  json doc = FighterTemplate(MinionLook());
  json& root = doc["root"];
  for (json& c : root["components"]) {
    if (c["type"] == "FighterController") {
      c["isOpponent"] = false;
      c["isMinion"] = true;
    }
    if (c["type"] == "Rigidbody") c["mass"] = 45.0f;
  }
  // It covers 1.6 of the remaining distance per second: from 10 away it stands within reach in about
  // two seconds.
  root["components"].push_back({{"type", "MinionController"}, {"moveSpeed", 1.6f}});
  return doc;
}

// --- The non-humanoid targets of the bonus levels ----------------------------------------------
// Each stands where a bonus level's boss would, takes the player's blows without striking back, and
// must be broken within `allowedComboCount` combos. Its look has three damage states (intact,
// dented, broken) that a BonusObject moves through as the blows land; "CameraTarget" is the point
// the fight camera frames instead of a head.

struct TargetLook {
  std::string name;
  int allowedCombos;
  float cameraHeight;
  std::vector<json> base;  // parts that never change
  std::vector<json> steps[3];
};

json StepObject(const std::string& name, const std::vector<json>& parts, bool visible) {
  json o = {{"name", name}, {"components", parts}};
  if (!visible) o["active"] = false;
  return o;
}

json TargetTemplate(const TargetLook& t) {
  // One step per blow: the intact and the dented look each stand for as many blows as the target
  // allows combos (about a third of a fight each), and the broken one takes the rest.
  json steps = json::array();
  for (const char* look : {"Body/Intact", "Body/Dented"})
    for (int i = 0; i < t.allowedCombos; ++i) steps.push_back(look);
  steps.push_back("Body/Broken");
  json components = json::array();
  components.push_back({{"type", "Animator"}, {"controller", "Fighter"}, {"applyRootMotion", false}});
  components.push_back({{"type", "AudioSource"}, {"output", "Audio/SoundEffects"}, {"volume", 0.9}});
  components.push_back({{"type", "FighterData"},
                        {"UIIconOffset", json::array({0.0f, 0.0f, 1.2f})},
                        {"UIIconAngles", json::array({0.0f, 180.0f, 0.0f})},
                        {"screenX", 0.3f},
                        {"cameraDistance", 5.8f},
                        {"cameraAngle", 0.0f}});
  components.push_back({{"type", "FighterController"},
                        {"isOpponent", true},
                        {"isNotHumanoid", true},
                        {"allowedComboCount", t.allowedCombos},
                        {"useDefaultSoundSet", true},
                        {"punchAndKickSounds", json::array({"sounds/block_1.wav", "sounds/block_2.wav",
                                                            "sounds/hit_pan.wav", "sounds/punch_heavy_1.wav"})}});
  components.push_back({{"type", "NotHumanoidTarget"}, {"body", "Body"}});
  components.push_back({{"type", "BonusObject"},
                        {"objectStepsOnHit", steps},
                        {"particleOnHit", "Body/Sparks"},
                        {"particleOnDead", "Body/Burst"}});
  components.push_back({{"type", "BlobShadow"}, {"radius", json::array({0.5f, 0.5f})}, {"opacity", 0.5}});
  components.push_back({{"type", "Rigidbody"}, {"mass", 120.0f}});
  components.push_back(
      {{"type", "CapsuleCollider"}, {"center", json::array({0.0f, 0.85f, 0.0f})}, {"radius", 0.3f}, {"height", 1.7f}});
  auto burst = [](const char* name, int count, const char* color, float speed) {
    return json{{"name", name},
                {"position", json::array({0.0f, 1.1f, 0.25f})},
                {"components", json::array({{{"type", "ParticleSystem"},
                                             {"looping", false},
                                             {"playOnAwake", false},
                                             {"duration", 0.4f},
                                             {"emissionRate", 0.0f},
                                             {"bursts", json::array({{{"time", 0.0f}, {"count", count}}})},
                                             {"shape", "Sphere"},
                                             {"shapeRadius", 0.15f},
                                             {"startSpeed", json::array({speed * 0.5f, speed})},
                                             {"startLifetime", json::array({0.35f, 0.6f})},
                                             {"startSize", json::array({0.05f, 0.09f})},
                                             {"startColor", color},
                                             {"gravity", 1.0f}}})}};
  };
  json body = {
      {"name", "Body"},
      {"components", t.base},
      {"children", json::array({StepObject("Intact", t.steps[0], true), StepObject("Dented", t.steps[1], false),
                                StepObject("Broken", t.steps[2], false), burst("Sparks", 14, "#ffd060", 3.0f),
                                burst("Burst", 60, "#ff8040", 5.0f)})}};
  json camera = {{"name", "CameraTarget"}, {"position", json::array({0.0f, t.cameraHeight, 0.0f})}};
  const std::string rootName = t.name.substr(t.name.rfind('/') + 1);
  return {{"root",
           {{"name", rootName},
            {"layer", "Opponent"},
            {"components", components},
            {"children", json::array({OnLayer(body, "Opponent"), OnLayer(camera, "Opponent")})}}}};
}

std::vector<TargetLook> TargetLooks() {
  std::vector<TargetLook> out;
  // The space stage's bonus: a punching-bag robot, a padded drum on a wheeled base with a visor.
  TargetLook robot{"OpponentPrefab/o8", 4, 1.3f, {}, {}};
  robot.base = {Part("Cylinder", Vec3(0, 0.12f, 0), Vec3(0.7f, 0.24f, 0.7f), "#3a3f4a"),
                Part("Cylinder", Vec3(0, 0.4f, 0), Vec3(0.14f, 0.4f, 0.14f), "#8a90a0")};
  robot.steps[0] = {Part("Capsule", Vec3(0, 1.05f, 0), Vec3(0.62f, 1.0f, 0.62f), "#d83a3a"),
                    Part("Sphere", Vec3(0, 1.72f, 0), Vec3(0.42f, 0.36f, 0.42f), "#c8ccd8"),
                    Part("Box", Vec3(0, 1.74f, 0.17f), Vec3(0.3f, 0.08f, 0.08f), "#46e0ff")};
  robot.steps[1] = {Part("Capsule", Vec3(0, 1.02f, 0), Vec3(0.62f, 0.96f, 0.58f), "#b83030"),
                    Part("Box", Vec3(0.12f, 1.1f, 0.28f), Vec3(0.22f, 0.3f, 0.06f), "#2a2a30"),
                    Part("Sphere", Vec3(0.04f, 1.68f, 0), Vec3(0.42f, 0.34f, 0.42f), "#a8acb8"),
                    Part("Box", Vec3(0.04f, 1.7f, 0.17f), Vec3(0.3f, 0.08f, 0.08f), "#f0a020")};
  robot.steps[2] = {Part("Capsule", Vec3(0, 0.85f, 0.05f), Vec3(0.6f, 0.7f, 0.5f), "#8a2424"),
                    Part("Box", Vec3(-0.2f, 1.15f, 0.2f), Vec3(0.14f, 0.3f, 0.08f), "#2a2a30"),
                    Part("Sphere", Vec3(0.3f, 0.3f, 0.25f), Vec3(0.36f, 0.3f, 0.36f), "#7a7e88"),
                    Part("Box", Vec3(0.3f, 0.32f, 0.42f), Vec3(0.26f, 0.06f, 0.06f), "#3a3a40")};
  out.push_back(robot);
  // The delivery stage's bonus: a vending machine that dents, cracks and spills its cans.
  TargetLook vending{"OpponentPrefab/o12", 5, 1.2f, {}, {}};
  vending.base = {Part("Box", Vec3(0, 0.04f, 0), Vec3(0.9f, 0.08f, 0.7f), "#2a2a2a")};
  vending.steps[0] = {Part("Box", Vec3(0, 1.0f, 0), Vec3(0.86f, 1.9f, 0.66f), "#2a5aa8"),
                      Part("Box", Vec3(-0.12f, 1.2f, 0.34f), Vec3(0.5f, 1.0f, 0.02f), "#a8e0f0"),
                      Part("Box", Vec3(0.3f, 1.2f, 0.34f), Vec3(0.14f, 0.5f, 0.03f), "#e8e8e8"),
                      Part("Box", Vec3(0, 0.35f, 0.34f), Vec3(0.6f, 0.16f, 0.03f), "#1a1a1a")};
  vending.steps[1] = {Part("Box", Vec3(0, 1.0f, 0), Vec3(0.86f, 1.9f, 0.62f), "#22509a"),
                      Part("Box", Vec3(-0.12f, 1.2f, 0.32f), Vec3(0.5f, 1.0f, 0.02f), "#6a90a0"),
                      Part("Box", Vec3(-0.1f, 1.3f, 0.34f), Vec3(0.4f, 0.04f, 0.02f), "#f2f2f2"),
                      Part("Box", Vec3(-0.2f, 1.1f, 0.34f), Vec3(0.04f, 0.5f, 0.02f), "#f2f2f2"),
                      Part("Box", Vec3(0, 0.35f, 0.34f), Vec3(0.6f, 0.16f, 0.03f), "#1a1a1a")};
  vending.steps[2] = {Part("Box", Vec3(0, 0.8f, -0.1f), Vec3(0.86f, 1.5f, 0.5f), "#1a3a70"),
                      Part("Box", Vec3(-0.1f, 1.0f, 0.2f), Vec3(0.5f, 0.7f, 0.02f), "#1a1a1a"),
                      Part("Cylinder", Vec3(0.35f, 0.06f, 0.5f), Vec3(0.12f, 0.2f, 0.12f), "#d83a3a"),
                      Part("Cylinder", Vec3(-0.3f, 0.06f, 0.6f), Vec3(0.12f, 0.2f, 0.12f), "#3fbf4a"),
                      Part("Cylinder", Vec3(0.05f, 0.06f, 0.7f), Vec3(0.12f, 0.2f, 0.12f), "#f0c420")};
  out.push_back(vending);
  // The dojo's bonus: a wooden training dummy with its arms that splinter off.
  TargetLook dummy{"OpponentPrefab/o16", 4, 1.3f, {}, {}};
  dummy.base = {Part("Box", Vec3(0, 0.05f, 0), Vec3(0.6f, 0.1f, 0.6f), "#5a3a1a"),
                Part("Cylinder", Vec3(0, 0.45f, 0), Vec3(0.2f, 0.8f, 0.2f), "#8a5a2a")};
  dummy.steps[0] = {Part("Cylinder", Vec3(0, 1.25f, 0), Vec3(0.42f, 0.9f, 0.42f), "#b07a40"),
                    Part("Sphere", Vec3(0, 1.88f, 0), Vec3(0.34f, 0.36f, 0.34f), "#b07a40"),
                    Part("Capsule", Vec3(-0.28f, 1.45f, 0.18f), Vec3(0.09f, 0.4f, 0.09f), "#8a5a2a"),
                    Part("Capsule", Vec3(0.28f, 1.45f, 0.18f), Vec3(0.09f, 0.4f, 0.09f), "#8a5a2a"),
                    Part("Capsule", Vec3(0, 1.1f, 0.26f), Vec3(0.09f, 0.4f, 0.09f), "#8a5a2a")};
  dummy.steps[1] = {Part("Cylinder", Vec3(0, 1.25f, 0), Vec3(0.42f, 0.9f, 0.42f), "#a06a34"),
                    Part("Sphere", Vec3(0.03f, 1.86f, 0), Vec3(0.34f, 0.34f, 0.34f), "#a06a34"),
                    Part("Box", Vec3(0.05f, 1.3f, 0.21f), Vec3(0.03f, 0.4f, 0.02f), "#3a2210"),
                    Part("Capsule", Vec3(-0.28f, 1.45f, 0.18f), Vec3(0.09f, 0.4f, 0.09f), "#8a5a2a"),
                    Part("Capsule", Vec3(0, 1.1f, 0.26f), Vec3(0.09f, 0.4f, 0.09f), "#8a5a2a")};
  dummy.steps[2] = {Part("Cylinder", Vec3(0, 1.05f, 0), Vec3(0.42f, 0.5f, 0.42f), "#7a4a20"),
                    Part("Box", Vec3(0.05f, 1.2f, 0.21f), Vec3(0.05f, 0.3f, 0.02f), "#3a2210"),
                    Part("Sphere", Vec3(0.4f, 0.17f, 0.3f), Vec3(0.34f, 0.34f, 0.34f), "#8a5a2a"),
                    Part("Capsule", Vec3(-0.4f, 0.05f, 0.4f), Vec3(0.09f, 0.4f, 0.09f), "#6a4a2a")};
  out.push_back(dummy);
  return out;
}

// --- The humanoid bosses' aura ----------------------------------------------------------------
// A bonus level's humanoid boss glows: embers in the colour of its gloves rise round it for the
// whole fight. The other fighters' templates pass unchanged.
json DressBoss(const Look& k, json doc) {
  static const char* kBosses[] = {"OpponentPrefab/o4", "OpponentPrefab/o20", "OpponentPrefab/o24",
                                  "OpponentPrefab/o28"};
  if (std::find(std::begin(kBosses), std::end(kBosses), k.name) == std::end(kBosses)) return doc;
  json aura = {{"name", "Aura"},
               {"position", json::array({0.0f, 0.9f, 0.0f})},
               {"components", json::array({{{"type", "ParticleSystem"},
                                            {"looping", true},
                                            {"playOnAwake", true},
                                            {"duration", 1.0f},
                                            {"emissionRate", 36.0f},
                                            {"maxParticles", 80},
                                            {"shape", "Sphere"},
                                            {"shapeRadius", 0.55f},
                                            {"worldSpace", true},
                                            {"startLifetime", json::array({0.6f, 1.1f})},
                                            {"startSpeed", json::array({0.05f, 0.25f})},
                                            {"startSize", json::array({0.06f, 0.13f})},
                                            {"startColor", k.gloves},
                                            {"startColorAlt", "#ffffff"},
                                            {"gravity", -0.12f},
                                            {"additive", true}}})}};
  doc["root"]["children"].push_back(OnLayer(aura, "Opponent"));
  return doc;
}
