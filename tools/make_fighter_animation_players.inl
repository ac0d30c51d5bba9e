// The playable characters ("PlayerPrefab/p<id>"): the starting brawler p0 is in Looks(); the shop
// unlocks one more at the end of each stage (its data in resources/CharacterData/c<id>.json). Each has
// its own build, colours and signature detail, on the one rig and state machine. Part of
// make_fighter_animation: it uses that program's Look and Part.

void AddPlayerDetail(json& head, const Look& k) {
  const float h = k.head;
  switch (k.detail) {
    case Look::BigGloves:  // short hair; the gloves are the detail
      head.push_back(Part("Sphere", Vec3(0, 0.2f, -0.02f) * h, Vec3(0.26f, 0.14f, 0.26f) * h, "#2a1c14"));
      break;
    case Look::KnightHelmet:  // a steel shell with a slit and a plume
      head.push_back(Part("Sphere", Vec3(0, 0.13f, 0.0f) * h, Vec3(0.3f, 0.33f, 0.31f) * h, "#b8c0cc"));
      head.push_back(Part("Box", Vec3(0, 0.14f, 0.15f) * h, Vec3(0.2f, 0.035f, 0.03f) * h, "#1b1b24"));
      head.push_back(Part("Box", Vec3(0, 0.31f, -0.03f) * h, Vec3(0.05f, 0.12f, 0.26f) * h, k.accent));
      break;
    case Look::HornedHelmet:  // a round cap with two horns
      head.push_back(Part("Sphere", Vec3(0, 0.2f, 0.0f) * h, Vec3(0.28f, 0.17f, 0.28f) * h, "#8a8f98"));
      head.push_back(Part("Capsule", Vec3(-0.16f, 0.27f, 0.0f) * h, Vec3(0.05f, 0.18f, 0.05f) * h, k.accent));
      head.push_back(Part("Capsule", Vec3(0.16f, 0.27f, 0.0f) * h, Vec3(0.05f, 0.18f, 0.05f) * h, k.accent));
      head.push_back(Part("Sphere", Vec3(0, 0.02f, 0.09f) * h, Vec3(0.2f, 0.14f, 0.16f) * h, "#c2702c"));  // beard
      break;
    case Look::NinjaHood:  // a hood over everything but the eyes, its tails behind
      head.push_back(Part("Sphere", Vec3(0, 0.125f, 0.0f) * h, Vec3(0.27f, 0.3f, 0.27f) * h, k.top));
      head.push_back(Part("Box", Vec3(0, 0.14f, 0.125f) * h, Vec3(0.2f, 0.06f, 0.02f) * h, k.skin));
      head.push_back(Part("Box", Vec3(0, 0.16f, -0.16f) * h, Vec3(0.04f, 0.16f, 0.03f) * h, k.accent));
      break;
    case Look::LuchaMask:  // a wrestler's mask with white eye patches and a crest
      head.push_back(Part("Sphere", Vec3(0, 0.12f, 0.01f) * h, Vec3(0.265f, 0.295f, 0.272f) * h, k.accent));
      head.push_back(Part("Sphere", Vec3(-0.055f, 0.14f, 0.115f) * h, Vec3(0.08f, 0.06f, 0.04f), "#f2f2f2"));
      head.push_back(Part("Sphere", Vec3(0.055f, 0.14f, 0.115f) * h, Vec3(0.08f, 0.06f, 0.04f), "#f2f2f2"));
      head.push_back(Part("Sphere", Vec3(-0.05f, 0.14f, 0.135f) * h, Vec3(0.035f), "#1b1b24"));
      head.push_back(Part("Sphere", Vec3(0.05f, 0.14f, 0.135f) * h, Vec3(0.035f), "#1b1b24"));
      head.push_back(Part("Box", Vec3(0, 0.25f, 0.0f) * h, Vec3(0.03f, 0.05f, 0.26f) * h, "#f2c230"));
      break;
    case Look::Crown:  // a gold crown with its points, over short hair
      head.push_back(Part("Sphere", Vec3(0, 0.2f, -0.02f) * h, Vec3(0.26f, 0.14f, 0.26f) * h, "#3a2418"));
      head.push_back(Part("Cylinder", Vec3(0, 0.27f, 0.0f) * h, Vec3(0.2f, 0.07f, 0.2f) * h, "#f2c230"));
      for (int i = 0; i < 5; ++i) {
        const float a = 6.2832f * float(i) / 5.0f;
        head.push_back(
            Part("Box", Vec3(0.09f * std::sin(a), 0.33f, 0.09f * std::cos(a)) * h, Vec3(0.04f) * h, "#f2c230"));
      }
      head.push_back(Part("Sphere", Vec3(0, 0.27f, 0.1f) * h, Vec3(0.04f) * h, "#d0203a"));
      break;
    default:
      break;
  }
}

std::vector<Look> PlayerLooks() {
  // name, opponent, scale, skin, top, pants, gloves, shoes, accent, detail, bulk, limbs, head, gloves, cape
  return {
      // A stocky boxer in a vest with huge red gloves.
      {"PlayerPrefab/p1", false, 0.95f, "#c68642", "#f4f4f4", "#d4202c", "#d4202c", "#f4f4f4", "#f2c230",
       Look::BigGloves, 1.15f, 1.1f, 0.95f, 1.75f},
      // A tall knight in grey steel with a red plume.
      {"PlayerPrefab/p2", false, 1.06f, "#e8c39e", "#7d8794", "#3a3f4a", "#5a606b", "#3a3f4a", "#d0303a",
       Look::KnightHelmet, 1.05f, 1.05f, 1.0f, 1.15f},
      // A caped hero in blue and red.
      {"PlayerPrefab/p3", false, 1.02f, "#f0c8a0", "#2a4fbf", "#1d2a6b", "#d0303a", "#d0303a", "#d0303a",
       Look::Headband, 1.12f, 1.0f, 0.95f, 1.1f, true},
      // A slim ninja in black with a red sash.
      {"PlayerPrefab/p4", false, 0.97f, "#d9a77a", "#1c1c24", "#1c1c24", "#2a2a34", "#2a2a34", "#c02838",
       Look::NinjaHood, 0.86f, 0.88f, 1.0f, 0.95f},
      // A huge horned brute in fur.
      {"PlayerPrefab/p5", false, 1.12f, "#e0ac84", "#7a4a2a", "#4a3426", "#5a3b2a", "#3a2a20", "#e8e0cc",
       Look::HornedHelmet, 1.3f, 1.25f, 0.9f, 1.3f},
      // A masked wrestler, bare-chested, in turquoise.
      {"PlayerPrefab/p6", false, 1.0f, "#b9825a", "#b9825a", "#1fa8c8", "#1fa8c8", "#f4f4f4", "#1fa8c8",
       Look::LuchaMask, 1.1f, 1.08f, 1.0f, 1.2f},
      // The champion: a crown, a purple cape and gold gloves.
      {"PlayerPrefab/p7", false, 1.04f, "#8d5a3b", "#5a2a8a", "#2a1840", "#f2c230", "#f2c230", "#6a2aa0", Look::Crown,
       1.12f, 1.08f, 1.0f, 1.3f, true},
  };
}
