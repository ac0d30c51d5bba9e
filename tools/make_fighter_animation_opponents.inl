// The opponents of the seven stages ("OpponentPrefab/o<n>", n = 4 x stage + slot + 1) and the
// level-1 variants "o1a" to "o1d" that open the game when the A/B scene swap puts the second to
// fifth stage first. Each stage dresses its own kind of fighter, and they grow bigger and darker as
// the levels rise; the fourth of each stage (the bonus level's) is the biggest of its stage. Part of
// make_fighter_animation: it uses that program's Look and Part.

// The head details only opponents wear.
void AddOpponentDetail(json& head, const Look& k) {
  switch (k.detail) {
    case Look::Bald:  // a shine and a beard
      head.push_back(Part("Sphere", Vec3(0, 0.01f, 0.07f), Vec3(0.2f, 0.12f, 0.18f), k.accent));
      break;
    case Look::Cap:  // a courier's or a trucker's cap with its brim
      head.push_back(Part("Sphere", Vec3(0, 0.2f, 0.0f), Vec3(0.27f, 0.16f, 0.28f), k.accent));
      head.push_back(Part("Box", Vec3(0, 0.2f, 0.15f), Vec3(0.22f, 0.025f, 0.12f), k.accent));
      break;
    case Look::Helmet:  // a rounded shell over the head, ear to ear
      head.push_back(Part("Sphere", Vec3(0, 0.17f, -0.01f), Vec3(0.3f, 0.25f, 0.3f), k.accent));
      head.push_back(Part("Box", Vec3(0, 0.11f, 0.13f), Vec3(0.2f, 0.05f, 0.03f), "#2a2a30"));
      break;
    case Look::Visor:  // a glowing strip across the eyes
      head.push_back(Part("Box", Vec3(0, 0.14f, 0.125f), Vec3(0.22f, 0.06f, 0.03f), k.accent));
      head.push_back(Part("Cylinder", Vec3(0, 0.14f, 0.0f), Vec3(0.27f, 0.04f, 0.27f), "#c8ccd8"));
      break;
    case Look::Topknot:  // hair tied on top
      head.push_back(Part("Sphere", Vec3(0, 0.22f, -0.03f), Vec3(0.24f, 0.12f, 0.24f), k.accent));
      head.push_back(Part("Sphere", Vec3(0, 0.3f, -0.06f), Vec3(0.08f, 0.1f, 0.08f), k.accent));
      break;
    case Look::Mask:  // a cloth over the mouth and a band round the head
      head.push_back(Part("Box", Vec3(0, 0.05f, 0.1f), Vec3(0.22f, 0.1f, 0.08f), k.accent));
      head.push_back(Part("Cylinder", Vec3(0, 0.2f, 0.01f), Vec3(0.262f, 0.04f, 0.272f), k.accent));
      break;
    case Look::Hardhat:  // a builder's hat with a brim all round
      head.push_back(Part("Sphere", Vec3(0, 0.21f, 0.0f), Vec3(0.28f, 0.18f, 0.29f), k.accent));
      head.push_back(Part("Cylinder", Vec3(0, 0.19f, 0.02f), Vec3(0.36f, 0.02f, 0.37f), k.accent));
      break;
    default:
      break;
  }
}

