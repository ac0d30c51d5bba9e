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
