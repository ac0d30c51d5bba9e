// The hub's events, their lookup by name, and the enumeration names.
#include "game/core/events.h"

#include <array>

namespace game {

constinit IntEvent Events::TouchBegin{"TouchBegin", 0};
constinit IntEvent Events::TouchHold{"TouchHold", 1};
constinit IntEvent Events::TouchEnd{"TouchEnd", 2};
constinit IntEvent Events::PlayerReady{"PlayerReady", 21};
constinit IntEvent Events::OpponentReady{"OpponentReady", 22};
constinit IntEvent Events::PlayerHit{"PlayerHit", 5};
constinit IntEvent Events::OpponentHit{"OpponentHit", 6};
constinit IntEvent Events::PowerBarStopped{"PowerBarStopped", -1};
constinit IntEvent Events::PlayerWin{"PlayerWin", 8};
constinit IntEvent Events::OpponentWin{"OpponentWin", 9};
constinit IntEvent Events::PlayerLost{"PlayerLost", 10};
constinit IntEvent Events::OpponentLost{"OpponentLost", 11};
constinit IntEvent Events::RoundReset{"RoundReset", 12};
constinit IntEvent Events::PowerBarShown{"PowerBarShown", -1};
constinit IntEvent Events::PowerBarHid{"PowerBarHid", -1};
constinit IntEvent Events::HitPowerSuccessRateDecided{"HitPowerSuccessRateDecided", -1};
constinit IntEvent Events::PlayerWaitingForNextHit{"PlayerWaitingForNextHit", 23};
constinit IntEvent Events::RoundBegin{"RoundBegin", 61};
constinit IntEvent Events::RoundEnd{"RoundEnd", 26};
constinit IntEvent Events::RoundRestart{"RoundRestart", 27};
constinit IntEvent Events::ComboMoveSelected{"ComboMoveSelected", 28};
constinit IntEvent Events::OpponentFighterSet{"OpponentFighterSet", 33};
constinit IntEvent Events::PlayerFighterSet{"PlayerFighterSet", 34};
constinit IntEvent Events::SceneChanged{"SceneChanged", 35};
constinit IntEvent Events::PlayerResurrected{"PlayerResurrected", 36};
constinit IntEvent Events::PlayerResurrectionCompleted{"PlayerResurrectionCompleted", 37};
constinit IntEvent Events::MusicSlowDown{"MusicSlowDown", 38};
constinit IntEvent Events::MusicNormalized{"MusicNormalized", 39};
constinit IntEvent Events::UnlockScreenShown{"UnlockScreenShown", 40};
constinit IntEvent Events::UnlockScreenHidden{"UnlockScreenHidden", 41};
constinit IntEvent Events::RewardedAdSucceeed{"RewardedAdSucceeed", 45};
constinit IntEvent Events::PlayerHitMoment{"PlayerHitMoment", 46};
constinit IntEvent Events::OpponentHitMoment{"OpponentHitMoment", 47};
constinit IntEvent Events::PlayerInjureBegin{"PlayerInjureBegin", 48};
constinit IntEvent Events::OpponentInjureBegin{"OpponentInjureBegin", 49};
constinit IntEvent Events::PlayerInjureEnd{"PlayerInjureEnd", 50};
constinit IntEvent Events::OpponentInjureEnd{"OpponentInjureEnd", 51};
constinit IntEvent Events::PlayerInputDecided{"PlayerInputDecided", 52};
constinit IntEvent Events::OpponentInputDecided{"OpponentInputDecided", 60};
constinit IntEvent Events::PlayerComboEnd{"PlayerComboEnd", 53};
constinit IntEvent Events::OpponentComboEnd{"OpponentComboEnd", 54};
constinit IntEvent Events::PlayerComboInterrupted{"PlayerComboInterrupted", 55};
constinit IntEvent Events::OpponentComboInterrupted{"OpponentComboInterrupted", 56};
constinit IntEvent Events::PlayerTired{"PlayerTired", 57};
constinit IntEvent Events::OpponentTired{"OpponentTired", 58};
constinit IntEvent Events::PlayerTiredAlert{"PlayerTiredAlert", 59};
constinit IntEvent Events::OpponentTiredAlert{"OpponentTiredAlert", 64};
constinit IntEvent Events::PlayerComboBegin{"PlayerComboBegin", 62};
constinit IntEvent Events::OpponentComboBegin{"OpponentComboBegin", 63};
constinit IntEvent Events::TimeLineEnded{"TimeLineEnded", 65};
constinit IntEvent Events::TimeLineBegin{"TimeLineBegin", 66};
constinit IntEvent Events::HealUp{"HealUp", 70};
constinit IntEvent Events::CoinEarned{"CoinEarned", 16};
constinit IntEvent Events::CoinSpent{"CoinSpent", 17};
constinit IntEvent Events::PlayerPowerUpgraded{"PlayerPowerUpgraded", 18};
constinit IntEvent Events::PlayerHealthUpgraded{"PlayerHealthUpgraded", 19};
constinit IntEvent Events::OpponentHealthUpgraded{"OpponentHealthUpgraded", 43};
constinit IntEvent Events::OpponentPowerUpgraded{"OpponentPowerUpgraded", 42};
constinit IntEvent Events::AttributesSet{"AttributesSet", 20};
constinit IntEvent Events::PowerBoostUse{"PowerBoostUse", 24};
constinit IntEvent Events::PowerBoostEnd{"PowerBoostEnd", 67};
constinit IntEvent Events::GuardUse{"GuardUse", 25};
constinit IntEvent Events::SettingsOpened{"SettingsOpened", 29};
constinit IntEvent Events::SettingsClosed{"SettingsClosed", 30};
constinit IntEvent Events::ShopOpened{"ShopOpened", 31};
constinit IntEvent Events::ShopClosed{"ShopClosed", 32};
constinit IntEvent Events::CharacterEquip{"CharacterEquip", 44};
constinit IntEvent Events::PlayerGuardAnimBegin{"PlayerGuardAnimBegin", 68};
constinit IntEvent Events::PlayerGuardAnimEnd{"PlayerGuardAnimEnd", 69};
constinit IntEvent Events::FinishHim{"FinishHim", 71};

namespace {

constexpr std::array<IntEvent*, 70> kAll = {
    &Events::TouchBegin,
    &Events::TouchHold,
    &Events::TouchEnd,
    &Events::PlayerReady,
    &Events::OpponentReady,
    &Events::PlayerHit,
    &Events::OpponentHit,
    &Events::PowerBarStopped,
    &Events::PlayerWin,
    &Events::OpponentWin,
    &Events::PlayerLost,
    &Events::OpponentLost,
    &Events::RoundReset,
    &Events::PowerBarShown,
    &Events::PowerBarHid,
    &Events::HitPowerSuccessRateDecided,
    &Events::PlayerWaitingForNextHit,
    &Events::RoundBegin,
    &Events::RoundEnd,
    &Events::RoundRestart,
    &Events::ComboMoveSelected,
    &Events::OpponentFighterSet,
    &Events::PlayerFighterSet,
    &Events::SceneChanged,
    &Events::PlayerResurrected,
    &Events::PlayerResurrectionCompleted,
    &Events::MusicSlowDown,
    &Events::MusicNormalized,
    &Events::UnlockScreenShown,
    &Events::UnlockScreenHidden,
    &Events::RewardedAdSucceeed,
    &Events::PlayerHitMoment,
    &Events::OpponentHitMoment,
    &Events::PlayerInjureBegin,
    &Events::OpponentInjureBegin,
    &Events::PlayerInjureEnd,
    &Events::OpponentInjureEnd,
    &Events::PlayerInputDecided,
    &Events::OpponentInputDecided,
    &Events::PlayerComboEnd,
    &Events::OpponentComboEnd,
    &Events::PlayerComboInterrupted,
    &Events::OpponentComboInterrupted,
    &Events::PlayerTired,
    &Events::OpponentTired,
    &Events::PlayerTiredAlert,
    &Events::OpponentTiredAlert,
    &Events::PlayerComboBegin,
    &Events::OpponentComboBegin,
    &Events::TimeLineEnded,
    &Events::TimeLineBegin,
    &Events::HealUp,
    &Events::CoinEarned,
    &Events::CoinSpent,
    &Events::PlayerPowerUpgraded,
    &Events::PlayerHealthUpgraded,
    &Events::OpponentHealthUpgraded,
    &Events::OpponentPowerUpgraded,
    &Events::AttributesSet,
    &Events::PowerBoostUse,
    &Events::PowerBoostEnd,
    &Events::GuardUse,
    &Events::SettingsOpened,
    &Events::SettingsClosed,
    &Events::ShopOpened,
    &Events::ShopClosed,
    &Events::CharacterEquip,
    &Events::PlayerGuardAnimBegin,
    &Events::PlayerGuardAnimEnd,
    &Events::FinishHim,
};

// Index by EventName value; null for the gaps.
struct ByValue {
  std::array<IntEvent*, 72> events{};
  ByValue() {
    for (IntEvent* e : kAll)
      if (e->Id() >= 0) events[size_t(e->Id())] = e;
  }
};

const ByValue& Table() {
  static const ByValue table;
  return table;
}

struct NameEntry {
  EventName value;
  const char* text;
};

constexpr NameEntry kNames[] = {
    {EventName::TouchBegin, "TouchBegin"},
    {EventName::TouchHold, "TouchHold"},
    {EventName::TouchEnd, "TouchEnd"},
    {EventName::PlayerHit, "PlayerHit"},
    {EventName::OpponentHit, "OpponentHit"},
    {EventName::PlayerWin, "PlayerWin"},
    {EventName::OpponentWin, "OpponentWin"},
    {EventName::PlayerLost, "PlayerLost"},
    {EventName::OpponentLost, "OpponentLost"},
    {EventName::RoundReset, "RoundReset"},
    {EventName::CoinEarned, "CoinEarned"},
    {EventName::CoinSpent, "CoinSpent"},
    {EventName::PlayerPowerUpgraded, "PlayerPowerUpgraded"},
    {EventName::PlayerHealthUpgraded, "PlayerHealthUpgraded"},
    {EventName::AttributesSet, "AttributesSet"},
    {EventName::PlayerReady, "PlayerReady"},
    {EventName::OpponentReady, "OpponentReady"},
    {EventName::PlayerWaitingForNextHit, "PlayerWaitingForNextHit"},
    {EventName::PowerBoostUse, "PowerBoostUse"},
    {EventName::GuardUse, "GuardUse"},
    {EventName::RoundEnd, "RoundEnd"},
    {EventName::RoundRestart, "RoundRestart"},
    {EventName::ComboMoveSelected, "ComboMoveSelected"},
    {EventName::SettingsOpened, "SettingsOpened"},
    {EventName::SettingsClosed, "SettingsClosed"},
    {EventName::ShopOpened, "ShopOpened"},
    {EventName::ShopClosed, "ShopClosed"},
    {EventName::OpponentFighterSet, "OpponentFighterSet"},
    {EventName::PlayerFighterSet, "PlayerFighterSet"},
    {EventName::SceneChanged, "SceneChanged"},
    {EventName::PlayerResurrected, "PlayerResurrected"},
    {EventName::PlayerResurrectionCompleted, "PlayerResurrectionCompleted"},
    {EventName::MusicSlowDown, "MusicSlowDown"},
    {EventName::MusicNormalized, "MusicNormalized"},
    {EventName::UnlockScreenShown, "UnlockScreenShown"},
    {EventName::UnlockScreenHidden, "UnlockScreenHidden"},
    {EventName::OpponentPowerUpgraded, "OpponentPowerUpgraded"},
    {EventName::OpponentHealthUpgraded, "OpponentHealthUpgraded"},
    {EventName::CharacterEquip, "CharacterEquip"},
    {EventName::RewardedAdSucceeed, "RewardedAdSucceeed"},
    {EventName::PlayerHitMoment, "PlayerHitMoment"},
    {EventName::OpponentHitMoment, "OpponentHitMoment"},
    {EventName::PlayerInjureBegin, "PlayerInjureBegin"},
    {EventName::OpponentInjureBegin, "OpponentInjureBegin"},
    {EventName::PlayerInjureEnd, "PlayerInjureEnd"},
    {EventName::OpponentInjureEnd, "OpponentInjureEnd"},
    {EventName::PlayerInputDecided, "PlayerInputDecided"},
    {EventName::PlayerComboEnd, "PlayerComboEnd"},
    {EventName::OpponentComboEnd, "OpponentComboEnd"},
    {EventName::PlayerComboInterrupted, "PlayerComboInterrupted"},
    {EventName::OpponentComboInterrupted, "OpponentComboInterrupted"},
    {EventName::PlayerTired, "PlayerTired"},
    {EventName::OpponentTired, "OpponentTired"},
    {EventName::PlayerTiredAlert, "PlayerTiredAlert"},
    {EventName::OpponentInputDecided, "OpponentInputDecided"},
    {EventName::RoundBegin, "RoundBegin"},
    {EventName::PlayerComboBegin, "PlayerComboBegin"},
    {EventName::OpponentComboBegin, "OpponentComboBegin"},
    {EventName::OpponentTiredAlert, "OpponentTiredAlert"},
    {EventName::TimeLineEnded, "TimeLineEnded"},
    {EventName::TimeLineBegin, "TimeLineBegin"},
    {EventName::PowerBoostEnd, "PowerBoostEnd"},
    {EventName::PlayerGuardAnimBegin, "PlayerGuardAnimBegin"},
    {EventName::PlayerGuardAnimEnd, "PlayerGuardAnimEnd"},
    {EventName::HealUp, "HealUp"},
    {EventName::FinishHim, "FinishHim"},
    {EventName::KeyEventA, "KeyEventA"},
    {EventName::KeyEventS, "KeyEventS"},
    {EventName::KeyEventD, "KeyEventD"},
    {EventName::KeyUpEventF, "KeyUpEventF"},
    {EventName::KeyUpEventG, "KeyUpEventG"},
    {EventName::KeyUpEventH, "KeyUpEventH"},
    {EventName::KeyUpEventJ, "KeyUpEventJ"},
    {EventName::KeyEventQ, "KeyEventQ"},
    {EventName::KeyEventW, "KeyEventW"},
    {EventName::KeyEventE, "KeyEventE"},
    {EventName::KeyUpEventR, "KeyUpEventR"},
    {EventName::KeyUpEventT, "KeyUpEventT"},
    {EventName::KeyUpEventY, "KeyUpEventY"},
    {EventName::KeyUpEventU, "KeyUpEventU"},
    {EventName::KeyEventZ, "KeyEventZ"},
    {EventName::KeyEventX, "KeyEventX"},
    {EventName::KeyUpEventC, "KeyUpEventC"},
    {EventName::KeyUpEventV, "KeyUpEventV"},
    {EventName::KeyUpEventB, "KeyUpEventB"},
    {EventName::KeyUpEventN, "KeyUpEventN"},
    {EventName::KeyUpEvent1, "KeyUpEvent1"},
    {EventName::KeyUpEvent2, "KeyUpEvent2"},
    {EventName::KeyUpEvent3, "KeyUpEvent3"},
    {EventName::KeyUpEvent4, "KeyUpEvent4"},
    {EventName::KeyUpEvent5, "KeyUpEvent5"},
    {EventName::KeyUpEvent6, "KeyUpEvent6"},
};

}  // namespace

IntEvent* Events::Find(EventName name) {
  const auto v = int32_t(name);
  const auto& t = Table().events;
  if (v < 0 || size_t(v) >= t.size()) return nullptr;
  return t[size_t(v)];
}

void Events::AddEvent(EventName name, const IntAction& action) {
  if (IntEvent* e = Find(name)) e->Add(action);
}

void Events::RemoveEvent(EventName name, const IntAction& action) {
  if (IntEvent* e = Find(name)) e->Remove(action);
}

void Events::Reset() {
  for (IntEvent* e : kAll) e->Clear();
}

std::string ToString(EventName name) {
  for (const NameEntry& n : kNames)
    if (n.value == name) return n.text;
  return std::to_string(int32_t(name));
}

bool ParseEventName(std::string_view text, EventName& out) {
  for (const NameEntry& n : kNames) {
    if (text == n.text) {
      out = n.value;
      return true;
    }
  }
  return false;
}

}  // namespace game
