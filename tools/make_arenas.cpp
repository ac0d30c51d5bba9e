// Writes the seven arena scenes (content/scenes/<Name>.json). What every arena has comes from one
// builder: its lighting, fog and sky, the ground on "Environment" with a patterned floor and an
// edge, the looping "Path" the fighters move along, the round loop with its time controller and
// touch input, the main camera with the fight and knock-out rigs, the stage music, and the waiting
// opponents of its stage strolling on their paths. What makes each arena its own place (palette,
// floor pattern, props near and far) is a short description per arena below. The output is
// committed beside this program; run it again after changing an arena:
//   build/dev/bin/make_arenas content
//
// Axes: the fight runs along x through the origin (the player at x 0 faces +x), the camera looks
// along +z from z -4, so the background is +z and the floor's edge runs across the view at z ~ 6.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

struct V3 {
  float x = 0, y = 0, z = 0;
};

json Vec(V3 v) { return json::array({v.x, v.y, v.z}); }
json Vec2(float x, float y) { return json::array({x, y}); }

// A small deterministic random stream, so a run of the tool writes the same arenas.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 1u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(s_ % 100000u) / 100000.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
  int Pick(int n) { return int(Next() * float(n)) % n; }

 private:
  uint32_t s_;
};

// One mesh part of a prop. Parts of the same mesh and colour share the renderer's mesh and
// material, so repeated props draw as instances.
struct Part {
  std::string mesh;
  V3 offset;
  V3 size;
  std::string color;
  V3 rotation{};
  std::string emissive;  // glows in this colour (and ignores the light) when set
};

json PartJson(const Part& p) {
  json r = {{"type", "MeshRenderer"}, {"mesh", p.mesh}, {"size", Vec(p.size)}, {"color", p.color}};
  if (p.offset.x != 0 || p.offset.y != 0 || p.offset.z != 0) r["offset"] = Vec(p.offset);
  if (p.rotation.x != 0 || p.rotation.y != 0 || p.rotation.z != 0) r["rotation"] = Vec(p.rotation);
  if (!p.emissive.empty()) {
    r["emissive"] = p.emissive;
    r["unlit"] = true;
  }
  return r;
}

// The objects of one scene under construction.
class Scene {
 public:
  json objects = json::array();

  // A prop: one object with its parts, under the group `group` (made on first use).
  json& Prop(const std::string& group, const std::string& name, V3 at, std::vector<Part> parts, float yaw = 0,
             const std::string& layer = "") {
    json o = {{"name", name}, {"position", Vec(at)}};
    if (yaw != 0) o["rotation"] = Vec({0, yaw, 0});
    if (!layer.empty()) o["layer"] = layer;
    json comps = json::array();
    for (const Part& p : parts) comps.push_back(PartJson(p));
    o["components"] = comps;
    json& g = Group(group);
    g["children"].push_back(o);
    return g["children"].back();
  }
  json& Group(const std::string& name) {
    for (json& o : objects)
      if (o["name"] == name) return o;
    objects.push_back({{"name", name}, {"children", json::array()}});
    return objects.back();
  }
  int Count(const std::string& group) { return int(Group(group)["children"].size()); }
};

Part Box(V3 offset, V3 size, const std::string& color, V3 rot = {}) { return {"Box", offset, size, color, rot, ""}; }
Part Cyl(V3 offset, V3 size, const std::string& color, V3 rot = {}) {
  return {"Cylinder", offset, size, color, rot, ""};
}
Part Ball(V3 offset, V3 size, const std::string& color) { return {"Sphere", offset, size, color, {}, ""}; }
Part Caps(V3 offset, V3 size, const std::string& color, V3 rot = {}) {
  return {"Capsule", offset, size, color, rot, ""};
}
Part Glow(Part p, const std::string& color) {
  p.color = color;
  p.emissive = color;
  return p;
}

// The animator of a looping prop. Scenery drives nothing but pixels, so it updates every third frame
// (twenty times a second at sixty), its props taking turns: a crowd that cheers at twenty poses a
// second looks the same from the ring, and costs a third.
constexpr int kSceneryFrameInterval = 3;

json SceneryAnimator(const std::string& controller) {
  return {{"type", "Animator"},
          {"controller", controller},
          {"applyRootMotion", false},
          {"frameInterval", kSceneryFrameInterval}};
}

// A prop that moves on a loop (a swaying lantern, a cheering spectator): the parts hang under a
// "Body" child that the clip moves, and the loop starts at a random point (RandomizeAnimatorPlay),
// so a row of them never moves in step.
json& AnimatedProp(Scene& s, const std::string& group, const std::string& name, V3 at, std::vector<Part> parts,
                   const std::string& controller, float yaw = 0) {
  json body = {{"name", "Body"}, {"components", json::array()}};
  for (const Part& p : parts) body["components"].push_back(PartJson(p));
  json o = {{"name", name},
            {"position", Vec(at)},
            {"components", json::array({SceneryAnimator(controller), {{"type", "RandomizeAnimatorPlay"}}})},
            {"children", json::array({body})}};
  if (yaw != 0) o["rotation"] = Vec({0, yaw, 0});
  json& g = s.Group(group);
  g["children"].push_back(o);
  return g["children"].back();
}

// A row of props that move on one loop, each a step out of the others' phase (a row of spectators
// cheering, a strip of lights pulsing): one animator for the row, whose clip moves each member's
// "Body" (Scenery/<loop>Row, written with the other loops), started at a random point.
struct RowMember {
  V3 at;
  std::vector<Part> parts;
  float yaw = 0;
};

void AnimatedRow(Scene& s, const std::string& group, const std::string& name, const std::vector<RowMember>& members,
                 const std::string& controller) {
  json children = json::array();
  for (size_t i = 0; i < members.size(); ++i) {
    json body = {{"name", "Body"}, {"components", json::array()}};
    for (const Part& p : members[i].parts) body["components"].push_back(PartJson(p));
    json m = {{"name", "M" + std::to_string(i)}, {"position", Vec(members[i].at)}, {"children", json::array({body})}};
    if (members[i].yaw != 0) m["rotation"] = Vec({0, members[i].yaw, 0});
    children.push_back(m);
  }
  s.Group(group)["children"].push_back(
      {{"name", name},
       {"components", json::array({SceneryAnimator(controller), {{"type", "RandomizeAnimatorPlay"}}})},
       {"children", children}});
}

// ---------------------------------------------------------------------------------------------
// What every arena has.

struct Lighting {
  std::string skyTop, skyHorizon, skyBottom;
  std::string ambientSky, ambientEquator, ambientGround;
  float ambientIntensity = 1.0f;
  std::string fog;
  float fogStart = 14, fogEnd = 42;
  std::string sun;
  float sunIntensity = 1.0f;
  V3 sunRotation{55, 25, 0};
};

enum class Pattern { Checker, Stripes, Planks, Grid };

struct Floor {
  float width = 14, depth = 11;  // the fighting floor, centred at z 1
  std::string base, alt;         // the pattern's two colours
  Pattern pattern = Pattern::Checker;
  float tile = 1.0f;         // the pattern's period
  std::string edge;          // the rim around the floor
  float edgeHeight = 0.25f;  // how far the rim stands above the floor
  std::string ground;        // the wide ground around it
};

struct Stroll {
  int slot;                // the level's place in the stage (1 and 2 wait in the arena)
  int opponent;            // its template number
  std::vector<V3> points;  // the stroll loop, in the background
  float speed = 1.0f;
};

// The intro's camera move: it follows the player's head, opens close on it from one side and swings
// round to where the fight camera frames the player; the fighters taunt in turn.
struct Intro {
  float yaw = -55, pitch = 18, distance = 2.6;  // where the camera opens
  float midYaw = 28, midPitch = 12;             // while the opponent taunts
  int playerTaunt = 1, opponentTaunt = 2;       // Fighter/Provoke<n>
};

// The colours of the hanging ropes behind the opponent (two alternating) and of their bar.
struct Ropes {
  std::string rope = "#e8e8e8", alt = "#d8342c", frame = "#2b2b33";
};

struct Arena {
  std::string name;
  Intro intro;
  Ropes ropes;
  Lighting light;
  Floor floor;
  std::string music;  // a sound clip, looped on the music mixer
  std::vector<Stroll> waiting;
  std::function<void(Scene&, Rng&)> props;
};

