// The progress and status widgets (see progress_widgets.h).
#include "game/ui/progress_widgets.h"

#include <cmath>
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/flow/level_selector.h"
#include "game/shop/shop.h"
#include "game/ui/ui_animation_item.h"

namespace game {

namespace {

// Drives four interface widgets from the player's progress level, coins and fighter data. One
// screen fills a percentage bar, plays its clips and may open an unlock part, where a character is
// previewed on the player's fighter until it is claimed through a rewarded advertisement or
// reverted. The level bar marks the place within a stage of four levels, the health bar lets a red
// fill trail behind the real one, and the upgrade button shows a level and its price. Tweens and
// callbacks hold handles, so a target destroyed meanwhile is skipped.
engine::GameObject* ChildAt(engine::GameObject& parent, int index) {
  const auto& children = parent.transform().Children();
  if (index < 0 || size_t(index) >= children.size()) return nullptr;
  return &children[size_t(index)]->gameObject();
}

// Looks at direct children only and returns the first match; a part nested deeper is not found.
engine::GameObject* ChildNamed(const engine::GameObject& parent, const char* name) {
  for (engine::Transform* t : parent.transform().Children())
    if (t->gameObject().Name() == name) return &t->gameObject();
  return nullptr;
}

const engine::Color kFailRed{240.0f / 255.0f, 10.0f / 255.0f, 10.0f / 255.0f, 1.0f};

}  // namespace

// ---- UIBonusIntro -------------------------------------------------------------------------------

float UIBonusIntro::TargetFill(int level) { return 0.25f * float((level - 2) % 4) + 0.25f; }

// Sets the screen up again on every opening. In a bonus round both leave buttons stay hidden until
// ShowLeaveButtons, and the clips wait 0.5 s, the length of SetPercent's fill, so they start as
// the bar arrives. Otherwise the buttons are there at once and no clip is started here.
void UIBonusIntro::OnEnable() {
  const bool bonus = LevelSelector::IsBonus;
  if (engine::GameObject* b = getMoreButton.Get()) b->SetActive(!bonus);
  if (engine::GameObject* b = noThanksButton.Get()) {
    b->SetActive(!bonus);
    if (engine::Button* button = b->GetComponent<engine::Button>()) button->interactable = !bonus;
  }
  ResetAnims();
  SetPercent();
  if (bonus) Invoke("PlayAnims", 0.5f);
}

void UIBonusIntro::OnDisable() {
  BrioBase::OnDisable();
  // Drops a PlayAnims still waiting out its half second, which would otherwise start the clips of
  // a closed screen.
  CancelInvoke();
  // The screen closed with the unlock part still open (only a shortcut past its buttons does that):
  // the previewed character must not stay on as the player's fighter.
  if (UnlockPartShown() && !IsDestroying() && !gameObject().IsDestroying()) HideUnlockScreen();
  // An advertisement still unanswered at closing must not block the claim when the screen opens
  // again.
  claimPending_ = false;
}

// Sampling at time 0 between Play and Stop puts each clip's objects into its first pose and leaves
// them there until PlayAnims.
void UIBonusIntro::ResetAnims() {
  for (const engine::Handle<engine::ClipPlayer>& h : animations) {
    if (engine::ClipPlayer* clip = h.Get()) {
      clip->Play();
      clip->Sample(0.0f);
      clip->Stop();
    }
  }
}

void UIBonusIntro::PlayAnims() {
  for (const engine::Handle<engine::ClipPlayer>& h : animations)
    if (engine::ClipPlayer* clip = h.Get()) clip->Play();
}

// Gives the id of the character to offer now, or -1 for none. The cached progress level is one
// ahead of the level looked up: at 5 it searches for requiredLevel 4. The first character with
// that level decides alone; if it is owned, the search does not go on to another.
int UIBonusIntro::DueCharacter() {
  const Shop* shop = Shop::Instance.Get();
  if (!shop) return -1;
  const int level = Attributes::ProgressLevelCache() - 1;
  for (const CharacterData& c : shop->characterDatas)
    if (c.requiredLevel == level) return shop->IsOwned(c.id) ? -1 : c.id;
  return -1;
}

engine::GameObject* UIBonusIntro::UnlockPart() const { return ChildNamed(gameObject(), "UnlockScreen"); }

// Asks for the part's own active flag, not whether it is visible: OnDisable needs to know that the
// part was left open while the screen around it is going away. A screen without the part counts as
// not shown.
bool UIBonusIntro::UnlockPartShown() const {
  const engine::GameObject* part = UnlockPart();
  return part && part->ActiveSelf();
}

// Opens the unlock part when a character is due, otherwise goes straight to the leave buttons. A
// repeated call while the part is open must stop here: ShowNewCharacter would run again and note
// the equipped id a second time.
void UIBonusIntro::RevealNewCharacter() {
  if (UnlockPartShown()) return;
  if (DueCharacter() < 0) {
    // Nothing new at the end of this stage (every character is out, or this one is owned already):
    // the full bar says the stage is done, and the screen leads on.
    ShowLeaveButtons();
    return;
  }
  if (engine::GameObject* part = UnlockPart()) part->SetActive(true);
  // The rest of the screen is made transparent, not inactive, so its objects keep running;
  // HideUnlockScreenUI sets the alpha back to 1.
  if (engine::GameObject* ux = ChildNamed(gameObject(), "UX"))
    if (engine::CanvasGroup* group = ux->GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
  UnlockScreenShown();
}

void UIBonusIntro::UnlockScreenShown() {
  ShowNewCharacter();
  if (engine::Transform* t = transform().Find("UnlockScreen/Buttons/NoThanksBtn"))
    if (UIOpenWithDelay* delay = t->gameObject().GetComponent<UIOpenWithDelay>()) delay->OpenAnimWithParam(1.5f);
  // Raised after the preview is equipped, so listeners run with the fighter already changed.
  Events::UnlockScreenShown(0);
}

// Puts the due character on the player's fighter as a preview and starts its winning animation. It
// ends in one of two ways: RevertCharacter brings the old one back, or ApplyNewCharResult equips
// the new one for good.
void UIBonusIntro::ShowNewCharacter() {
  Shop* shop = Shop::Instance.Get();
  if (!shop) return;
  // Must be read before the equip below: both the stored id's restoration and RevertCharacter rely
  // on it.
  prevCharacterID_ = Attributes::PlayerEquiptCharacterID();
  const int id = shop->GetCharacterUnlockAt(Attributes::ProgressLevelCache() - 1);
  shop->EquipPlayerCharacter(id, true);
  // The preview stores nothing: the equipped id stays (a write of the same value is skipped).
  if (Attributes::PlayerEquiptCharacterID() != prevCharacterID_)
    Attributes::SetPlayerEquiptCharacterID(prevCharacterID_);
  // Stays false when the character offered is the one already equipped, as nothing then differs
  // from before.
  previewing_ = id != prevCharacterID_;
  if (FighterController* p = Fighter::Player.Get()) {
    if (engine::Animator* a = p->animator.Get()) {
      a->SetInteger("Win", 1);
      a->Play("Win1");
    }
  }
}

// The way out without a claim: the old character returns first, then the part closes. A successful
// claim skips the first step and calls HideUnlockScreenUI directly.
void UIBonusIntro::HideUnlockScreen() {
  RevertCharacter();
  HideUnlockScreenUI();
}

// Valid only after ShowNewCharacter has noted the previous id. Passes true like the preview,
// whereas the claim passes false.
void UIBonusIntro::RevertCharacter() {
  if (Shop* shop = Shop::Instance.Get()) shop->EquipPlayerCharacter(prevCharacterID_, true);
  previewing_ = false;
}

void UIBonusIntro::HideUnlockScreenUI() {
  Events::UnlockScreenHidden(0);
  ShowLeaveButtons();
  if (engine::GameObject* part = UnlockPart()) part->SetActive(false);
  if (engine::GameObject* ux = ChildNamed(gameObject(), "UX"))
    if (engine::CanvasGroup* group = ux->GetComponent<engine::CanvasGroup>()) group->alpha = 1.0f;
}

// Undoes what OnEnable did to the buttons in a bonus round. Making the second button interactable
// matters as much as showing it, since OnEnable switched off both.
void UIBonusIntro::ShowLeaveButtons() {
  if (engine::GameObject* b = getMoreButton.Get()) b->SetActive(true);
  if (engine::GameObject* b = noThanksButton.Get()) {
    if (UIOpenWithDelay* delay = b->GetComponent<UIOpenWithDelay>()) delay->OpenAnimWithParam(1.0f);
    if (engine::Button* button = b->GetComponent<engine::Button>()) button->interactable = true;
    b->SetActive(true);
  }
}

void UIBonusIntro::ApplyNewCharacter() {
  // One advertisement at a time: a second press while it runs is not a second request.
  if (claimPending_) return;
  // Set before the request, so that an answer arriving within the call itself can clear it; set
  // afterwards, it would stay true and block later presses.
  claimPending_ = true;
  // The answer may come after the screen is destroyed; the handle then gives null and the answer
  // is dropped.
  engine::Handle<UIBonusIntro> self(this);
  LevelSelector::ShowRewardedAd(
      "CharacterUnlockScreen", Attributes::ProgressLevelCache() - 1,
      [self](bool success) {
        if (UIBonusIntro* screen = self.Get()) screen->ApplyNewCharResult(success);
      },
      false);
}

// The pending flag is cleared on either outcome. After a failed advertisement the part stays open
// with the preview on, so the player can press again or decline.
void UIBonusIntro::ApplyNewCharResult(bool success) {
  claimPending_ = false;
  if (!success) return;
  Shop* shop = Shop::Instance.Get();
  if (!shop) return;
  shop->EquipPlayerCharacter(shop->GetCharacterUnlockAt(Attributes::ProgressLevelCache() - 1), false);
  previewing_ = false;
  HideUnlockScreenUI();
}

// Shows the share of the stage reached: progress levels 2, 3, 4 and 5 give 25, 50, 75 and 100%,
// and 6 starts over at 25%. The text takes the target at once while the bar runs there in half a
// second.
void UIBonusIntro::SetPercent() {
  engine::Image* img = percentImg.Get();
  if (!img) return;
  const int level = Attributes::ProgressLevelCache();
  const int a = (level - 2) % 4;
  // The first step of a stage starts from an empty bar; otherwise it would run backwards from the
  // last stage's 100% to 25%. Later steps go on from the fill the image has.
  if (a == 0) img->fillAmount = 0.0f;
  const float to = TargetFill(level);
  if (engine::Text* t = percentText.Get()) t->SetText(std::to_string(int(std::lround(to * 100.0f))) + "%");
  // A fill still running from an earlier call would write to the same image as the new one.
  fill_.Kill();
  engine::Handle<engine::Image> image(img);
  fill_ = engine::Tweens::Value(img, img->fillAmount, to, 0.5f, [image](float v) {
    if (engine::Image* i = image.Get()) i->fillAmount = v;
  });
}

// ---- LevelProgressBar ---------------------------------------------------------------------------

void LevelProgressBar::OnCreate() {
  // The alternative layouts look up their children on each redraw, so only the standard bar keeps
  // its number texts. Those sit on the first child of children 0 to 2; the fourth gets no number.
  if (alternativeBar) return;
  for (int k = 0; k < 3; ++k) {
    engine::GameObject* child = ChildAt(gameObject(), k);
    engine::GameObject* number = child ? ChildAt(*child, 0) : nullptr;
    if (number) lvText[size_t(k)] = number->GetComponent<engine::Text>();
  }
}

void LevelProgressBar::OnEnable() {
  // Only the alternative bars follow the round's events; the standard one is redrawn when it is
  // enabled.
  if (alternativeBar) {
    AddEvent(EventName::PlayerWin, IntAction::Of<&LevelProgressBar::SetProgress>(this));
    AddEvent(EventName::RoundReset, IntAction::Of<&LevelProgressBar::SetProgress>(this));
    AddEvent(EventName::PlayerLost, IntAction::Of<&LevelProgressBar::SetProgressFail>(this));
  }
  SetProgress(0);
}

// Redraws the whole bar from the cached progress level in one of three layouts: numbers with a
// sign, crosses, or tinted images. Missing children are skipped.
void LevelProgressBar::SetProgress(int val) {
  // The hub's integers mean nothing here: only the failure handler asks for the mark.
  const int level = Attributes::ProgressLevelCache();
  engine::GameObject& bar = gameObject();
  auto imageOf = [](engine::GameObject* o) { return o ? o->GetComponent<engine::Image>() : nullptr; };
  if (!alternativeBar) {
    // At progress level 7, r is 2 and i is 1: the fill becomes 0.5, and child 1 shows its sign in
    // place of its number. A remainder of 0, as at level 5, means the last place.
    const int r = (level - 1) % 4;
    const int i = r > 0 ? r - 1 : 3;
    if (engine::Image* img = GetComponent<engine::Image>()) img->fillAmount = 0.3f * float(i) + 0.2f;
    for (int k = 0; k < 4; ++k) {
      engine::GameObject* child = ChildAt(bar, k);
      if (!child) continue;
      // Passed levels and the ones to come show their numbers; the current one its sign.
      if (engine::GameObject* n = ChildAt(*child, 0)) n->SetActive(k != i);
      if (engine::GameObject* s = ChildAt(*child, 1)) s->SetActive(k == i);
    }
    // Integer division finds where the stage's numbers start: levels 2 to 5 give 0 and the texts
    // 1, 2, 3; levels 6 to 9 give 4 and the texts 5, 6, 7.
    const int s = ((level - 2) / 4) * 4;
    for (int k = 0; k < 3; ++k)
      if (engine::Text* t = lvText[size_t(k)].Get()) t->SetText(std::to_string(s + k + 1));
    return;
  }
  if (useChildCross) {
    // Level 1 gives a remainder of -1 in C++, which the next line turns into 3 so that the index
    // stays within the four children.
    const int r = (level - 2) % 4;
    const int i = r >= 0 ? r : 3;
    for (int k = 0; k < 4; ++k) {
      engine::GameObject* child = ChildAt(bar, k);
      if (!child) continue;
      if (engine::Image* img = imageOf(child)) img->color = engine::Color::White();
      if (engine::GameObject* cross = ChildAt(*child, 0)) cross->SetActive(k <= i);
    }
    // The failed place turns red and loses the cross the loop has just given it, so this must come
    // after the loop.
    if (val == 1) {
      if (engine::GameObject* child = ChildAt(bar, i)) {
        if (engine::Image* img = imageOf(child)) img->color = kFailRed;
        if (engine::GameObject* cross = ChildAt(*child, 0)) cross->SetActive(false);
      }
    }
    return;
  }
  const int r = (level - 1) % 4;
  const int i = r >= 0 ? r : 3;
  // At level 6, i is 1 and the stage starts at 5, so the four children read 5 to 8.
  const int first = level - i;  // the stage's first level
  for (int k = 0; k < 4; ++k) {
    engine::GameObject* child = ChildAt(bar, k);
    if (engine::Image* img = imageOf(child))
      img->color = k <= i ? engine::Color::White() : engine::Color{1.0f, 1.0f, 1.0f, 0.5f};
    // A level number on the child's first child, when it has one, follows the stage.
    engine::GameObject* number = child ? ChildAt(*child, 0) : nullptr;
    if (engine::Text* t = number ? number->GetComponent<engine::Text>() : nullptr)
      t->SetText(std::to_string(first + k));
  }
  if (val == 1) {
    if (engine::Image* img = imageOf(ChildAt(bar, i))) img->color = kFailRed;
  }
}

// ---- HealthBar ----------------------------------------------------------------------------------

void HealthBar::OnCreate() {
  if (engine::RectTransform* mark = whiteMark.Get()) mark->gameObject().SetActive(false);
}

// Sets the real fill at once and lets the red one follow, so the loss stays visible for a moment.
// The white mark stands at the new value until the red fill arrives. An amount of 0 puts it at the
// minimum position and 1 at the maximum; with limits of -100 and 100, an amount of 0.75 gives 50.
void HealthBar::UpdateHealthBar(float amount) {
  engine::RectTransform* mark = whiteMark.Get();
  if (mark) mark->gameObject().SetActive(true);
  if (engine::Image* fill = fillImage.Get()) fill->fillAmount = amount;
  if (mark)
    mark->anchoredPosition = {whiteMarkMinimumXPos + (whiteMarkMaximumXPos - whiteMarkMinimumXPos) * amount, 0.0f};
  engine::Image* red = fillRedImage.Get();
  engine::Handle<engine::RectTransform> markHandle(mark);
  // With no red image, or one already at the amount, there is no tween whose end could hide the
  // mark, so the other branch hides it now.
  if (red && red->fillAmount != amount) {
    red_.Kill();
    engine::Handle<engine::Image> image(red);
    // Starts from where the red fill stands, so a second hit during the run continues without a
    // jump. The cubic ease starts slowly: from 1.0 to 0.6, it is only at 0.95 halfway through the
    // time.
    red_ = engine::Tweens::Value(red, red->fillAmount, amount, fillRedDuration,
                                 [image](float v) {
                                   if (engine::Image* i = image.Get()) i->fillAmount = v;
                                 })
               .SetEase(engine::Ease::InCubic)
               .SetRealTime()
               .OnComplete([markHandle] {
                 if (engine::RectTransform* m = markHandle.Get()) m->gameObject().SetActive(false);
               });
  } else if (mark) {
    // The mark was switched on above and has nothing to wait for.
    mark->gameObject().SetActive(false);
  }
}

// ---- UpgradeButton ------------------------------------------------------------------------------

void UpgradeButton::OnEnable() {
  // Listens only for its own kind of upgrade, but for both coin events, since either can change
  // whether the price can be paid.
  if (upgradeType == UpgradeType::Health) {
    AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&UpgradeButton::UpdateHealthButtonUI>(this));
  } else {
    AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&UpgradeButton::UpdatePowerButtonUI>(this));
  }
  AddEvent(EventName::CoinSpent, IntAction::Of<&UpgradeButton::CheckAvailability>(this));
  AddEvent(EventName::CoinEarned, IntAction::Of<&UpgradeButton::CheckAvailability>(this));
}

