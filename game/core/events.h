// The hub: the one channel through which the game's components notify each other. One event per
// name, each with one integer argument, created before anything can subscribe and alive until the
// program ends; scene loads never clear them, so a subscription outlives its subscriber's scene
// unless the subscriber drops it (the component bases do that when disabled or destroyed).
//
// Raise an event by calling it: `Events::PlayerHit(step);`. Subscribe through a component base
// (BrioBase, BrioStateBase), which remembers what it subscribed. The four power-bar events have no
// EventName and can be raised and observed, but not subscribed through AddEvent.
// Everything runs on the main thread; the hub takes no locks.
#pragma once

#include <cstdint>

#include "game/core/event_name.h"
#include "game/core/int_action.h"
#include "game/core/int_event.h"

namespace game {

class Events {
 public:
  Events() = delete;

  // Appends a subscription to the event of that name. Names without an event (the keyboard names,
  // unlisted values) and null handlers are ignored.
  static void AddEvent(EventName name, const IntAction& action);
  // Drops every subscription of the pair (subscriber, operation) from that event.
  static void RemoveEvent(EventName name, const IntAction& action);
  // The event of a name, or null for a name that has none.
  static IntEvent* Find(EventName name);

  // Test fixtures only: drops every subscription of every event. Never during a raise.
  static void Reset();

  // In the order the events are created.
  static IntEvent TouchBegin;
  static IntEvent TouchHold;
  static IntEvent TouchEnd;
  static IntEvent PlayerReady;
  static IntEvent OpponentReady;
  static IntEvent PlayerHit;
  static IntEvent OpponentHit;
  static IntEvent PowerBarStopped;
  static IntEvent PlayerWin;
  static IntEvent OpponentWin;
  static IntEvent PlayerLost;
  static IntEvent OpponentLost;
  static IntEvent RoundReset;
  static IntEvent PowerBarShown;
  static IntEvent PowerBarHid;
  static IntEvent HitPowerSuccessRateDecided;
  static IntEvent PlayerWaitingForNextHit;
  static IntEvent RoundBegin;
  static IntEvent RoundEnd;
  static IntEvent RoundRestart;
  static IntEvent ComboMoveSelected;
  static IntEvent OpponentFighterSet;
  static IntEvent PlayerFighterSet;
  static IntEvent SceneChanged;
  static IntEvent PlayerResurrected;
  static IntEvent PlayerResurrectionCompleted;
  static IntEvent MusicSlowDown;
  static IntEvent MusicNormalized;
  static IntEvent UnlockScreenShown;
  static IntEvent UnlockScreenHidden;
  static IntEvent RewardedAdSucceeed;
  static IntEvent PlayerHitMoment;
  static IntEvent OpponentHitMoment;
  static IntEvent PlayerInjureBegin;
  static IntEvent OpponentInjureBegin;
  static IntEvent PlayerInjureEnd;
  static IntEvent OpponentInjureEnd;
  static IntEvent PlayerInputDecided;
  static IntEvent OpponentInputDecided;
  static IntEvent PlayerComboEnd;
  static IntEvent OpponentComboEnd;
  static IntEvent PlayerComboInterrupted;
  static IntEvent OpponentComboInterrupted;
  static IntEvent PlayerTired;
  static IntEvent OpponentTired;
  static IntEvent PlayerTiredAlert;
  static IntEvent OpponentTiredAlert;
  static IntEvent PlayerComboBegin;
  static IntEvent OpponentComboBegin;
  static IntEvent TimeLineEnded;
  static IntEvent TimeLineBegin;
  static IntEvent HealUp;
  static IntEvent CoinEarned;
  static IntEvent CoinSpent;
  static IntEvent PlayerPowerUpgraded;
  static IntEvent PlayerHealthUpgraded;
  static IntEvent OpponentHealthUpgraded;
  static IntEvent OpponentPowerUpgraded;
  static IntEvent AttributesSet;
  static IntEvent PowerBoostUse;
  static IntEvent PowerBoostEnd;
  static IntEvent GuardUse;
  static IntEvent SettingsOpened;
  static IntEvent SettingsClosed;
  static IntEvent ShopOpened;
  static IntEvent ShopClosed;
  static IntEvent CharacterEquip;
  static IntEvent PlayerGuardAnimBegin;
  static IntEvent PlayerGuardAnimEnd;
  static IntEvent FinishHim;
};

}  // namespace game