void AddLighting(Scene& s, const Lighting& l) {
  s.objects.push_back(
      {{"name", "Lighting"},
       {"components", json::array({{{"type", "SceneLighting"},
                                    {"ambientSkyColor", l.ambientSky},
                                    {"ambientEquatorColor", l.ambientEquator},
                                    {"ambientGroundColor", l.ambientGround},
                                    {"ambientIntensity", l.ambientIntensity},
                                    {"fog", true},
                                    {"fogMode", 0},
                                    {"fogColor", l.fog},
                                    {"fogStartDistance", l.fogStart},
                                    {"fogEndDistance", l.fogEnd},
                                    {"skyTopColor", l.skyTop},
                                    {"skyHorizonColor", l.skyHorizon},
                                    {"skyBottomColor", l.skyBottom}}})},
       {"children",
        json::array(
            {{{"name", "Sun"},
              {"rotation", Vec(l.sunRotation)},
              {"components", json::array({{{"type", "Light"}, {"color", l.sun}, {"intensity", l.sunIntensity}}})}}})}});
}

// The ground the placement rays find: a wide slab, the patterned floor on it and its rim.
void AddFloor(Scene& s, const Floor& f) {
  const float cz = 1.0f;
  json& ground =
      s.Prop("Environment", "Ground", {0, 0, 0}, {Box({0, -0.12f, 8}, {80, 0.2f, 60}, f.ground)}, 0, "Environment");
  // The slab's colliders leave out the floor's footprint: there the slab lies inside the floor's box,
  // where nothing can reach it, and a fighter on the floor would be tested against both every step.
  // Four boxes around the footprint: left and right of it the full depth, before and behind it between.
  const float gx0 = -40, gx1 = 40, gz0 = 8 - 30, gz1 = 8 + 30;
  const float fx0 = -f.width * 0.5f, fx1 = f.width * 0.5f, fz0 = cz - f.depth * 0.5f, fz1 = cz + f.depth * 0.5f;
  auto groundBox = [&](float x0, float x1, float z0, float z1) {
    ground["components"].push_back({{"type", "BoxCollider"},
                                    {"center", Vec({(x0 + x1) * 0.5f, -0.12f, (z0 + z1) * 0.5f})},
                                    {"size", Vec({x1 - x0, 0.2f, z1 - z0})}});
  };
  groundBox(gx0, fx0, gz0, gz1);
  groundBox(fx1, gx1, gz0, gz1);
  groundBox(fx0, fx1, gz0, fz0);
  groundBox(fx0, fx1, fz1, gz1);
  json& floor = s.Prop("Environment", "Floor", {0, 0, 0}, {Box({0, -0.25f, cz}, {f.width, 0.5f, f.depth}, f.base)}, 0,
                       "Environment");
  floor["components"].push_back(
      {{"type", "BoxCollider"}, {"center", Vec({0, -0.25f, cz})}, {"size", Vec({f.width, 0.5f, f.depth})}});
  // The rim: four bars standing edgeHeight above the floor.
  const float hw = f.width * 0.5f + 0.15f, hd = f.depth * 0.5f + 0.15f, h = f.edgeHeight;
  s.Prop("Environment", "Edge", {0, 0, 0},
         {Box({0, h * 0.5f - 0.25f, cz + hd}, {f.width + 0.6f, h + 0.5f, 0.3f}, f.edge),
          Box({0, h * 0.5f - 0.25f, cz - hd}, {f.width + 0.6f, h + 0.5f, 0.3f}, f.edge),
          Box({-hw, h * 0.5f - 0.25f, cz}, {0.3f, h + 0.5f, f.depth}, f.edge),
          Box({hw, h * 0.5f - 0.25f, cz}, {0.3f, h + 0.5f, f.depth}, f.edge)},
         0, "Environment");
  // The pattern: thin tiles just above the floor, in the alternate colour.
  std::vector<Part> tiles;
  const int nx = int(f.width / f.tile), nz = int(f.depth / f.tile);
  const float x0 = -f.width * 0.5f, z0 = cz - f.depth * 0.5f;
  switch (f.pattern) {
    case Pattern::Checker:
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k)
          if ((i + k) % 2 == 0)
            tiles.push_back(Box({x0 + (float(i) + 0.5f) * f.tile, 0.004f, z0 + (float(k) + 0.5f) * f.tile},
                                {f.tile, 0.01f, f.tile}, f.alt));
      break;
    case Pattern::Stripes:  // across the view, like lanes
      for (int k = 0; k < nz; k += 2)
        tiles.push_back(Box({0, 0.004f, z0 + (float(k) + 0.5f) * f.tile}, {f.width, 0.01f, f.tile * 0.2f}, f.alt));
      break;
    case Pattern::Planks:  // long boards along the fight, seams between them
      for (int k = 0; k <= nz; ++k)
        tiles.push_back(Box({0, 0.004f, z0 + float(k) * f.tile}, {f.width, 0.01f, 0.04f}, f.alt));
      for (int k = 0; k < nz; ++k)
        for (int i = 1; i < 4; ++i) {
          const float x = x0 + f.width * (float(i) / 4.0f) + ((k % 2) ? f.tile : -f.tile);
          tiles.push_back(Box({x, 0.004f, z0 + (float(k) + 0.5f) * f.tile}, {0.04f, 0.01f, f.tile}, f.alt));
        }
      break;
    case Pattern::Grid:  // panel seams both ways
      for (int i = 0; i <= nx; ++i)
        tiles.push_back(Box({x0 + float(i) * f.tile, 0.004f, cz}, {0.06f, 0.01f, f.depth}, f.alt));
      for (int k = 0; k <= nz; ++k)
        tiles.push_back(Box({0, 0.004f, z0 + float(k) * f.tile}, {f.width, 0.01f, 0.06f}, f.alt));
      break;
  }
  s.Prop("Environment", "FloorPattern", {0, 0, 0}, tiles, 0, "Environment");
}

// The loop the fighters move along: a straight 8 m through the middle and a rounded return behind.
void AddPath(Scene& s) {
  const float h = 1.1046f, t = 8.0f / 3.0f;
  auto pt = [](V3 p, V3 in, V3 out) { return json{{"position", Vec(p)}, {"in", Vec(in)}, {"out", Vec(out)}}; };
  s.objects.push_back(
      {{"name", "Path"},
       {"tag", "Path"},
       {"components",
        json::array(
            {{{"type", "BezierPath"},
              {"points",
               json::array({pt({-4, 0, 0}, {-h, 0, 0}, {t, 0, 0}), pt({4, 0, 0}, {-t, 0, 0}, {h, 0, 0}),
                            pt({6, 0, 2}, {0, 0, -h}, {0, 0, h}), pt({4, 0, 4}, {h, 0, 0}, {-t, 0, 0}),
                            pt({-4, 0, 4}, {t, 0, 0}, {-h, 0, 0}), pt({-6, 0, 2}, {0, 0, h}, {0, 0, -h})})}}})}});
}