void UpgradeButton::OnStart() {
  // The events report changes only, so the first texts and the first availability are worked out
  // here. The handlers' integer is ignored, hence the 0.
  upgradeType == UpgradeType::Health ? UpdateHealthButtonUI(0) : UpdatePowerButtonUI(0);
  CheckAvailability(0);
}

// Does nothing while there is no player or no fighter data, leaving the texts as they were.
void UpgradeButton::UpdateHealthButtonUI(int) {
  const FighterController* p = Fighter::Player.Get();
  const FighterData* data = p ? p->fighterData.Get() : nullptr;
  if (!data) return;
  if (engine::Text* t = buttonText.Get()) t->SetText("(" + std::to_string(data->attributes.healthLevel) + ") HEALTH");
  if (engine::Text* t = requiredCoinText.Get()) t->SetText(std::to_string(data->GetRequiredCoinUpgradeHealth()));
}

void UpgradeButton::UpdatePowerButtonUI(int) {
  const FighterController* p = Fighter::Player.Get();
  const FighterData* data = p ? p->fighterData.Get() : nullptr;
  if (!data) return;
  if (engine::Text* t = buttonText.Get()) t->SetText("POWER (" + std::to_string(data->attributes.powerLevel) + ")");
  if (engine::Text* t = requiredCoinText.Get()) t->SetText(std::to_string(data->GetRequiredCoinUpgradePower()));
}

