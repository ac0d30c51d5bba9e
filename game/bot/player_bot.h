// The bot that plays the player's side like a decent human, through the controls a player has: the
// attack buttons "X" and "O", the guard button "Defence", a touch on the open screen (to begin a round,
// and to attack in the scheme without buttons) and the finishing bar's button. Its skill (0 clumsy,
// 1 sharp) sets its reaction time and how often it slips; every choice is drawn from its own seeded
// random stream, so a seed replays its play exactly without disturbing the fight's own draws.
//
// Three parts: BotView (what it sees of the fight, read afresh each frame), PlayerBot (the decisions)
// and BotHands (its fingers; EngineBotHands puts them on the engine's touch feed). The headless runner
// reads the view, ticks the bot once per frame before the frame runs, and the touches take effect in
// that frame's input phase, as a player's would.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/core/event_registry.h"
#include "game/core/game_settings.h"
#include "game/ui/kept_space.h"

namespace engine {
class Button;
class GameObject;
class World;
}  // namespace engine

namespace game {

// The things a finger can go down on: the fight's controls, then the buttons of the screens between
// rounds (the win screen's claim and no-thanks, the unlock screen's continue, the loss screen's
// retry and revival, the upgrade panel's two buttons, the top bar's panels), then the new fighter's
// claim and decline on the unlock screen and a character's cell in the shop.
enum class BotControl {
  AttackX,
  AttackO,
  Guard,
  FinishBar,
  Screen,
  ClaimMore,
  NoThanks,
  Continue,
  Retry,
  Revive,
  UpgradeHealth,
  UpgradePower,
  OpenShop,
  CloseShop,
  OpenSettings,
  CloseSettings,
  GetCharacter,
  DeclineCharacter,
  ShopCharacter,  // the cell of BotHands::character
  // The fight's offers (each for a rewarded advertisement).
  PowerBoost,
  GuardBoost,
  HealUp,
  Equipment,
};
inline constexpr int kBotControlCount = 23;

// What the bot sees of the fight: what a player reads off the screen (the fighters, the stamina
// bars, the panels and the opponent's wind-up).
struct BotView {
  PlayType scheme = PlayType::FullButtons;
  bool playerPresent = false;
  bool opponentPresent = false;
  bool playerReady = false;  // the round runs and the player may attack
  bool playerDead = false;
  bool opponentDead = false;
  float playerCondition = 1.0f;  // the stamina bar, 0..1
  bool playerTired = false;      // locked out of attacking until the condition is back at 0.9
  bool playerInCombo = false;    // an attack of the player's combo is playing
  int playerStep = 0;            // which attack of its combo (0 the opening one)
  bool playerGuarding = false;
  bool opponentInCombo = false;   // the opponent is attacking
  bool opponentStunned = false;   // the finishing phase: one more blow knocks it out
  bool finishBarWaiting = false;  // the finishing bar is up and waits for its tap
  // The finishing bar's needle: where it is in its to-and-fro cycle (0..1; its best spots are 0.25
  // and 0.75), how fast it goes (cycles per real second) and how far it still coasts once tapped
  // (cycles). A negative phase when the needle cannot be read.
  float needlePhase = -1.0f;
  float needleSpeed = 0.0f;
  float needleCoast = 0.0f;
  float frameSeconds = 1.0f / 60.0f;  // the frame's real time
  // The top bar's coins and the upgrade panel's prices.
  int coins = 0;
  int healthPrice = 0;
  int powerPrice = 0;
  int progressLevel = 1;
  // The first level's button tutorial: it is running, and what it asks for now (a pulsing button or
  // the finger hint; Guard for the guard button). A new prompt has a new number.
  bool tutorialRunning = false;
  bool tutorialWaits = false;
  BotControl tutorialControl = BotControl::Screen;
  int tutorialPrompt = 0;
  // The shop's grid as its cells show it: a character claimable for an advertisement (the first in
  // the grid's order), and the owned character added last that is not the one equipped; -1 for none,
  // and both -1 while the grid is not showing.
  int shopClaimable = -1;
  int shopOwnedOther = -1;
  // The health bars, 0..1.
  float playerHealth = 1.0f;
  float opponentHealth = 1.0f;
};

// Reads the view off the live game: the fighter registry, the settings and the finishing bar.
BotView ReadBotView();

class BotHands {
 public:
  virtual ~BotHands() = default;
  int character = -1;  // the character whose shop cell BotControl::ShopCharacter is
  // The control is on screen and a finger put there now would press it (for Screen: some spot that
  // no interface element covers).
  virtual bool CanReach(BotControl control) = 0;
  // A finger goes down on the control, or lifts off it.
  virtual void Press(BotControl control) = 0;
  virtual void Release(BotControl control) = 0;
  // The bot's look at the screen for one frame's decisions: nothing on it changes in between (the
  // fingers' touches take effect in the frame's input phase).
  virtual void BeginLook() {}
  virtual void EndLook() {}
};

// Fingers on the engine's touch feed. Each press is a new finger with the lowest free id, as a phone
// numbers them, so a lone tap is finger 0. The buttons are found by their object names.
class EngineBotHands final : public BotHands {
 public:
  explicit EngineBotHands(engine::World& world) : world_(world) {}