// The round loop, the cameras and the music.
void AddRoundAndCameras(Scene& s, const Arena& a) {
  s.objects.push_back(
      {{"name", "GameLoop"},
       {"components", json::array({{{"type", "TimeController"}, {"soundEffectMixerGroup", "Audio/SoundEffects"}},
                                   {{"type", "TouchController"}},
                                   {{"type", "MultiTouchHandler"}},
                                   {{"type", "ComboPredictor"}},
                                   {{"type", "GameLoop"}, {"playerCam", "FightCam"}, {"deadCam", "DeadCam"}}})}});
  s.objects.push_back(
      {{"name", "Main Camera"},
       {"tag", "MainCamera"},
       {"position", Vec({0.6f, 1.6f, -4.0f})},
       {"rotation", Vec({8, 0, 0})},
       {"components",
        json::array({{{"type", "Camera"}, {"fieldOfView", 50}, {"farClipPlane", 90}, {"clearFlags", 0}},
                     {{"type", "CameraBrain"}, {"blendSeconds", 0.7}, {"blendEase", 4}, {"ignoreTimeScale", true}}})},
       // At a win the winner is drawn once more, without fog (its colours true whatever the arena's
       // fog), against the scene's depth.
       {"children", json::array({{{"name", "WinnerCam"},
                                  {"components", json::array({{{"type", "Camera"},
                                                               {"enabled", false},
                                                               {"fieldOfView", 50},
                                                               {"farClipPlane", 90},
                                                               {"clearFlags", 3},
                                                               {"depth", 1},
                                                               {"cullingMask", json::array({"Player"})}},
                                                              {{"type", "CameraFogDisabler"}}})}}})}});
  // The fighters live in the start-up scene, so the group is filled when they are set.
  s.objects.push_back(
      {{"name", "FightTarget"},
       {"components",
        json::array({{{"type", "CameraTargetGroup"},
                      {"members", json::array({{{"weight", 1}, {"radius", 0.8}}, {{"weight", 1}, {"radius", 0.8}}})}},
                     {{"type", "TargetGroupSetter"}}})}});
  // The fight camera follows the player; each opponent's fighter data frames it (how far across the
  // screen the player stands, how far back the camera is, its yaw), so bigger opponents are seen
  // from further away.
  s.objects.push_back(
      {{"name", "FightCam"},
       {"rotation", Vec({9, 0, 0})},
       {"components", json::array({{{"type", "Animator"}, {"controller", "CameraShake"}},
                                   {{"type", "CameraRig"},
                                    {"priority", 10},
                                    {"cameraDistance", 5.4},
                                    {"screenX", 0.3},
                                    {"screenY", 0.7},
                                    {"damping", 0.25}},
                                   {{"type", "VirtualCameraTargetSetter"}, {"targetType", 0}, {"setParams", true}}})}});
  s.objects.push_back({{"name", "DeadCam"},
                       {"rotation", Vec({15, 155, 0})},
                       {"components", json::array({{{"type", "Animator"}, {"controller", "CameraShake"}},
                                                   {{"type", "CameraRig"},
                                                    {"priority", 0},
                                                    {"cameraDistance", 5.0},
                                                    {"screenX", 0.45},
                                                    {"screenY", 0.78},
                                                    {"damping", 0.2}}})}});
  // The finishing blow's close-up: a low rig beside the fighters, with its slam.
  s.objects.push_back({{"name", "FinishCam"},
                       {"rotation", Vec({4, 35, 0})},
                       {"components", json::array({{{"type", "Animator"}, {"controller", "CameraShake"}},
                                                   {{"type", "CameraRig"},
                                                    {"priority", 0},
                                                    {"follow", "FightTarget"},
                                                    {"cameraDistance", 2.0},
                                                    {"screenX", 0.5},
                                                    {"screenY", 0.55},
                                                    {"groupFramingSize", 0.95},
                                                    {"maximumDistance", 7},
                                                    {"damping", 0.1}},
                                                   {{"type", "AudioSource"},
                                                    {"clip", "sounds/finisher_slam.wav"},
                                                    {"output", "Audio/SoundEffects"},
                                                    {"volume", 1.0}},
                                                   {{"type", "FinisherMoment"}}})}});
  // The player's shadow follows the player's head, so it stays under the body as it leans in.
  s.objects.push_back({{"name", "PlayerShadow"},
                       {"components", json::array({{{"type", "BlobShadow"},
                                                    {"radius", Vec2(0.44f, 0.44f)},
                                                    {"opacity", 0.45},
                                                    {"restHeight", 1.55},
                                                    {"fadeHeight", 2.5}},
                                                   {{"type", "FastShadowTargetSetter"}}})}});
  if (!a.music.empty())
    s.objects.push_back({{"name", "Music"},
                         {"components", json::array({{{"type", "AudioSource"},
                                                      {"clip", a.music},
                                                      {"output", "Audio/Music"},
                                                      {"volume", 0.45},
                                                      {"loop", true},
                                                      {"playOnEnable", true}}})}});
}

// The stage's waiting opponents: each strolls its loop of way points until its level comes.
void AddWaiting(Scene& s, const Arena& a) {
  json waypoints = {{"name", "WayPoints"}, {"children", json::array()}};
  json figures = json::array();
  for (const Stroll& w : a.waiting) {
    const std::string name = "Waiting" + std::to_string(w.slot);
    json refs = json::array();
    for (size_t i = 0; i < w.points.size(); ++i) {
      const std::string pname = name + "_" + std::to_string(i);
      waypoints["children"].push_back({{"name", pname}, {"position", Vec(w.points[i])}});
      refs.push_back("WayPoints/" + pname);
    }
    figures.push_back(
        {{"template", "OpponentPrefab/o" + std::to_string(w.opponent)},
         {"name", name},
         {"position", Vec(w.points.front())},
         {"rotation", Vec({0, 180, 0})},
         {"overrides", {{"", {{"FighterController", {{"enabled", false}}}, {"FighterData", {{"enabled", false}}}}}}},
         {"components", json::array({{{"type", "OpponentPlacer"},
                                      {"overrideIndex", w.slot},
                                      {"wayPoints", refs},
                                      {"pathMoveSpeed", w.speed},
                                      {"pathType", 1}}})}});
  }
  s.objects.push_back(waypoints);
  for (json& f : figures) s.objects.push_back(f);
}

// The intro: the director with its timeline, the camera it moves and the two actors that wear the
// fighters' bodies, all under one object that the end of the intro switches off.
void AddIntro(Scene& s, const Arena& a) {
  const std::string timeline = "Intro/" + a.name;
  json camera = {
      {"name", "IntroCam"},
      {"rotation", Vec({a.intro.pitch, a.intro.yaw, 0})},
      {"components", json::array({{{"type", "CameraRig"},
                                   {"priority", 40},
                                   {"cameraDistance", a.intro.distance},
                                   {"screenX", 0.5},
                                   {"screenY", 0.45}},
                                  {{"type", "VirtualCameraTargetSetter"}, {"targetType", 3}, {"setParams", false}}})}};
  auto actor = [](const char* name, const char* side) {
    return json{{"name", name},
                {"components", json::array({{{"type", "Animator"}, {"applyRootMotion", false}},
                                            {{"type", "IntroAnimController"}, {side, true}}})}};
  };
  s.objects.push_back(
      {{"name", "Intro"},
       {"components",
        json::array({{{"type", "TimelinePlayer"},
                      {"timeline", timeline},
                      {"bindings", json::array({{{"track", "Camera"}, {"object", "Intro/IntroCam"}},
                                                {{"track", "Player"}, {"object", "Intro/IntroPlayer"}},
                                                {{"track", "Opponent"}, {"object", "Intro/IntroOpponent"}}})}},
                     {{"type", "IntroAnimController"}, {"isDirector", true}, {"customTimeScale", 0.9}}})},
       {"children", json::array({camera, actor("IntroPlayer", "isPlayer"), actor("IntroOpponent", "isOpponent")})}});
}

// The intro's timeline and its camera clip (content/animation/timelines/Intro/<arena>.json,
// content/animation/clips/Intro/<arena>Camera.json).
constexpr float kIntroLength = 4.8f;

json IntroCameraClip(const Arena& a) {
  const Intro& i = a.intro;
  auto key = [](float t, json v) { return json::array({t, v}); };
  json rotation =
      json::array({key(0, Vec({i.pitch, i.yaw, 0})), key(1.9f, Vec({i.midPitch, i.midYaw, 0})),
                   key(3.6f, Vec({i.midPitch - 1, i.midYaw * 0.6f, 0})), key(kIntroLength, Vec({9, 0, 0}))});
  auto prop = [&](const char* name, std::vector<std::pair<float, float>> keys) {
    json k = json::array();
    for (auto& [t, v] : keys) k.push_back(json::array({t, v}));
    return json{{"path", ""}, {"property", std::string("CameraRig.") + name}, {"keys", k}};
  };
  return {{"length", kIntroLength},
          {"interpolation", "smooth"},
          {"tracks", json::array({{{"path", ""}, {"rotation", rotation}}})},
          {"properties",
           json::array({prop("cameraDistance", {{0, i.distance}, {1.9f, 3.6f}, {3.6f, 4.2f}, {kIntroLength, 5.4f}}),
                        prop("screenX", {{0, 0.5f}, {1.9f, 0.34f}, {kIntroLength, 0.3f}}),
                        prop("screenY", {{0, 0.45f}, {1.9f, 0.42f}, {kIntroLength, 0.38f}})})}};
}

json IntroTimeline(const Arena& a) {
  auto clip = [](const std::string& name, float start, float duration) {
    return json{{"clip", name}, {"start", start}, {"duration", duration}};
  };
  const std::string playerTaunt = "Fighter/Provoke" + std::to_string(a.intro.playerTaunt);
  const std::string opponentTaunt = "Fighter/Provoke" + std::to_string(a.intro.opponentTaunt);
  auto call = [](float t, const char* op, int argument = 0) {
    json c = {{"time", t}, {"operation", op}};
    if (argument) c["argument"] = argument;
    return c;
  };
  return {{"length", kIntroLength},
          {"tracks",
           json::array({{{"name", "Camera"},
                         {"type", "animation"},
                         {"clips", json::array({clip("Intro/" + a.name + "Camera", 0, kIntroLength)})}},
                        {{"name", "Player"},
                         {"type", "animation"},
                         {"clips", json::array({clip("Fighter/IdleFight", 0, 0.3f), clip(playerTaunt, 0.3f, 1.4f),
                                                clip("Fighter/IdleFight", 1.75f, kIntroLength - 1.75f)})}},
                        {{"name", "Opponent"},
                         {"type", "animation"},
                         {"clips", json::array({clip("Fighter/IdleFight", 0, 1.9f), clip(opponentTaunt, 1.9f, 1.4f),
                                                clip("Fighter/IdleFight", 3.35f, kIntroLength - 3.35f)})}},
                        // The opponent's taunt in slow motion; the intro ends by itself if no touch came first.
                        {{"name", "Director"},
                         {"type", "calls"},
                         {"calls", json::array({call(2.0f, "SetTimescale", 55), call(2.9f, "NormalizeTimescale"),
                                                call(kIntroLength, "TimeLineEnded")})}}})}};
}

