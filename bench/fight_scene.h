// The first fight under way, headless, for the benchmarks that measure its frames: the test arena
// as the game starts it, both fighters, the opponent's decisions and the bot's fingers on the
// player's buttons, a minute into the round. Health is topped up between frames so the round never
// ends: what is measured is the middle of a fight, not its knock-out or the next level's loading.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_haptics.h"

namespace bench {

constexpr uint64_t kSeed = 7;
constexpr float kBotSkill = 0.8f;
// Frames played before measuring (a minute of play): the round begun and combos traded both ways, so
// every pool, list and routine frame the fight uses has been made.
constexpr int kWarmupFrames = 3600;

// Keeps a fighter standing: back to full health once it has lost half of it.
inline void TopUp(const engine::Handle<game::FighterController>& f) {
  if (!f) return;
  game::FighterData* d = f->fighterData.Get();
  if (!d) return;
  game::AttributeData& a = d->attributes;
  if (a.healthCurrent < 0.5f * float(a.healthCapacity)) a.healthCurrent = float(a.healthCapacity);
}

// The first fight, under way.
class Fight {
 public:
  Fight() {
    char folder[] = "/tmp/fight_bench.XXXXXX";
    if (::mkdtemp(folder)) saveFolder_ = folder;
    game::ResetStaticState();
    store_.SetInt("ProgressLevel", 1);
    world_ = std::make_unique<engine::World>(engine::WorldOptions{"", kSeed});
    platform::headless::InstallHeadlessHaptics(*world_);
    platform::headless::InstallHeadlessAudio(*world_);
    game::StartOptions options;
    options.store = &store_;
    options.saveFolder = saveFolder_;
    ok_ = game::Start(*world_, options);
    if (!ok_) return;
    hands_ = std::make_unique<game::EngineBotHands>(*world_);
    bot_ = std::make_unique<game::PlayerBot>(kBotSkill, game::PlayerBot::SeedFor(kSeed));
    for (int i = 0; i < kWarmupFrames; ++i) Frame();
    ok_ = game::GameLoop::IsGameStarted && game::Fighter::Player && game::Fighter::Opponent;
  }
  ~Fight() {
    bot_.reset();
    hands_.reset();
    world_.reset();
    game::ResetStaticState();
    std::error_code ec;
    if (!saveFolder_.empty()) std::filesystem::remove_all(saveFolder_, ec);
  }
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  bool Ok() const { return ok_; }

  void Frame() {
    bot_->Tick(game::ReadBotView(), clock_.FrameSeconds(), *hands_);
    clock_.Run(*world_, 1);
    // As a phone's backend does once it has drawn the frame: the portraits' targets now hold their
    // pictures, so their cameras draw at their own rate (Camera::refreshInterval).
    world_->GetSystem<engine::RenderSystem>().MarkDrawn();
    TopUp(game::Fighter::Player);
    TopUp(game::Fighter::Opponent);
  }

  const game::BotStats& BotStats() const { return bot_->Stats(); }
  engine::World& World() { return *world_; }
  void SetBuildFrames(bool on) { world_->GetSystem<engine::RenderSystem>().SetBuildFrames(on); }

 private:
  std::string saveFolder_;
  engine::MemoryStore store_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<game::EngineBotHands> hands_;
  std::unique_ptr<game::PlayerBot> bot_;
  platform::headless::HeadlessClock clock_;
  bool ok_ = false;
};

}  // namespace bench