std::vector<Look> OpponentLooks() {
  // Per stage: the first three opponents and the bonus level's. Colours: skin, top, pants, gloves,
  // shoes, accent.
  struct Row {
    const char* skin;
    const char* top;
    const char* pants;
    const char* gloves;
    const char* shoes;
    const char* accent;
    Look::Detail detail;
  };
  const Row stages[7][4] = {
      // Ring: boxers.
      {{"#b9825a", "#f0c420", "#5a3b2a", "#222228", "#3b3b40", "#3fbf4a", Look::Mohawk},
       {"#e0a880", "#d83a3a", "#f2f2f2", "#2a4ad0", "#f2f2f2", "#2a4ad0", Look::Headband},
       {"#8a5a3a", "#404048", "#2a2a30", "#d8342c", "#1a1a1a", "#2a1a14", Look::Bald},
       {"#6a4028", "#1a1a1e", "#8a1a1a", "#e8c030", "#1a1a1a", "#1a1010", Look::Bald}},
      // Space: deck crew in suits.
      {{"#e8c0a0", "#d8dce8", "#4a5a80", "#3a4a70", "#2a2a3a", "#46e0ff", Look::Visor},
       {"#c89878", "#f2f2f8", "#d86a2a", "#d86a2a", "#3a3a4a", "#f2f2f8", Look::Helmet},
       {"#a07858", "#6a3aa8", "#2a2a48", "#ff5ad8", "#1a1a2a", "#ff5ad8", Look::Visor},
       {"#8a6a58", "#2a2a3a", "#1a1a2a", "#46e0ff", "#0a0a12", "#3a3a50", Look::Helmet}},
      // Delivery: couriers.
      {{"#f0c8a0", "#8a5a2a", "#5a4a3a", "#c8a070", "#3a2a1a", "#8a5a2a", Look::Cap},
       {"#c08a60", "#2a5aa8", "#3a3a48", "#e8c020", "#2a2a2a", "#2a5aa8", Look::Cap},
       {"#9a6a48", "#e8c020", "#3a3a3a", "#3a3a3a", "#1a1a1a", "#3a2a1a", Look::Bald},
       {"#7a5038", "#6a3a1a", "#2a2a2a", "#8a5a2a", "#1a1a1a", "#e8c020", Look::Cap}},
      // Japan: a dojo's fighters.
      {{"#f0d0b0", "#f2f2ec", "#f2f2ec", "#f2f2ec", "#3a2a1a", "#1a1a1a", Look::Topknot},
       {"#e0b890", "#2a3a6a", "#2a3a6a", "#f2f2ec", "#1a1a1a", "#f2f2ec", Look::Headband},
       {"#d0a880", "#1a1a22", "#1a1a22", "#1a1a22", "#1a1a22", "#1a1a22", Look::Mask},
       {"#b08860", "#8a1a1a", "#1a1a1a", "#1a1a1a", "#1a1a1a", "#1a1a1a", Look::Topknot}},
      // Castle: guards and knights.
      {{"#e8c0a0", "#6a6a70", "#4a3a2a", "#5a4a3a", "#3a2a1a", "#9a9aa0", Look::Helmet},
       {"#c89a78", "#2a4aa8", "#5a5a60", "#8a8a90", "#2a2a2a", "#8a6a3a", Look::Helmet},
       {"#b08060", "#b02a2a", "#3a3a40", "#8a8a90", "#2a2a2a", "#c8c8d0", Look::Visor},
       {"#8a6040", "#3a3a44", "#2a2a30", "#c8a030", "#1a1a1a", "#e8c040", Look::Helmet}},
      // Road: drivers and punks.
      {{"#e0b088", "#e86a1a", "#2a3a5a", "#2a2a2a", "#2a2a2a", "#f2f2f2", Look::Cap},
       {"#c89070", "#1a1a1a", "#3a3a4a", "#d83a8a", "#1a1a1a", "#d83a8a", Look::Mohawk},
       {"#a07050", "#5a6a3a", "#3a3a2a", "#1a1a1a", "#1a1a1a", "#d82a2a", Look::Mask},
       {"#7a5038", "#2a2a2a", "#1a1a2a", "#e86a1a", "#1a1a1a", "#3a2a1a", Look::Bald}},
      // Worksite: builders.
      {{"#e8c0a0", "#f07a1a", "#3a4a6a", "#c8a060", "#5a3a1a", "#f0c010", Look::Hardhat},
       {"#c08a68", "#e8e020", "#3a3a3a", "#5a5a5a", "#3a2a1a", "#f07a1a", Look::Hardhat},
       {"#a07050", "#3a6ab0", "#2a2a2a", "#c8a060", "#3a2a1a", "#f2f2f2", Look::Hardhat},
       {"#7a5038", "#1a1a1a", "#2a2a2a", "#f0c010", "#1a1a1a", "#f0c010", Look::Hardhat}},
  };
  std::vector<Look> looks;
  auto make = [](const std::string& name, const Row& r, float scale) {
    return Look{name, true, scale, r.skin, r.top, r.pants, r.gloves, r.shoes, r.accent, r.detail};
  };
  for (int stage = 0; stage < 7; ++stage)
    for (int slot = 0; slot < 4; ++slot) {
      const int n = 4 * stage + slot + 1;
      const float scale = slot == 3 ? 1.2f + 0.02f * float(stage) : 1.02f + 0.02f * float(stage) + 0.025f * float(slot);
      looks.push_back(make("OpponentPrefab/o" + std::to_string(n), stages[stage][slot], scale));
    }
  // Level 1 under the scene swap: the first opponent of the stage that comes first, at level 1's size.
  for (int begin = 1; begin <= 4; ++begin)
    looks.push_back(make(std::string("OpponentPrefab/o1") + char('a' + begin - 1), stages[begin][0], 1.04f));
  return looks;
}