// Hanging ropes behind the opponent's stand, where a long combo or a knock-out throws it back: a
// row of rope pieces across the fight's line, each hanging from a ball joint at its top, kinematic
// (still) until a fighter's body runs into it (RopeTrigger); the bar they hang from is held by two
// cables from high above.
void AddRopes(Scene& s, const Arena& a) {
  const float x = 3.05f, top = 2.35f, length = 1.75f, half = 0.75f;
  json pieces = json::array();
  for (int i = 0; i < 7; ++i) {
    const float z = -half + 2.0f * half * float(i) / 6.0f;
    pieces.push_back(
        {{"name", "Rope" + std::to_string(i)},
         {"position", Vec({0, top, z})},
         {"components",
          json::array(
              {PartJson(Caps({0, -length * 0.5f, 0}, {0.07f, length, 0.07f}, i % 2 ? a.ropes.alt : a.ropes.rope)),
               {{"type", "Rigidbody"}, {"mass", 1.5}, {"isKinematic", true}, {"drag", 0.4}, {"angularDrag", 1.2}},
               {{"type", "CapsuleCollider"},
                {"center", Vec({0, -length * 0.5f, 0})},
                {"radius", 0.06},
                {"height", length}},
               {{"type", "CharacterJoint"},
                {"axis", Vec({0, -1, 0})},
                {"swingAxis", Vec({0, 0, 1})},
                {"swing1Limit", 75},
                {"swing2Limit", 75}},
               {{"type", "RopeTrigger"}}})}});
  }
  pieces.push_back({{"name", "Bar"},
                    {"components",
                     json::array({PartJson(Box({0, top + 0.05f, 0}, {0.12f, 0.12f, 2 * half + 0.3f}, a.ropes.frame)),
                                  PartJson(Cyl({0, top + 3.0f, -half - 0.1f}, {0.04f, 6.0f, 0.04f}, a.ropes.frame)),
                                  PartJson(Cyl({0, top + 3.0f, half + 0.1f}, {0.04f, 6.0f, 0.04f}, a.ropes.frame))})}});
  s.objects.push_back({{"name", "Ropes"}, {"position", Vec({x, 0, 0})}, {"children", pieces}});
}

json BuildArena(const Arena& a, uint32_t seed) {
  Scene s;
  Rng rng(seed);
  AddLighting(s, a.light);
  AddFloor(s, a.floor);
  if (a.props) a.props(s, rng);
  AddPath(s);
  AddRoundAndCameras(s, a);
  AddWaiting(s, a);
  AddRopes(s, a);
  AddIntro(s, a);
  return {{"objects", s.objects}};
}

// ---------------------------------------------------------------------------------------------
// Shared prop makers.

// A row of spectators: capsule bodies with heads, in the given colours.
// A row of spectators cheering: capsule bodies with heads, in the given colours (sixteen to a row,
// the row's loop keys sixteen).
void Crowd(Scene& s, const std::string& group, Rng& rng, int count, float x0, float x1, float z, float y,
           const std::vector<std::string>& shirts, const std::string& skin, float yaw = 180) {
  std::vector<RowMember> row;
  for (int i = 0; i < count; ++i) {
    const float x = x0 + (x1 - x0) * (float(i) + rng.Range(0.2f, 0.8f)) / float(count);
    const float h = rng.Range(0.9f, 1.1f);
    row.push_back({{x, y, z + rng.Range(-0.2f, 0.2f)},
                   {Caps({0, 0.55f * h, 0}, {0.5f, 1.1f * h, 0.4f}, shirts[size_t(rng.Pick(int(shirts.size())))]),
                    Ball({0, 1.22f * h, 0}, {0.34f, 0.36f, 0.34f}, skin)},
                   yaw});
  }
  AnimatedRow(s, group, "Row" + std::to_string(s.Count(group)), row, "Scenery/CheerRow");
}

// A far silhouette band: boxes of varying height along the horizon.
void Skyline(Scene& s, Rng& rng, int count, float z, float hMin, float hMax, const std::string& color,
             float width = 60) {
  for (int i = 0; i < count; ++i) {
    const float x = -width * 0.5f + width * (float(i) + 0.5f) / float(count);
    const float h = rng.Range(hMin, hMax);
    const float w = width / float(count) * rng.Range(0.7f, 1.0f);
    s.Prop("Backdrop", "Far" + std::to_string(s.Count("Backdrop")), {x, 0, z + rng.Range(-2, 2)},
           {Box({0, h * 0.5f - 0.5f, 0}, {w, h, 2}, color)});
  }
}

// Opponents of stage `stage` (0-based): slot k fights with template 4 * stage + k + 1.
int OpponentOf(int stage, int slot) { return 4 * stage + slot + 1; }

std::vector<Stroll> StageWaiting(int stage, float z, float speed = 1.0f) {
  return {{1, OpponentOf(stage, 1), {{-4.5f, 0, z}, {-1.5f, 0, z + 1.2f}, {-3.0f, 0, z + 2.2f}}, speed},
          {2, OpponentOf(stage, 2), {{3.0f, 0, z + 0.6f}, {5.0f, 0, z + 1.8f}, {1.8f, 0, z + 2.0f}}, speed * 0.9f}};
}

// ---------------------------------------------------------------------------------------------
// The seven arenas.

Arena Ring() {
  Arena a;
  a.name = "Ring";
  a.intro = {-55, 18, 2.6f, 28, 12, 1, 2};
  a.ropes = {"#e8e8e8", "#d8342c", "#2b2b33"};
  a.light = {"#120c22", "#3a2a52", "#1a1424", "#8c90b8", "#6a5a78", "#3a2c30",
             1.0f,      "#2a2038", 14,        42,        "#fff2dc", 1.05f};
  a.floor = {14, 11, "#3f5aa6", "#4764b3", Pattern::Checker, 1.4f, "#1d2b5c", 0.3f, "#2a2233"};
  a.music = "music/ring.wav";
  a.waiting = StageWaiting(0, 8.0f);
  a.props = [](Scene& s, Rng& rng) {
    // The canvas logo: red and blue rings in the middle.
    s.Prop("Ring", "Logo", {0, 0, 1.6f},
           {Cyl({0, 0.009f, 0}, {3.2f, 0.01f, 3.2f}, "#c83a3a"), Cyl({0, 0.011f, 0}, {2.6f, 0.012f, 2.6f}, "#4764b3"),
            Cyl({0, 0.013f, 0}, {1.2f, 0.012f, 1.2f}, "#f2f2f2")});
    // Corner posts with their red and blue pads, and the ropes on three sides.
    const float px = 7.0f, pz0 = -4.5f, pz1 = 6.5f;
    const char* pads[] = {"#d8342c", "#e8e8e8", "#2f5bd0", "#e8e8e8"};
    const V3 posts[] = {{-px, 0, pz0}, {-px, 0, pz1}, {px, 0, pz0}, {px, 0, pz1}};
    for (int i = 0; i < 4; ++i)
      s.Prop("Ring", "Post" + std::to_string(i), posts[i],
             {Cyl({0, 0.8f, 0}, {0.22f, 1.6f, 0.22f}, "#b8b8c0"), Box({0, 0.75f, 0}, {0.32f, 1.3f, 0.32f}, pads[i])});
    for (int r = 0; r < 3; ++r) {
      const float y = 0.55f + 0.4f * float(r);
      const std::string c = r == 1 ? "#d8342c" : "#e8e8e8";
      s.Prop("Ring", "RopeBack" + std::to_string(r), {0, y, pz1}, {Caps({}, {0.05f, 14.0f, 0.05f}, c, {0, 0, 90})});
      s.Prop("Ring", "RopeL" + std::to_string(r), {-px, y, 1}, {Caps({}, {0.05f, 11.0f, 0.05f}, c, {90, 0, 0})});
      s.Prop("Ring", "RopeR" + std::to_string(r), {px, y, 1}, {Caps({}, {0.05f, 11.0f, 0.05f}, c, {90, 0, 0})});
    }
    // The stands and three rows of crowd behind, rising away from the ring.
    s.Prop("Stands", "StandBack", {0, 0, 0}, {Box({0, -0.2f, 14}, {34, 1.4f, 9}, "#1c1726")});
    const std::vector<std::string> shirts = {"#5a4a8a", "#8a3a4a", "#3a5a8a", "#6a6a7a", "#8a6a3a"};
    for (int row = 0; row < 3; ++row)
      Crowd(s, "Crowd", rng, 16, -12, 12, 10.5f + 1.6f * float(row), 0.5f + 0.45f * float(row), shirts, "#c8a080");
    // The lighting truss with its lamps.
    s.Prop("Truss", "Truss", {0, 7.6f, 1}, {Box({}, {12, 0.18f, 0.18f}, "#2b2b33")});
    for (int i = 0; i < 4; ++i)
      s.Prop(
          "Truss", "Lamp" + std::to_string(i), {-5.0f + 3.33f * float(i), 7.5f, 1},
          {Cyl({}, {0.5f, 0.35f, 0.5f}, "#2b2b33"), Glow(Cyl({0, -0.18f, 0}, {0.42f, 0.02f, 0.42f}, ""), "#fff6d8")});
  };
  return a;
}