// Reads the price afresh from the fighter data on each call, as it can change with an upgrade.
// Without a player, data or button, the button's state is left alone.
void UpgradeButton::CheckAvailability(int) {
  const FighterController* p = Fighter::Player.Get();
  const FighterData* data = p ? p->fighterData.Get() : nullptr;
  engine::Button* button = GetComponent<engine::Button>();
  if (!data || !button) return;
  const int price =
      upgradeType == UpgradeType::Health ? data->GetRequiredCoinUpgradeHealth() : data->GetRequiredCoinUpgradePower();
  button->interactable = Attributes::IsCoinEnough(price);
}

namespace {
// Scene data refers to members by these strings, so renaming a method must not change its string.
const engine::Registration<UIBonusIntro> kUIBonusIntro("UIBonusIntro", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("getMoreButton", &UIBonusIntro::getMoreButton);
  t.Field("noThanksButton", &UIBonusIntro::noThanksButton);
  t.Field("percentImg", &UIBonusIntro::percentImg);
  t.Field("percentText", &UIBonusIntro::percentText);
  t.Field("animations", &UIBonusIntro::animations);
  t.Operation("ResetAnims", &UIBonusIntro::ResetAnims);
  t.Operation("SetPercent", &UIBonusIntro::SetPercent);
  t.Operation("PlayAnims", &UIBonusIntro::PlayAnims);
  t.Operation("RevealNewCharacter", &UIBonusIntro::RevealNewCharacter);
  t.Operation("UnlockScreenShown", &UIBonusIntro::UnlockScreenShown);
  t.Operation("ShowNewCharacter", &UIBonusIntro::ShowNewCharacter);
  t.Operation("HideUnlockScreen", &UIBonusIntro::HideUnlockScreen);
  t.Operation("RevertCharacter", &UIBonusIntro::RevertCharacter);
  t.Operation("HideUnlockScreenUI", &UIBonusIntro::HideUnlockScreenUI);
  t.Operation("ApplyNewCharacter", &UIBonusIntro::ApplyNewCharacter);
});
const engine::Registration<LevelProgressBar> kLevelProgressBar("LevelProgressBar", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("alternativeBar", &LevelProgressBar::alternativeBar);
  t.Field("useChildCross", &LevelProgressBar::useChildCross);
  t.Operation("SetProgress", &LevelProgressBar::SetProgress);
  t.Operation("SetProgressFail", &LevelProgressBar::SetProgressFail);
});
// Only fields are registered: UpdateHealthBar is called from code, not bound by name.
const engine::Registration<HealthBar> kHealthBar("HealthBar", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("fillImage", &HealthBar::fillImage);
  t.Field("fillRedImage", &HealthBar::fillRedImage);
  t.Field("whiteMark", &HealthBar::whiteMark);
  t.Field("fillRedDuration", &HealthBar::fillRedDuration);
  t.Field("whiteMarkMaximumXPos", &HealthBar::whiteMarkMaximumXPos);
  t.Field("whiteMarkMinimumXPos", &HealthBar::whiteMarkMinimumXPos);
});
const engine::Registration<UpgradeButton> kUpgradeButton("UpgradeButton", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("upgradeType", &UpgradeButton::upgradeType);
  t.Field("buttonText", &UpgradeButton::buttonText);
  t.Field("requiredCoinText", &UpgradeButton::requiredCoinText);
  t.Operation("UpdateHealthButtonUI", &UpgradeButton::UpdateHealthButtonUI);
  t.Operation("UpdatePowerButtonUI", &UpgradeButton::UpdatePowerButtonUI);
  t.Operation("CheckAvailability", &UpgradeButton::CheckAvailability);
});
}  // namespace

}  // namespace game
