// The browser build's entry: the game on the page's canvas, with the browser's sound, vibration and
// device answers, saving its store into the browser's storage. The page's address may ask for a
// start: ?bot=1 lets the bot play (&skill=0.9), &seed=N, &scene=NAME. Two functions serve the
// page's test: the store as JSON, and where a named button shows on the page.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/store/save_folder.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/bot/player_bot.h"
#include "game/core/int_event.h"
#include "game/game.h"
#include "game/services/simulated_ad_panel.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_haptics.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_system.h"

namespace {

EM_JS(char*, brio_query, (const char* name), {
  var v = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (v == null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// A parameter of the page's address (?name=value), or empty.
std::string Query(const char* name) {
  char* text = brio_query(name);
  if (!text) return {};
  std::string value(text);
  std::free(text);
  return value;
}

struct WebGame {
  std::unique_ptr<engine::SqliteStore> store;
  std::unique_ptr<game::EngineBotHands> hands;
  std::unique_ptr<game::PlayerBot> bot;
  std::string scratch;  // the last answer handed to the page
};

WebGame* g_game = nullptr;

// Every hub event into the page's log, as the test reads them.
void ObserveEvent(void*, const game::IntEvent& event, int32_t value) {
  engine::Log::Info("Event: {} {}", event.Name(), value);
}

}  // namespace

extern "C" {

// The store's keys and values as a JSON object (the page's test reads the level and coins).
EMSCRIPTEN_KEEPALIVE const char* brio_store_json() {
  if (!g_game || !g_game->store) return "{}";
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, v] : g_game->store->All()) {
    if (v.type == engine::StoreValue::Type::Int) j[key] = v.intValue;
    if (v.type == engine::StoreValue::Type::String) j[key] = v.stringValue;
  }
  g_game->scratch = j.dump();
  return g_game->scratch.c_str();
}

// Where the active, interactable button of that object name shows on the page, as
// {"x":…,"y":…} in CSS pixels from the canvas's corner; "null" when there is none on screen.
EMSCRIPTEN_KEEPALIVE const char* brio_button_point(const char* name) {
  engine::World* world = platform::web::WebWorld();
  if (!g_game || !world || !name) return "null";
  std::vector<engine::Button*> buttons;
  world->FindObjectsOfType(buttons);
  for (engine::Button* b : buttons) {
    if (b->gameObject().Name() != name || !b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
    const engine::Vec2 centre = engine::SpaceOf(b->gameObject()).ScreenRect().Center();
    const engine::Vec2 page = platform::web::WebViewToPage(centre);
    g_game->scratch = nlohmann::json{{"x", page.x}, {"y", page.y}}.dump();
    return g_game->scratch.c_str();
  }
  return "null";
}

// What the sound output has done: {"blocks":…,"played":…,"underruns":…,"peak":…,"playing":…}.
EMSCRIPTEN_KEEPALIVE const char* brio_audio_json() {
  if (!g_game) return "null";
  const platform::web::WebAudioStats a = platform::web::WebAudioNow();
  g_game->scratch = nlohmann::json{
      {"blocks", a.blocks},
      {"played", a.played},
      {"underruns", a.underruns},
      {"peak", a.peak},
      {"playing",
       a.playing}}.dump();
  return g_game->scratch.c_str();
}

}  // extern "C"

int main() {
  platform::web::InstallWebSystemQueries();
  auto* web = new WebGame;  // lives as long as the page
  g_game = web;
  const std::string saveFolder = engine::ResolveSaveFolder("", game::kGameFolderName);
  engine::Log::Info("Brio Brawl {} in the browser; saves in {}", game::Version(), saveFolder);
  web->store = std::make_unique<engine::SqliteStore>(saveFolder + "/" + engine::kStoreFileName);
  web->store->AddWriteListener([](std::string_view, const engine::StoreValue&) { platform::web::RequestWebSave(); });
  // A store found damaged was moved aside and begun anew: both files must reach the storage.
  if (web->store->Health() != engine::StoreHealth::Ok) platform::web::RequestWebSave();
  game::IntEvent::SetObserver(&ObserveEvent, nullptr);

  platform::web::WebOptions options;
  const std::string seed = Query("seed");
  options.world = engine::WorldOptions{"", seed.empty() ? 20261223ull : std::strtoull(seed.c_str(), nullptr, 10)};
  const bool useBot = Query("bot") == "1";
  const std::string skill = Query("skill");
  options.paused = [](bool paused) {
    if (engine::World* w = platform::web::WebWorld()) w->GetSystem<engine::AudioSystem>().SetPaused(paused);
    // Hidden may be the last the page sees of the game: what is unsaved goes now.
    if (paused) platform::web::RequestWebSave();
    platform::web::FlushWebSave();
  };
  options.beforeFrame = [web](engine::World& world) {
    if (!web->bot) return;
    // The bot watches a simulated advertisement to its end, as on the desktop; its own clock runs
    // on the frame's wall time, which goes on while the advertisement stops the game under it.
    game::SimulatedAdPanel::WatchToTheEnd(world);
    web->bot->Tick(game::ReadBotView(), world.time().wallDeltaTime, *web->hands);
  };
  options.afterFrame = [](engine::World&) { platform::web::FlushWebSave(); };
  const std::string scene = Query("scene");
  // The control scheme (?controls=full|autoguard|single|none) and the first level's button tutorial
  // (?tutorial=1), as the desktop's --controls and --setting ShowButtonTutorials=1.
  std::vector<std::string> settings;
  const std::string controls = Query("controls");
  const char* const kSchemes[] = {"full", "autoguard", "single", "none"};
  for (int i = 0; i < 4; ++i)
    if (controls == kSchemes[i]) settings.push_back("FightPlayType=" + std::to_string(i + 1));
  if (!controls.empty() && settings.empty())
    engine::Log::Warning("?controls= takes full, autoguard, single or none; the default scheme plays");
  if (Query("tutorial") == "1") settings.push_back("ShowButtonTutorials=1");
  const bool ok = platform::web::RunWeb(options, [&](engine::World& world) {
    platform::web::InstallWebAudio(world);
    platform::web::InstallWebHaptics(world);
    game::StartOptions start;
    start.store = web->store.get();
    start.saveFolder = saveFolder;
    start.scene = scene;
    start.ads = "player";
    start.settings = settings;
    if (!game::Start(world, start)) return false;
    if (useBot) {
      web->hands = std::make_unique<game::EngineBotHands>(world);
      const float s = skill.empty() ? 0.9f : std::strtof(skill.c_str(), nullptr);
      web->bot = std::make_unique<game::PlayerBot>(s, game::PlayerBot::SeedFor(options.world.seed));
      engine::Log::Info("The bot plays (skill {:.2f})", s);
    }
    return true;
  });
  return ok ? 0 : 1;
}