Arena Space() {
  Arena a;
  a.name = "Space";
  a.intro = {50, 10, 2.4f, -24, 8, 3, 4};
  a.ropes = {"#46e0ff", "#ff5ad8", "#3a4258"};
  a.light = {"#02030c", "#0b1640", "#05081a", "#5a70c0", "#2a3a78", "#101830",   1.0f,
             "#070b22", 16,        60,        "#cfe0ff", 0.95f,     {60, -30, 0}};
  a.floor = {14, 11, "#2a3146", "#46e0ff", Pattern::Grid, 1.5f, "#141a2a", 0.2f, "#0c1020"};
  a.music = "music/space.wav";
  a.waiting = StageWaiting(1, 8.0f, 0.8f);
  a.props = [](Scene& s, Rng& rng) {
    // Glowing floor strips along the path and lights on the rim.
    s.Prop("Deck", "Strip", {0, 0, 0},
           {Glow(Box({0, 0.012f, -1.2f}, {12, 0.01f, 0.1f}, ""), "#3fd8ff"),
            Glow(Box({0, 0.012f, 5.6f}, {12, 0.01f, 0.1f}, ""), "#3fd8ff")});
    std::vector<RowMember> lights;
    for (int i = 0; i < 9; ++i)
      lights.push_back({{-6.0f + 1.5f * float(i), 0.3f, 6.65f},
                        {Glow(Ball({}, {0.16f, 0.16f, 0.16f}, ""), i % 2 ? "#ff5ad8" : "#3fd8ff")}});
    AnimatedRow(s, "Deck", "RimLights", lights, "Scenery/PulseRow");
    // Consoles with glowing panels, and a railing, between the deck and the window.
    for (int i = 0; i < 5; ++i) {
      const float x = -8.0f + 4.0f * float(i);
      s.Prop("Consoles", "Console" + std::to_string(i), {x, 0, 8.5f},
             {Box({0, 0.5f, 0}, {2.4f, 1.0f, 0.9f}, "#3a4258"),
              Box({0, 1.1f, 0.2f}, {2.2f, 0.5f, 0.3f}, "#2a3146", {-30, 0, 0}),
              Glow(Box({0, 1.12f, 0.05f}, {1.8f, 0.34f, 0.05f}, "", {-30, 0, 0}), i % 2 ? "#5affb0" : "#46a8ff")});
    }
    // The window frame: a long wall with tall openings onto the stars.
    for (int i = 0; i < 8; ++i) {
      const float x = -14.0f + 4.0f * float(i);
      s.Prop("Window", "Pillar" + std::to_string(i), {x, 0, 12}, {Box({0, 4, 0}, {0.6f, 8, 0.6f}, "#2a3146")});
    }
    s.Prop("Window", "Sill", {0, 0, 12},
           {Box({0, 0.4f, 0}, {32, 0.8f, 0.8f}, "#2a3146"), Box({0, 8.2f, 0}, {32, 0.6f, 0.8f}, "#2a3146"),
            Glow(Box({0, 0.85f, -0.2f}, {32, 0.06f, 0.06f}, ""), "#3fd8ff")});
    // The planet with its ring, and the stars.
    s.Prop("Sky", "Planet", {9, 9, 45},
           {Ball({}, {16, 16, 16}, "#d0743c"), Cyl({}, {26, 0.2f, 26}, "#e8c090", {12, 0, -18})});
    s.Prop("Sky", "Moon", {-10, 13, 40}, {Ball({}, {3, 3, 3}, "#b8c0d8")});
    std::vector<Part> stars;
    for (int i = 0; i < 90; ++i) {
      const float r = rng.Range(0.08f, 0.2f);
      stars.push_back(Glow(Ball({rng.Range(-30, 30), rng.Range(2, 22), rng.Range(30, 50)}, {r, r, r}, ""),
                           rng.Next() > 0.8f ? "#ffd8a0" : "#e8f0ff"));
    }
    s.Prop("Sky", "Stars", {0, 0, 0}, stars);
    // Crates clamped to the deck at the sides.
    for (int i = 0; i < 2; ++i)
      s.Prop(
          "Deck", "Crate" + std::to_string(i), {i ? 7.6f : -7.6f, 0, 3.5f},
          {Box({0, 0.5f, 0}, {1, 1, 1}, "#5a6278"), Glow(Box({0, 0.5f, -0.51f}, {0.6f, 0.1f, 0.02f}, ""), "#ffb030")});
  };
  return a;
}

Arena Delivery() {
  Arena a;
  a.name = "Delivery";
  a.intro = {-40, 24, 3.0f, 20, 14, 5, 1};
  a.ropes = {"#d8d8d0", "#f0c020", "#3a6ab0"};
  a.light = {"#6a5640", "#a88a64", "#4a3c2c", "#c8b090", "#907858", "#5a4830",  0.9f,
             "#8a7458", 14,        40,        "#fff0d0", 1.0f,      {50, 40, 0}};
  a.floor = {14, 11, "#9a9284", "#e8c020", Pattern::Stripes, 1.1f, "#5a544a", 0.1f, "#6a6458"};
  a.music = "music/delivery.wav";
  a.waiting = StageWaiting(2, 8.2f);
  a.props = [](Scene& s, Rng& rng) {
    const char* cardboard[] = {"#b8864e", "#a87842", "#c8965a", "#9a6c3c"};
    // Stacks of parcels with their tape, near the sides and along the back.
    auto stack = [&](V3 at, int n) {
      std::vector<Part> parts;
      float y = 0;
      for (int i = 0; i < n; ++i) {
        const float w = rng.Range(0.7f, 1.1f), h = rng.Range(0.5f, 0.8f);
        const std::string c = cardboard[rng.Pick(4)];
        const float dx = rng.Range(-0.1f, 0.1f);
        parts.push_back(Box({dx, y + h * 0.5f, 0}, {w, h, w * 0.9f}, c, {0, rng.Range(-12, 12), 0}));
        parts.push_back(Box({dx, y + h * 0.5f, 0}, {0.14f, h + 0.01f, w * 0.9f + 0.01f}, "#d8c890"));
        y += h;
      }
      s.Prop("Parcels", "Stack" + std::to_string(s.Count("Parcels")), at, parts, rng.Range(-20, 20));
    };
    for (int i = 0; i < 7; ++i) stack({-9.0f + 3.0f * float(i), 0, 10.5f + rng.Range(0, 1)}, 2 + rng.Pick(3));
    stack({-7.6f, 0, 2.5f}, 3);
    stack({7.7f, 0, 0.5f}, 2);
    stack({7.5f, 0, 4.0f}, 4);
    // The conveyor across the back: a belt on legs with rollers, parcels riding on it.
    std::vector<Part> belt = {Box({0, 1.0f, 0}, {16, 0.12f, 1.2f}, "#2a2a2e"),
                              Box({0, 0.88f, 0}, {16.2f, 0.14f, 1.4f}, "#e8c020")};
    for (int i = 0; i < 6; ++i)
      belt.push_back(Box({-7.5f + 3.0f * float(i), 0.45f, 0}, {0.15f, 0.9f, 1.2f}, "#5a5a60"));
    s.Prop("Conveyor", "Belt", {0, 0, 8.0f}, belt);
    for (int i = 0; i < 5; ++i)
      s.Prop("Conveyor", "Parcel" + std::to_string(i), {-6.0f + 3.0f * float(i), 1.06f, 8.0f},
             {Box({0, 0.3f, 0}, {0.7f, 0.6f, 0.6f}, cardboard[i % 4]),
              Box({0, 0.3f, 0}, {0.12f, 0.61f, 0.61f}, "#d8c890")});
    // Tall shelving racks far back and the roof beams.
    for (int i = 0; i < 6; ++i) {
      std::vector<Part> rack;
      for (int l = 0; l < 4; ++l) rack.push_back(Box({0, 0.2f + 1.6f * float(l), 0}, {4.6f, 0.12f, 1.4f}, "#3a6ab0"));
      rack.push_back(Box({-2.25f, 3.0f, 0}, {0.12f, 6.2f, 1.4f}, "#e86a20"));
      rack.push_back(Box({2.25f, 3.0f, 0}, {0.12f, 6.2f, 1.4f}, "#e86a20"));
      for (int l = 0; l < 3; ++l)
        for (int b = 0; b < 3; ++b)
          rack.push_back(Box({-1.4f + 1.4f * float(b), 0.75f + 1.6f * float(l), 0}, {1.0f, 0.9f, 1.0f},
                             cardboard[(b + l + i) % 4]));
      s.Prop("Racks", "Rack" + std::to_string(i), {-12.5f + 5.0f * float(i), 0, 16}, rack);
    }
    for (int i = 0; i < 4; ++i)
      s.Prop("Roof", "Beam" + std::to_string(i), {0, 8.5f, 2.0f + 5.0f * float(i)},
             {Box({}, {40, 0.4f, 0.3f}, "#4a4038")});
    s.Prop("Roof", "Wall", {0, 0, 20},
           {Box({0, 5, 0}, {50, 12, 0.4f}, "#7a6a58"), Box({0, 3, -0.25f}, {8, 6, 0.1f}, "#9a9aa0")});
  };
  return a;
}

