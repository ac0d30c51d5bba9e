// The floating hit texts (see combo_count_ui.h).
#include "game/feedback/combo_count_ui.h"

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"

namespace game {

namespace {

int Turn(int count, int group) { return ((count % group) + group) % group; }

engine::Text* TextOf(engine::Transform* t) { return t ? t->gameObject().GetComponent<engine::Text>() : nullptr; }

// A random direction in the screen plane (the upper half only when asked).
engine::Vec2 Direction(engine::Random& random, bool upperHalf) {
  const engine::Vec3 p = random.InsideUnitSphere();
  engine::Vec2 d(p.x, upperHalf ? std::max(p.y, 0.0f) : p.y);
  const float length = glm::length(d);
  return length > 1e-6f ? d / length : engine::Vec2(0.0f, 1.0f);
}

}  // namespace

std::string ComboCountUI::DamageText(float damage) { return "-" + std::to_string(damage < 1.0f ? 1 : int(damage)); }

const char* ComboCountUI::Compliment(bool attackDoubled, float opponentCondition) {
  if (attackDoubled) return "x2 ON FIRE!";
  const float worn = 1.0f - opponentCondition;
  if (worn > 0.45f) return "PERFECT!";
  if (worn > 0.2f) return "GOOD!";
  return "";
}

void ComboCountUI::OnEnable() {
  animator = GetComponent<engine::Animator>();
  engine::Transform* first = transform().ChildCount() > 0 ? transform().GetChild(0) : nullptr;
  countText = TextOf(first);
  complimentText = TextOf(first && first->ChildCount() > 0 ? first->GetChild(0) : nullptr);
  // Each label draws its own directions, so the fight's random draws stay as they are.
  random_.Seed(0x7e47u + uint64_t(order) * 131u + (isGuard ? 7u : 0u));
  if (isGuard) {
    AddEvent(EventName::OpponentHitMoment, IntAction::Of<&ComboCountUI::ShowGuardIcon>(this));
  } else {
    AddEvent(EventName::PlayerHitMoment, IntAction::Of<&ComboCountUI::ShowCount>(this));
    AddEvent(EventName::PlayerHit, IntAction::Of<&ComboCountUI::UpdateCount>(this));
  }
}

// The counter still holds the count before this hit (the fighter advances it after the raise).
void ComboCountUI::ShowCount(int) {
  if (Turn(uiCount, kCountLabels) != order) return;
  const FighterController* player = Fighter::Player.Get();
  FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent) return;
  SetCount(opponent->lastHitDamage);
  awaitingBlow_ = true;
  if (engine::Text* t = complimentText.Get()) {
    const bool doubled = player && player->isAttackDoubled;
    const char* compliment = Compliment(doubled, opponent->moveCondition);
    if (*compliment) {
      t->SetEnabled(true);
      t->SetText(compliment);
      t->color = doubled ? fireColor : (compliment[0] == 'P' ? perfectColor : goodColor);
    } else {
      t->SetEnabled(false);
    }
  }
  Pop(*opponent, -0.5f, 1.7f, false);
  engine::Log::Debug("Hit text \"{}\": {} {}", gameObject().Name(), DamageText(opponent->lastHitDamage),
                     complimentText && complimentText->Enabled() ? complimentText->text.str() : std::string("-"));
}

// The hit moment comes a moment before the blow lands, when the victim's last damage is still that
// of the blow before: the label takes this blow's damage once it lands.
void ComboCountUI::UpdateCount(int) {
  if (!awaitingBlow_ || Turn(uiCount - 1, kCountLabels) != order) return;
  awaitingBlow_ = false;
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent) return;
  SetCount(opponent->lastHitDamage);
  engine::Log::Debug("Hit text \"{}\": the blow lands, {}", gameObject().Name(), DamageText(opponent->lastHitDamage));
}

void ComboCountUI::ShowGuardIcon(int) {
  if (Turn(guardCount, kGuardIcons) != order) return;
  FighterController* player = Fighter::Player.Get();
  if (!player || player->moveCondition <= 0.75f) return;
  Pop(*player, 0.5f, 1.75f, true);
  engine::Log::Debug("Guard icon \"{}\"", gameObject().Name());
}

void ComboCountUI::SetCount(float damage) {
  if (engine::Text* t = countText.Get()) t->SetText(DamageText(damage));
}

void ComboCountUI::Pop(FighterController& at, float side, float height, bool upperHalf) {
  if (engine::Animator* a = animator.Get()) {
    a->SetEnabled(true);
    a->Play("ShowTime", 0, 0.0f);
  }
  const engine::Vec2 d = Direction(random_, upperHalf);
  worldPosition = at.transform().Position() + engine::Vec3(side, height, 0.0f) + engine::Vec3(d.x, d.y, 0.0f) * 0.35f;
  placed_ = true;
  // The icon follows a little higher than it pops up.
  StartRoutine(Follow(engine::Handle<FighterController>(&at), upperHalf ? 1.8f : height));
}

engine::Routine ComboCountUI::Follow(engine::Handle<FighterController> target, float height) {
  const double since = world().time().realtimeSinceStartup;
  while (world().time().realtimeSinceStartup - since < 1.0 && target) {
    const engine::Vec3 to = target->transform().Position() + engine::Vec3(0.0f, height, 0.0f);
    worldPosition += (to - worldPosition) * world().time().deltaTime;
    co_await engine::EndOfFrame{};
  }
}

// Stands the label where the main camera sees its point; off the screen when it is behind. A label
// whose group shows nothing and lets touches through is not placed: nobody sees where it stands, and
// the frame it shows again places it before it is drawn (animation runs before the late updates).
void ComboCountUI::OnLateUpdate() {
  if (!placed_) return;
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  if (const auto* group = GetComponent<engine::CanvasGroup>();
      group && group->Enabled() && group->alpha <= 0.0f && !group->blocksRaycasts)
    return;
  const engine::Camera* camera = engine::Camera::Main(world());
  const engine::Vec3 screen = camera ? camera->WorldToScreenPoint(worldPosition) : engine::Vec3(0.0f, 0.0f, -1.0f);
  if (screen.z <= 0.0f) {
    rect->anchoredPosition = {-10000.0f, -10000.0f};
    return;
  }
  const engine::Transform* parent = transform().Parent();
  const engine::UiSpace space = parent ? parentSpace_.Of(parent->gameObject()) : rect->Space();
  const engine::Vec2 corner = space.ToScreen(space.local.Min());
  const engine::Vec2 scale = glm::max(space.scale, engine::Vec2(1e-6f));
  rect->anchoredPosition = (engine::Vec2(screen.x, screen.y) - corner) / scale;
}

namespace {
const engine::Registration<ComboCountUI> kComboCountUI("ComboCountUI", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("order", &ComboCountUI::order);
  t.Field("isGuard", &ComboCountUI::isGuard);
  t.Field("perfectColor", &ComboCountUI::perfectColor);
  t.Field("goodColor", &ComboCountUI::goodColor);
  t.Field("fireColor", &ComboCountUI::fireColor);
  t.Operation("ShowCount", &ComboCountUI::ShowCount);
  t.Operation("ShowGuardIcon", &ComboCountUI::ShowGuardIcon);
  t.Operation("UpdateCount", &ComboCountUI::UpdateCount);
});
}  // namespace

}  // namespace game
