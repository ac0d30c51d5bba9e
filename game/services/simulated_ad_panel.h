// The simulated advertisement on screen. While the offline publisher shows one (its "player" policy,
// the window's default), this panel covers the whole screen above the game: a label that says it is
// a simulated advertisement, its placement, a countdown and a close button.
//
//   rewarded       "Reward in N s" counts down the publisher's simulatedAdSeconds (real time). The
//                  close button is greyed until the countdown ends, then reads "Close: reward earned".
//                  "Skip (no reward)" closes it at any time before that, and the request is answered
//                  "not rewarded".
//   interstitial   "Close in N s" for kInterstitialSeconds, then the close button; no skip, nothing
//                  to earn.
// Either button answers the request once (the publisher answers on the next frame, and the panel
// hides when it has). While it shows it takes every touch, so the game underneath gets none; the
// Enter key clicks whichever button is live (its KeyShortcut).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class OfflinePublisher;

class SimulatedAdPanel : public engine::Component {
 public:
  static constexpr float kInterstitialSeconds = 2.0f;

  engine::Handle<engine::GameObject> panel;  // shown while an advertisement is
  engine::Handle<engine::Text> kindText;     // "REWARDED ADVERTISEMENT" or "ADVERTISEMENT"
  engine::Handle<engine::Text> placementText;
  engine::Handle<engine::Text> countdownText;
  engine::Handle<engine::Button> closeButton;  // live at the end of the countdown
  engine::Handle<engine::Text> closeText;
  engine::Handle<engine::GameObject> skipButton;  // rewarded only: closes early, no reward

  void OnUpdate() override;
  // Bound to the buttons.
  void Close();
  void Skip();

  // The publisher the panel answers for: the installed one when it is the offline publisher.
  static OfflinePublisher* Offline();
  // The bot's way through an advertisement: once the close button of the panel on screen is live,
  // click it as a finger would. True when it clicked.
  static bool WatchToTheEnd(engine::World& world);
  static constexpr const char* kClosePath = "SimulatedAd/Panel/Close";

 private:
  void Show(bool on);
  bool closed_ = false;  // this advertisement was closed; waiting for the answer
  size_t shown_ = 0;     // identity of the advertisement on screen (its request number)
};

}  // namespace game