Arena Japan() {
  Arena a;
  a.name = "Japan";
  a.intro = {60, 14, 2.8f, -30, 10, 2, 3};
  a.ropes = {"#f4f0e2", "#d83a2a", "#3a2418"};
  a.light = {"#f0a8c0", "#ffd8c8", "#c89090", "#ffe0e8", "#e0b0b8", "#806060",   1.05f,
             "#f4c8cc", 16,        50,        "#fff4e8", 1.0f,      {45, -35, 0}};
  a.floor = {14, 11, "#b88a5a", "#8a6038", Pattern::Planks, 1.0f, "#5a3a24", 0.35f, "#8aa070"};
  a.music = "music/japan.wav";
  a.waiting = StageWaiting(3, 8.0f, 0.7f);
  a.props = [](Scene& s, Rng& rng) {
    // Paper walls: white panels in dark wooden frames, the dojo's back.
    for (int i = 0; i < 7; ++i) {
      std::vector<Part> wall = {Box({0, 1.4f, 0}, {2.9f, 2.8f, 0.06f}, "#f6f0e2")};
      for (int k = 0; k < 4; ++k)
        wall.push_back(Box({-1.45f + 0.966f * float(k), 1.4f, -0.05f}, {0.08f, 2.8f, 0.08f}, "#3a2418"));
      for (int k = 0; k < 4; ++k)
        wall.push_back(Box({0, 0.05f + 0.9f * float(k), -0.05f}, {2.9f, 0.08f, 0.08f}, "#3a2418"));
      s.Prop("Dojo", "Wall" + std::to_string(i), {-9.0f + 3.0f * float(i), 0, 11.5f}, wall);
    }
    s.Prop("Dojo", "Roof", {0, 3.2f, 11.0f},
           {Box({}, {22, 0.3f, 2.2f}, "#3a2a2a", {-12, 0, 0}), Box({0, 0.3f, 0.4f}, {22.5f, 0.15f, 0.4f}, "#6a2a22")});
    // Blossom trees: crooked trunks with clouds of pink.
    auto tree = [&](V3 at, float size) {
      std::vector<Part> t = {
          Cyl({0, 1.2f * size, 0}, {0.3f * size, 2.4f * size, 0.3f * size}, "#5a3a2a", {0, 0, 8}),
          Cyl({0.5f * size, 2.3f * size, 0}, {0.18f * size, 1.2f * size, 0.18f * size}, "#5a3a2a", {0, 0, -40})};
      for (int k = 0; k < 6; ++k) {
        const float r = rng.Range(0.9f, 1.4f) * size;
        t.push_back(Ball({rng.Range(-1.0f, 1.2f) * size, rng.Range(2.6f, 3.4f) * size, rng.Range(-0.6f, 0.6f) * size},
                         {r, r * 0.8f, r}, k % 2 ? "#f4a8c8" : "#ffc8dc"));
      }
      AnimatedProp(s, "Garden", "Tree" + std::to_string(s.Count("Garden")), at, t, "Scenery/Sway");
    };
    tree({-7.8f, 0, 8.5f}, 1.0f);
    tree({8.5f, 0, 9.0f}, 1.15f);
    tree({-13, 0, 14}, 1.3f);
    tree({13, 0, 15}, 1.2f);
    // Stone lanterns and paper lanterns on posts.
    for (int i = 0; i < 2; ++i)
      s.Prop("Garden", "StoneLantern" + std::to_string(i), {i ? 8.0f : -8.0f, 0, 4.0f},
             {Box({0, 0.4f, 0}, {0.5f, 0.8f, 0.5f}, "#8a8a84"), Box({0, 0.95f, 0}, {0.55f, 0.35f, 0.55f}, "#9a9a94"),
              Glow(Box({0, 0.95f, 0}, {0.3f, 0.2f, 0.56f}, ""), "#ffb060"),
              Box({0, 1.25f, 0}, {0.9f, 0.15f, 0.9f}, "#7a7a74")});
    for (int i = 0; i < 5; ++i)
      s.Prop("Garden", "Lantern" + std::to_string(i), {-6.0f + 3.0f * float(i), 0, 10.2f},
             {Cyl({0, 1.2f, 0}, {0.08f, 2.4f, 0.08f}, "#3a2418"),
              Glow(Cyl({0, 2.55f, 0}, {0.45f, 0.55f, 0.45f}, ""), "#ff5a3a"),
              Cyl({0, 2.86f, 0}, {0.3f, 0.06f, 0.3f}, "#1a1a1a")});
    // The torii gate far behind, and the hills.
    s.Prop("Far", "Torii", {0, 0, 26},
           {Cyl({-3, 3, 0}, {0.5f, 6, 0.5f}, "#d83a2a"), Cyl({3, 3, 0}, {0.5f, 6, 0.5f}, "#d83a2a"),
            Box({0, 6.1f, 0}, {8.6f, 0.5f, 0.6f}, "#d83a2a"), Box({0, 6.5f, 0}, {9.4f, 0.3f, 0.7f}, "#2a1a1a"),
            Box({0, 5.0f, 0}, {7, 0.3f, 0.4f}, "#d83a2a")});
    for (int i = 0; i < 5; ++i)
      s.Prop("Far", "Hill" + std::to_string(i), {-24.0f + 12.0f * float(i), -2, 40},
             {Ball({}, {18, 10, 10}, i % 2 ? "#9ab088" : "#88a078")});
  };
  return a;
}