  bool CanReach(BotControl control) override;
  void Press(BotControl control) override;
  void Release(BotControl control) override;
  void BeginLook() override;
  void EndLook() override;

  // The object names of the controls.
  static constexpr const char* kAttackX = "X";
  static constexpr const char* kAttackO = "O";
  static constexpr const char* kGuard = "Defence";
  static constexpr const char* kFinishBar = "BarButton";
  static constexpr const char* kClaimMore = "GetExtraCoinBtn";
  // A name with a "/" is the end of the button's path (two screens have a "NoThanksBtn").
  static constexpr const char* kNoThanks = "Claim/NoThanksBtn";
  static constexpr const char* kContinue = "ContinueBtn";
  static constexpr const char* kRetry = "RetryBtn";
  static constexpr const char* kRevive = "ReviveBtn";
  static constexpr const char* kUpgradeHealth = "HealthUpgradeBtn";
  static constexpr const char* kUpgradePower = "PowerUpgradeBtn";
  static constexpr const char* kOpenShop = "ShopButton";
  static constexpr const char* kCloseShop = "CloseShopBtn";
  static constexpr const char* kOpenSettings = "Settings";
  static constexpr const char* kCloseSettings = "CloseSettingsBtn";
  static constexpr const char* kGetCharacter = "GetCharacterBtn";
  static constexpr const char* kDeclineCharacter = "Buttons/NoThanksBtn";
  static constexpr const char* kShopCharacter = "Character";  // followed by the id
  static constexpr const char* kPowerBoost = "PowerBoostBtn";
  static constexpr const char* kGuardBoost = "GuardBoostBtn";
  static constexpr const char* kHealUp = "HealUpBtn";
  static constexpr const char* kEquipment = "EquipmentBtn";
  static const char* NameOf(BotControl control);

 private:
  bool Point(BotControl control, engine::Vec2& out);
  engine::Button* FindButton(BotControl control);

  engine::World& world_;
  std::array<engine::Handle<engine::Button>, kBotControlCount> buttons_{};
  std::array<int, kBotControlCount> finger_ = NoFingers();
  static std::array<int, kBotControlCount> NoFingers() {
    std::array<int, kBotControlCount> a{};
    a.fill(-1);
    return a;
  }
  std::array<engine::Vec2, kBotControlCount> at_{};
  // Where each control's button lies on the screen, laid out again only when the interface changes.
  std::array<KeptSpace, kBotControlCount> spaces_{};
  // The hierarchy version each control's button was last found good (or missing) at: until the
  // hierarchy changes, it still is.
  std::array<uint64_t, kBotControlCount> checked_{};
  std::vector<engine::Button*> scratch_;
  int cachedCharacter_ = -1;      // the character of the cached ShopCharacter button
  uint64_t searchedVersion_ = 0;  // the hierarchy version of the last search of the scene for the other controls
  // The objects whose name is a control's (the end of its path), with the controls' bits, as of
  // World::ObjectsVersion namedVersion_.
  struct NamedObject {
    engine::GameObject* object;
    uint32_t controls;
  };
  std::vector<NamedObject> named_;
  uint64_t namedVersion_ = 0;
};

struct BotStats {
  int attacks = 0;   // attack taps (mistaken ones included)
  int combos = 0;    // combos begun
  int guards = 0;    // times it took up its guard
  int mistakes = 0;  // slips its skill let through
  int finishTaps = 0;
  int claims = 0;    // claim-more presses (the advertisement decides the rest)
  int noThanks = 0;  // plain rewards taken
  int revivals = 0;  // revival presses
  int retries = 0;
  int upgrades = 0;         // upgrades bought with coins
  int panels = 0;           // looks into the shop or the settings panel
  int characterClaims = 0;  // new fighters claimed (unlock screen or shop; the advertisement decides)
  int characterEquips = 0;  // owned fighters equipped in the shop
  int offers = 0;           // fight offers pressed (the advertisement decides the rest)
};

class PlayerBot {
 public:
  PlayerBot(float skill, uint64_t seed);
  // The bot's own seed for a run's seed: a stream apart from the fight's.
  static uint64_t SeedFor(uint64_t runSeed) { return runSeed ^ 0x9e3779b97f4a7c15ull; }
  ~PlayerBot();
  PlayerBot(const PlayerBot&) = delete;
  PlayerBot& operator=(const PlayerBot&) = delete;

