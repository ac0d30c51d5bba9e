// The simulated advertisement's panel (see simulated_ad_panel.h).
#include "game/services/simulated_ad_panel.h"

#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/services/offline_publisher.h"
#include "game/services/publisher_services.h"

namespace game {
namespace {

// Draws the offline publisher's current advertisement and passes the player's click back to it.
// The panel polls: each OnUpdate asks the publisher which advertisement is showing, then derives
// the countdown, the texts and the live buttons from it, so the publisher owns the timing. The
// panel itself remembers only the request number on screen and whether that request was already
// closed. Close and Skip report to the publisher, and the panel stays up until a later update
// finds no advertisement. With another kind of publisher installed it stays hidden.
void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get(); t && t->text != value) t->SetText(value);
}

}  // namespace

OfflinePublisher* SimulatedAdPanel::Offline() {
  // Asked every frame; the offline publisher is a final class, so comparing the type is the whole cast.
  PublisherServices& services = Publisher();
  // typeid on a reference to a polymorphic object gives its dynamic type. The test is exact, so it
  // would miss a derived class if the offline publisher stopped being final.
  return typeid(services) == typeid(OfflinePublisher) ? static_cast<OfflinePublisher*>(&services) : nullptr;
}

void SimulatedAdPanel::Show(bool on) {
  if (engine::GameObject* p = panel.Get(); p && p->ActiveSelf() != on) p->SetActive(on);
}

void SimulatedAdPanel::OnUpdate() {
  const OfflinePublisher* publisher = Offline();
  const SimulatedAd* ad = publisher ? publisher->ShowingAd() : nullptr;
  if (!ad) {
    Show(false);
    // Forgetting the number makes the next advertisement count as new, which clears closed_ and
    // logs it.
    shown_ = 0;
    return;
  }
  // Runs once per request number. Two advertisements back to back are told apart here even if no
  // update saw the gap between them, so the second gets a usable close button.
  if (ad->id != shown_) {
    shown_ = ad->id;
    closed_ = false;
    engine::Log::Info("Simulated advertisement on screen: {} \"{}\"",
                      ad->kind == SimulatedAd::Kind::Rewarded ? "rewarded" : "interstitial", ad->placement);
  }
  Show(true);
  const bool rewarded = ad->kind == SimulatedAd::Kind::Rewarded;
  const float wait = rewarded ? ad->secondsToReward : kInterstitialSeconds;
  const float left = std::max(0.0f, wait - ad->secondsShown);
  // A rewarded advertisement must also be complete by the publisher's own account, so the panel
  // does not announce a reward on its countdown alone.
  const bool ready = left <= 0.0f && (!rewarded || ad->Complete());
  SetText(kindText, rewarded ? "REWARDED ADVERTISEMENT" : "ADVERTISEMENT");
  SetText(placementText, "simulated, for \"" + ad->placement + "\"");
  // Rounded up so that time still left does not read as zero: an interstitial shown for 0.5 s has
  // 1.5 s left and reads "Close in 2 s".
  const int seconds = int(std::ceil(left));
  SetText(countdownText, ready      ? (rewarded ? "Reward earned" : "")
                         : rewarded ? "Reward in " + std::to_string(seconds) + " s"
                                    : "Close in " + std::to_string(seconds) + " s");
  SetText(closeText, ready && rewarded ? "CLOSE: REWARD EARNED" : "CLOSE");
  // closed_ greys the button between the click and the publisher's answer, while the advertisement
  // is still showing.
  if (engine::Button* b = closeButton.Get()) b->interactable = ready && !closed_;
  if (engine::GameObject* s = skipButton.Get()) {
    const bool skippable = rewarded && !ready && !closed_;
    if (s->ActiveSelf() != skippable) s->SetActive(skippable);
  }
}

void SimulatedAdPanel::Close() {
  OfflinePublisher* publisher = Offline();
  const SimulatedAd* ad = publisher ? publisher->ShowingAd() : nullptr;
  // Makes a second click harmless: one advertisement is closed once, whichever button was used.
  // OnUpdate lifts the block when a new request number appears.
  if (!ad || closed_) return;
  closed_ = true;
  publisher->CloseShowingAd();
}

// Same path as Close. No reward flag is passed, so the outcome is the publisher's to decide.
void SimulatedAdPanel::Skip() { Close(); }

bool SimulatedAdPanel::WatchToTheEnd(engine::World& world) {
  engine::GameObject* close = world.Find(kClosePath);  // active objects only: the panel is up
  const engine::Button* button = close ? close->GetComponent<engine::Button>() : nullptr;
  // False also covers a countdown still running, so a caller can simply try again on a later
  // frame.
  if (!button || !button->IsInteractable()) return false;
  return world.GetSystem<engine::EventSystem>().ClickButton(*close);
}

namespace {
const engine::Registration<SimulatedAdPanel> kSimulatedAdPanel("SimulatedAdPanel", [](auto& t) {
  t.Field("panel", &SimulatedAdPanel::panel);
  t.Field("kindText", &SimulatedAdPanel::kindText);
  t.Field("placementText", &SimulatedAdPanel::placementText);
  t.Field("countdownText", &SimulatedAdPanel::countdownText);
  t.Field("closeButton", &SimulatedAdPanel::closeButton);
  t.Field("closeText", &SimulatedAdPanel::closeText);
  t.Field("skipButton", &SimulatedAdPanel::skipButton);
  t.Operation("Close", &SimulatedAdPanel::Close);
  t.Operation("Skip", &SimulatedAdPanel::Skip);
});
}  // namespace

}  // namespace game