Arena Castle() {
  Arena a;
  a.name = "Castle";
  a.intro = {-65, 22, 3.0f, 32, 14, 4, 5};
  a.ropes = {"#c8b898", "#b02a2a", "#4a3020"};
  a.light = {"#5a6a80", "#a8b0b8", "#606870", "#b8c0d0", "#8890a0", "#505458",  1.0f,
             "#9098a4", 14,        45,        "#f0f0ff", 0.95f,     {50, 30, 0}};
  a.floor = {14, 11, "#8a8a88", "#6e6e6e", Pattern::Checker, 1.0f, "#4a4a4c", 0.4f, "#6a6a62"};
  a.music = "music/castle.wav";
  a.waiting = StageWaiting(4, 8.0f);
  a.props = [](Scene& s, Rng& rng) {
    // The curtain wall with its battlements behind the courtyard.
    std::vector<Part> wall = {Box({0, 3, 0}, {36, 6, 1.6f}, "#7a7a78"),
                              Box({0, 6.2f, -0.4f}, {36, 0.4f, 0.8f}, "#6a6a68")};
    for (int i = 0; i < 18; ++i)
      wall.push_back(Box({-17.0f + 2.0f * float(i), 6.8f, -0.4f}, {1.0f, 0.9f, 0.8f}, "#7a7a78"));
    wall.push_back(Box({0, 1.7f, -0.82f}, {3.2f, 3.4f, 0.1f}, "#3a2a1e"));  // the gate
    s.Prop("Walls", "Wall", {0, 0, 15}, wall);
    // Towers at the corners, with their roofs.
    for (int i = 0; i < 2; ++i) {
      const float x = i ? 12.0f : -12.0f;
      std::vector<Part> tower = {Cyl({0, 5, 0}, {4, 10, 4}, "#828280")};
      for (int k = 0; k < 8; ++k) {
        const float ang = float(k) * 0.785f;
        tower.push_back(Box({1.8f * std::cos(ang), 10.4f, 1.8f * std::sin(ang)}, {0.8f, 0.8f, 0.8f}, "#828280"));
      }
      tower.push_back(Glow(Box({0, 6.5f, -2.01f}, {0.5f, 1.0f, 0.05f}, ""), "#ffc060"));
      s.Prop("Walls", "Tower" + std::to_string(i), {x, 0, 15}, tower);
    }
    // Banners hanging from the wall, and torches between them.
    for (int i = 0; i < 4; ++i) {
      const float x = -7.5f + 5.0f * float(i);
      AnimatedProp(s, "Banners", "Banner" + std::to_string(i), {x, 5.85f, 14.1f},
                   {Box({0, -1.65f, 0}, {1.4f, 3.2f, 0.06f}, i % 2 ? "#2a4aa8" : "#b02a2a"),
                    Box({0, -1.65f, -0.04f}, {0.5f, 0.5f, 0.02f}, "#e8c040"), Box({}, {1.7f, 0.12f, 0.12f}, "#4a3020")},
                   "Scenery/Flutter");
    }
    for (int i = 0; i < 3; ++i)
      s.Prop("Torches", "Torch" + std::to_string(i), {-5.0f + 5.0f * float(i), 0, 14.0f},
             {Cyl({0, 2.4f, 0}, {0.1f, 0.8f, 0.1f}, "#4a3020", {-20, 0, 0}),
              Glow(Ball({0, 2.9f, -0.15f}, {0.3f, 0.45f, 0.3f}, ""), "#ff9a30")});
    // Barrels and a well in the courtyard's corners.
    for (int i = 0; i < 3; ++i)
      s.Prop("Yard", "Barrel" + std::to_string(i), {-7.8f + 0.8f * float(i % 2), 0, 3.0f + 1.2f * float(i)},
             {Cyl({0, 0.5f, 0}, {0.8f, 1, 0.8f}, "#7a5030"), Cyl({0, 0.8f, 0}, {0.84f, 0.06f, 0.84f}, "#3a3a3a"),
              Cyl({0, 0.2f, 0}, {0.84f, 0.06f, 0.84f}, "#3a3a3a")});
    s.Prop("Yard", "Well", {8.2f, 0, 4.0f},
           {Cyl({0, 0.45f, 0}, {1.6f, 0.9f, 1.6f}, "#6a6a68"), Box({-0.7f, 1.3f, 0}, {0.12f, 1.6f, 0.12f}, "#4a3020"),
            Box({0.7f, 1.3f, 0}, {0.12f, 1.6f, 0.12f}, "#4a3020"),
            Box({0, 2.1f, 0}, {1.8f, 0.5f, 1.2f}, "#8a3a2a", {0, 0, 0})});
    // The keep's silhouette and far hills.
    s.Prop("Far", "Keep", {-4, 0, 30},
           {Box({0, 8, 0}, {10, 16, 6}, "#6a7078"), Cyl({6, 10, 0}, {4, 20, 4}, "#646a72")});
    Skyline(s, rng, 10, 44, 4, 9, "#7a8088", 80);
  };
  return a;
}

Arena Road() {
  Arena a;
  a.name = "Road";
  a.intro = {45, 8, 2.6f, -26, 8, 1, 3};
  a.ropes = {"#f06a1a", "#f2f2f2", "#5a5a60"};
  a.light = {"#3a2a5a", "#ff9a4a", "#4a2a30", "#ffb890", "#c07060", "#402830",   1.0f,
             "#e88a5a", 16,        55,        "#ffc890", 1.1f,      {18, -50, 0}};
  a.floor = {16, 11, "#3a3a40", "#333338", Pattern::Checker, 2.0f, "#a8a8a0", 0.12f, "#6a5a48"};
  a.music = "music/road.wav";
  a.waiting = StageWaiting(5, 8.3f);
  a.props = [](Scene& s, Rng& rng) {
    // Lane markings: a dashed centre line along the fight and yellow lines at the shoulders.
    std::vector<Part> marks;
    for (int i = 0; i < 6; ++i)
      marks.push_back(Box({-6.5f + 2.6f * float(i), 0.008f, 2.0f}, {1.4f, 0.01f, 0.16f}, "#f2f2f2"));
    marks.push_back(Box({0, 0.008f, -3.9f}, {16, 0.01f, 0.16f}, "#f0c020"));
    marks.push_back(Box({0, 0.008f, 5.9f}, {16, 0.01f, 0.16f}, "#f0c020"));
    s.Prop("Road", "Markings", {0, 0, 0}, marks);
    // Traffic cones: orange with white bands.
    const V3 cones[] = {{-7.2f, 0, 4.6f}, {-6.0f, 0, 5.2f},  {7.0f, 0, 4.8f},
                        {7.6f, 0, 1.0f},  {-7.5f, 0, -0.5f}, {3.5f, 0, 6.2f}};
    for (const V3& c : cones)
      s.Prop("Cones", "Cone" + std::to_string(s.Count("Cones")), c,
             {Box({0, 0.03f, 0}, {0.5f, 0.06f, 0.5f}, "#e8601a"), Cyl({0, 0.3f, 0}, {0.32f, 0.5f, 0.32f}, "#f06a1a"),
              Cyl({0, 0.38f, 0}, {0.3f, 0.1f, 0.3f}, "#f2f2f2"), Cyl({0, 0.62f, 0}, {0.16f, 0.2f, 0.16f}, "#f06a1a")});
    // The parked truck: cab, trailer and wheels, on the far shoulder.
    std::vector<Part> truck = {
        Box({-3.2f, 1.4f, 0}, {2.0f, 2.2f, 2.4f}, "#2a6ad0"), Box({-3.6f, 2.0f, 0}, {1.0f, 0.8f, 2.2f}, "#a8d0f0"),
        Box({1.4f, 1.9f, 0}, {7.0f, 3.0f, 2.5f}, "#e8e8e0"), Box({1.4f, 1.9f, -1.26f}, {5.0f, 0.6f, 0.02f}, "#d83a2a"),
        Box({-3.2f, 0.6f, 0}, {2.1f, 0.4f, 2.5f}, "#3a3a3a")};
    for (float wx : {-3.2f, 0.0f, 3.6f})
      for (float wz : {-1.2f, 1.2f}) truck.push_back(Cyl({wx, 0.5f, wz}, {1.0f, 0.3f, 1.0f}, "#1a1a1c", {90, 0, 0}));
    truck.push_back(Glow(Box({-4.22f, 0.9f, 0.8f}, {0.05f, 0.25f, 0.35f}, ""), "#fff0a0"));
    truck.push_back(Glow(Box({-4.22f, 0.9f, -0.8f}, {0.05f, 0.25f, 0.35f}, ""), "#fff0a0"));
    s.Prop("Truck", "Truck", {-6.5f, 0, 16.0f}, truck, -8);
    // Guard rail along the far side, and street lamps.
    std::vector<Part> rail = {Box({0, 0.7f, 0}, {40, 0.3f, 0.08f}, "#b8b8c0")};
    for (int i = 0; i < 14; ++i)
      rail.push_back(Box({-19.5f + 3.0f * float(i), 0.35f, 0.1f}, {0.12f, 0.7f, 0.12f}, "#8a8a90"));
    s.Prop("Roadside", "Rail", {0, 0, 13.5f}, rail);
    for (int i = 0; i < 3; ++i)
      s.Prop("Roadside", "Lamp" + std::to_string(i), {-10.0f + 10.0f * float(i), 0, 14},
             {Cyl({0, 3, 0}, {0.15f, 6, 0.15f}, "#5a5a60"), Box({-0.6f, 6, 0}, {1.4f, 0.12f, 0.3f}, "#5a5a60"),
              Glow(Box({-1.1f, 5.92f, 0}, {0.5f, 0.05f, 0.25f}, ""), "#ffd890")});
    // Hills and the low sun.
    for (int i = 0; i < 6; ++i)
      s.Prop("Far", "Hill" + std::to_string(i), {-30.0f + 12.0f * float(i), -3, 45 + rng.Range(0, 6)},
             {Ball({}, {22, rng.Range(8, 14), 10}, i % 2 ? "#5a3a5a" : "#6a4060")});
    s.Prop("Far", "Sun", {-8, 4, 60}, {Glow(Ball({}, {9, 9, 1}, ""), "#ffd070")});
  };
  return a;
}