  // One frame: looks at the fight and moves its fingers. `realSeconds` is the frame's real time (a
  // player's reactions do not slow down in a hit-stop).
  void Tick(const BotView& view, float realSeconds, BotHands& hands);

  float Skill() const { return skill_; }
  const BotStats& Stats() const { return stats_; }

  // Hub handlers.
  void RoundReset(int);
  void RoundBegin(int);
  void RoundEnd(int);
  void OpponentComboBegin(int);
  void FinishHim(int);

 private:
  struct Tap {
    BotControl control = BotControl::Screen;
    double liftAt = -1.0;  // negative: no finger down
  };

  float ReactionSeconds();
  bool Chance(float probability);
  bool Slip(float chanceAtSkill0);
  void TapControl(BotControl control, BotHands& hands);
  void LiftDueFingers(BotHands& hands);
  void ReleaseEverything(BotHands& hands);
  void BeginRound(BotHands& hands);
  void Guard(const BotView& view, BotHands& hands);
  void Attack(const BotView& view, BotHands& hands);
  void Finish(const BotView& view, BotHands& hands);
  // Does what the button tutorial asks, a reaction time after it asks. True while it holds the bot.
  bool FollowTutorial(const BotView& view, BotHands& hands);
  BotControl PickAttack(const BotView& view);
  void ComboOver();  // the combo is over: the next one a reaction time (and maybe a hesitation) later
  // Between rounds: the result screens and the upgrade panel. True while one of them holds it.
  bool Screens(const BotView& view, BotHands& hands);
  // During the fight: takes an offer that its policy wants (see docs/fight-hud.md). True on the
  // frame it presses one.
  bool TakeOffer(const BotView& view, BotHands& hands);

  float skill_;
  float clumsiness_;  // 0 at skill 1, 1 at skill 0: scales the chance of every slip
  engine::Random random_;
  EventRegistrations hub_;
  BotStats stats_;
  double now_ = 0.0;

  // Fingers down for a tap, lifted a moment later.
  std::array<Tap, 4> taps_{};
  bool released_ = true;  // every finger is up

  // The round.
  bool roundRunning_ = false;
  bool wantsBegin_ = true;  // a round waits for the touch that begins it
  double beginAt_ = 0.0;

  // Guard.
  bool opponentWindUp_ = false;  // the opponent's combo began and the bot has not answered it yet
  double guardAt_ = -1.0;        // when its guard goes up (negative: not planned)
  bool guarding_ = false;
  double guardSince_ = 0.0;
  double guardUntil_ = 0.0;  // when it lets go at the latest
  double opponentQuietSince_ = -1.0;

  // Attack.
  int sent_ = 0;           // inputs given in the running combo
  int awaitStep_ = 0;      // the attack step whose start the next input waits for
  bool stepSeen_ = false;  // it has started; the next input is due at nextActAt_
  double nextActAt_ = 0.0;
  double comboDeadline_ = 0.0;
  float startCondition_ = 0.9f;  // the stamina it waits for before opening a combo
  double doubleTapAt_ = -1.0;    // a slip: the same button again a moment later
  BotControl lastAttack_ = BotControl::AttackX;

  // The screens between rounds.
  double screenAt_ = -1.0;                      // when it presses the next screen button (negative: not planned)
  BotControl screenSeen_ = BotControl::Screen;  // the button it has been reading up to
  bool claimTried_ = false;    // this win's claim was pressed (a refused advertisement leaves no thanks)
  bool claimDecided_ = false;  // whether it claims this win is drawn once
  bool wantsClaim_ = false;
  bool reviveTried_ = false;                  // this loss's revival was pressed
  bool shoppingDone_ = false;                 // this reset's upgrades are bought
  bool browsed_ = false;                      // this reset's look into the shop or the settings is decided
  BotControl browseTo_ = BotControl::Screen;  // the panel it will open (Screen: none)
  double panelWait_ = -1.0;                   // until then it waits for the panel it opened
  bool unlockDecided_ = false;                // whether it claims this stage's new fighter is drawn once
  bool wantsCharacter_ = false;
  bool characterTried_ = false;  // this new fighter's claim was pressed
  int shopTarget_ = -2;          // the cell it presses in the open shop (-1 none, -2 not decided yet)

  // The button tutorial.
  int tutorialAnswered_ = 0;  // the prompt number it has answered (or is answering)
  double tutorialAt_ = -1.0;  // when it answers the prompt (negative: answered)
  // The fight's offers: each pressed at most once a round, a moment after it was seen.
  std::array<bool, 4> offerTried_{};
  double offerAt_ = -1.0;  // when it presses the offer it has seen (negative: none seen)

  // Finishing bar.
  bool finishSeen_ = false;
  double finishTapAt_ = -1.0;
  float finishAimError_ = 0.0f;  // cycles: where its eye puts the best spot, off by this much
};

}  // namespace game
