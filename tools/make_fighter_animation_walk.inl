// The relaxed walk of the opponents who wait in an arena and stroll on their paths ("Walk", played
// while the boolean "Run" is on, at a pace "RunSpeed" sets), and its place in the state machine.
// Part of make_fighter_animation: it uses that program's Pose, Clip, Loop and transitions.

// One stride each side in 1.0 s: arms swing against the legs, the hips bob at each step.
Clip WalkClip() {
  auto step = [](float s) {
    Pose p;
    p.Hips(-0.02f);
    p.R(B::Spine, 3).R(B::Head, -4);
    p.R(B::LeftUpperArm, 20 * s, 0, -8)
        .R(B::LeftLowerArm, -25)
        .R(B::RightUpperArm, -20 * s, 0, 8)
        .R(B::RightLowerArm, -25);
    p.R(B::LeftUpperLeg, -28 * s).R(B::LeftLowerLeg, s > 0 ? 10 : 30).R(B::RightUpperLeg, 28 * s);
    p.R(B::RightLowerLeg, s > 0 ? 30 : 10);
    return p;
  };
  Pose pass;
  pass.Hips(0.01f).R(B::Spine, 3).R(B::Head, -4).R(B::LeftLowerArm, -25).R(B::RightLowerArm, -25);
  pass.R(B::LeftLowerLeg, 15).R(B::RightLowerLeg, 15);
  return Loop("Walk", 1.0f, {{0, step(1)}, {0.25f, pass}, {0.5f, step(-1)}, {0.75f, pass}, {1.0f, step(1)}});
}

// The parameters, the state and its way in and out of the idle.
void AddWalk(json& parameters, json& states, json& idleTransitions) {
  parameters.push_back({{"name", "Run"}, {"type", "bool"}});
  parameters.push_back({{"name", "RunSpeed"}, {"type", "float"}, {"default", 1.0}});
  idleTransitions.push_back(To("Walk", json::array({CondIs("Run", true)}), 0.2f));
  states.push_back({{"name", "Walk"},
                    {"clip", "Fighter/Walk"},
                    // "RunSpeed" follows the squared step of a frame (about 0.08 at a stroll's 0.75 m/s
                    // and 60 frames a second), so the clip plays eight times that.
                    {"speed", 8.0},
                    {"speedParameter", "RunSpeed"},
                    {"transitions", json::array({To("Idle", json::array({CondIs("Run", false)}), 0.25f)})}});
}