Arena Worksite() {
  Arena a;
  a.name = "Worksite";
  a.intro = {-50, 20, 2.8f, 24, 12, 3, 5};
  a.ropes = {"#f0c010", "#1a1a1a", "#5a5a5a"};
  a.light = {"#4a88d0", "#c8d8e4", "#7a7060", "#b8c4d0", "#908870", "#5a4a30",  0.85f,
             "#b8c8d4", 16,        55,        "#fff4e0", 0.9f,      {55, 20, 0}};
  a.floor = {14, 11, "#8a7a60", "#7a6a4e", Pattern::Checker, 2.0f, "#1a1a1a", 0.2f, "#7a6048"};
  a.music = "music/worksite.wav";
  a.waiting = StageWaiting(6, 8.2f);
  a.props = [](Scene& s, Rng& rng) {
    // Hazard stripes on the rim: yellow and black blocks on the front and back.
    std::vector<Part> stripes;
    for (int i = 0; i < 14; ++i) {
      stripes.push_back(Box({-7.0f + float(i) + 0.5f, 0.06f, 6.65f}, {0.5f, 0.02f, 0.32f}, "#f0c010", {0, 45, 0}));
    }
    stripes.push_back(Box({0, 0.04f, 6.65f}, {14.6f, 0.02f, 0.34f}, "#1a1a1a"));
    s.Prop("Hazard", "Stripes", {0, 0, 0}, stripes);
    // Barriers striped yellow and black at the sides.
    for (int i = 0; i < 4; ++i) {
      const float x = i < 2 ? -7.8f : 7.8f, z = (i % 2) ? 4.5f : 0.5f;
      s.Prop("Hazard", "Barrier" + std::to_string(i), {x, 0, z},
             {Box({0, 0.9f, 0}, {0.1f, 0.3f, 2.0f}, "#f0c010"), Box({0, 0.9f, 0}, {0.11f, 0.3f, 0.4f}, "#1a1a1a"),
              Box({0, 0.9f, 0.75f}, {0.11f, 0.3f, 0.3f}, "#1a1a1a"),
              Box({0, 0.9f, -0.75f}, {0.11f, 0.3f, 0.3f}, "#1a1a1a"),
              Box({0, 0.4f, 0.9f}, {0.08f, 0.8f, 0.08f}, "#5a5a5a"),
              Box({0, 0.4f, -0.9f}, {0.08f, 0.8f, 0.08f}, "#5a5a5a")});
    }
    // Stacked steel beams and concrete pipes.
    std::vector<Part> beams;
    for (int l = 0; l < 3; ++l)
      for (int b = 0; b < 3 - l; ++b) {
        const float x = -0.45f * float(2 - l) + 0.9f * float(b), y = 0.2f + 0.42f * float(l);
        beams.push_back(Box({x, y, 0}, {0.5f, 0.08f, 6.0f}, "#c04a2a"));
        beams.push_back(Box({x, y - 0.17f, 0}, {0.5f, 0.08f, 6.0f}, "#c04a2a"));
        beams.push_back(Box({x, y - 0.085f, 0}, {0.08f, 0.3f, 6.0f}, "#a83a20"));
      }
    s.Prop("Materials", "Beams", {-5.5f, 0, 9.5f}, beams, 80);
    for (int i = 0; i < 3; ++i)
      s.Prop("Materials", "Pipe" + std::to_string(i), {4.5f + 1.25f * float(i % 2), 0.6f + 1.05f * float(i / 2), 9.2f},
             {Cyl({}, {1.2f, 2.4f, 1.2f}, "#a8a8a0", {90, 0, 0}), Cyl({}, {0.8f, 2.42f, 0.8f}, "#4a4a44", {90, 0, 0})});
    // The tower crane: a lattice mast, its jib across the sky and the hook.
    std::vector<Part> crane;
    for (int k = 0; k < 10; ++k) {
      const float y = 1.0f + 2.0f * float(k);
      crane.push_back(Box({0, y, 0}, {1.2f, 0.12f, 1.2f}, "#f0c010"));
      crane.push_back(Box({0, y + 1, 0}, {0.1f, 2.3f, 0.1f}, "#f0c010", {0, 0, 28}));
    }
    for (float cx : {-0.6f, 0.6f})
      for (float cz : {-0.6f, 0.6f}) crane.push_back(Box({cx, 10.5f, cz}, {0.12f, 21, 0.12f}, "#f0c010"));
    crane.push_back(Box({-6, 21.2f, 0}, {22, 0.8f, 0.9f}, "#f0c010"));
    crane.push_back(Box({1.5f, 22.2f, 0}, {4, 1.2f, 1.2f}, "#3a3a3a"));
    crane.push_back(Box({-1.0f, 20.0f, 0}, {1.8f, 1.6f, 1.6f}, "#e8e8e0"));
    crane.push_back(Box({-12, 16.5f, 0}, {0.05f, 9, 0.05f}, "#2a2a2a"));
    crane.push_back(Box({-12, 12.0f, 0}, {0.6f, 0.5f, 0.3f}, "#3a3a3a"));
    s.Prop("Crane", "Crane", {8, 0, 22}, crane);
    // The building going up: a concrete frame with floors.
    std::vector<Part> frame;
    for (int f = 0; f < 4; ++f) frame.push_back(Box({0, 3.0f * float(f) + 0.2f, 0}, {14, 0.4f, 6}, "#b8b4a8"));
    for (int c = 0; c < 5; ++c) frame.push_back(Box({-6.5f + 3.25f * float(c), 5, -2.8f}, {0.5f, 10, 0.5f}, "#a8a498"));
    s.Prop("Building", "Frame", {-9, 0, 26}, frame);
    Skyline(s, rng, 8, 48, 8, 18, "#a8b8c8", 90);
  };
  return a;
}

// The scenery's loops: each moves the "Body" of an animated prop.
struct SceneryLoop {
  std::string name;
  json clip;
};

std::vector<SceneryLoop> SceneryLoops() {
  auto loop = [](float length, const char* channel, std::vector<V3> values) {
    json keys = json::array();
    for (size_t i = 0; i < values.size(); ++i)
      keys.push_back(json::array({length * float(i) / float(values.size() - 1), Vec(values[i])}));
    return json{{"length", length},
                {"loop", true},
                {"interpolation", "smooth"},
                {"tracks", json::array({{{"path", "Body"}, {channel, keys}}})}};
  };
  // A row's loop: member i's "M<i>/Body" bobs (or swells) on a wave of its own phase.
  auto row = [](float length, const char* channel, int members, float base, float amplitude, bool uniform) {
    Rng rng(uint32_t(members) * 7u + 3u);
    json tracks = json::array();
    for (int i = 0; i < members; ++i) {
      const float phase = rng.Next();
      json keys = json::array();
      for (int k = 0; k <= 8; ++k) {
        const float t = float(k) / 8.0f;
        const float v = base + amplitude * 0.5f * (1.0f - std::cos(6.2831853f * (t + phase)));
        keys.push_back(json::array({length * t, uniform ? Vec({v, v, v}) : Vec({0, v, 0})}));
      }
      tracks.push_back({{"path", "M" + std::to_string(i) + "/Body"}, {channel, keys}});
    }
    return json{{"length", length}, {"loop", true}, {"tracks", tracks}};
  };
  return {{"Sway", loop(3.2f, "rotation", {{0, 0, -2.5f}, {0, 0, 2.5f}, {0, 0, -2.5f}})},
          {"Flutter", loop(2.2f, "rotation", {{-5, 0, 0}, {4, 0, 0}, {-5, 0, 0}})},
          {"CheerRow", row(0.9f, "position", 16, 0.0f, 0.14f, false)},
          {"PulseRow", row(1.4f, "scale", 9, 1.0f, 0.5f, true)}};
}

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
    std::fprintf(stderr, "usage: make_arenas CONTENT_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  uint32_t seed = 1;
  for (const Arena& a : {Ring(), Space(), Delivery(), Japan(), Castle(), Road(), Worksite()}) {
    ok = Write(root + "/scenes/" + a.name + ".json", BuildArena(a, seed++)) && ok;
    ok = Write(root + "/animation/timelines/Intro/" + a.name + ".json", IntroTimeline(a)) && ok;
    ok = Write(root + "/animation/clips/Intro/" + a.name + "Camera.json", IntroCameraClip(a)) && ok;
  }
  for (const SceneryLoop& l : SceneryLoops()) {
    ok = Write(root + "/animation/clips/Scenery/" + l.name + ".json", l.clip) && ok;
    ok = Write(root + "/animation/controllers/Scenery/" + l.name + ".json",
               {{"layers",
                 json::array({{{"name", "Base"},
                               {"default", "Loop"},
                               {"states", json::array({{{"name", "Loop"}, {"clip", "Scenery/" + l.name}}})}}})}}) &&
         ok;
  }
  return ok ? 0 : 1;
}
