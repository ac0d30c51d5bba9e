// The identifiers of the hub's events. The values are fixed, gaps included: lists of event names set
// in scene files (particle and text triggers) store them by value, so a value never changes meaning.
// The keyboard names (100 and up) have no event behind them; subscribing one changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

enum class EventName : int32_t {
  TouchBegin = 0,
  TouchHold = 1,
  TouchEnd = 2,
  PlayerHit = 5,
  OpponentHit = 6,
  PlayerWin = 8,
  OpponentWin = 9,
  PlayerLost = 10,
  OpponentLost = 11,
  RoundReset = 12,
  CoinEarned = 16,
  CoinSpent = 17,
  PlayerPowerUpgraded = 18,
  PlayerHealthUpgraded = 19,
  AttributesSet = 20,
  PlayerReady = 21,
  OpponentReady = 22,
  PlayerWaitingForNextHit = 23,
  PowerBoostUse = 24,
  GuardUse = 25,
  RoundEnd = 26,
  RoundRestart = 27,
  ComboMoveSelected = 28,
  SettingsOpened = 29,
  SettingsClosed = 30,
  ShopOpened = 31,
  ShopClosed = 32,
  OpponentFighterSet = 33,
  PlayerFighterSet = 34,
  SceneChanged = 35,
  PlayerResurrected = 36,
  PlayerResurrectionCompleted = 37,
  MusicSlowDown = 38,
  MusicNormalized = 39,
  UnlockScreenShown = 40,
  UnlockScreenHidden = 41,
  OpponentPowerUpgraded = 42,
  OpponentHealthUpgraded = 43,
  CharacterEquip = 44,
  RewardedAdSucceeed = 45,
  PlayerHitMoment = 46,
  OpponentHitMoment = 47,
  PlayerInjureBegin = 48,
  OpponentInjureBegin = 49,
  PlayerInjureEnd = 50,
  OpponentInjureEnd = 51,
  PlayerInputDecided = 52,
  PlayerComboEnd = 53,
  OpponentComboEnd = 54,
  PlayerComboInterrupted = 55,
  OpponentComboInterrupted = 56,
  PlayerTired = 57,
  OpponentTired = 58,
  PlayerTiredAlert = 59,
  OpponentInputDecided = 60,
  RoundBegin = 61,
  PlayerComboBegin = 62,
  OpponentComboBegin = 63,
  OpponentTiredAlert = 64,
  TimeLineEnded = 65,
  TimeLineBegin = 66,
  PowerBoostEnd = 67,
  PlayerGuardAnimBegin = 68,
  PlayerGuardAnimEnd = 69,
  HealUp = 70,
  FinishHim = 71,

  // Keyboard names: never raised, nothing behind them.
  KeyEventA = 100,
  KeyEventS = 101,
  KeyEventD = 102,
  KeyUpEventF = 103,
  KeyUpEventG = 104,
  KeyUpEventH = 105,
  KeyUpEventJ = 106,
  KeyEventQ = 107,
  KeyEventW = 108,
  KeyEventE = 109,
  KeyUpEventR = 110,
  KeyUpEventT = 111,
  KeyUpEventY = 112,
  KeyUpEventU = 113,
  KeyEventZ = 114,
  KeyEventX = 115,
  KeyUpEventC = 116,
  KeyUpEventV = 117,
  KeyUpEventB = 118,
  KeyUpEventN = 119,
  KeyUpEvent1 = 120,
  KeyUpEvent2 = 121,
  KeyUpEvent3 = 122,
  KeyUpEvent4 = 123,
  KeyUpEvent5 = 124,
  KeyUpEvent6 = 125,
};

// The enumeration name ("PlayerHit"), or the decimal value for a value that has no name.
std::string ToString(EventName name);
// The value of an enumeration name; false when there is none by that name (scene files and scripts
// may name events by text).
bool ParseEventName(std::string_view text, EventName& out);

}  // namespace game
