// The browser's audio device: emscripten's OpenAL (on Web Audio) playing one streaming source that
// the engine's mixer fills on the main thread each frame, a few short blocks ahead. Browsers start
// their audio suspended until the person touches the page; the page's script resumes it at the
// first tap (platform/web/pre.js), so the tap that begins the game also turns the sound on.
#pragma once

namespace engine {
class World;
}  // namespace engine

namespace platform::web {

// Gives the world's audio the browser's output. When there is none (no Web Audio) the world keeps
// its recording device (one log line), so the game plays on in silence. True when sound is live.
bool InstallWebAudio(engine::World& world);

// What the output has done so far: blocks queued, blocks the browser has played through, times it ran
// dry, the loudest sample, and whether the source is playing at this moment (the page's test reads
// it; all zero without an output).
struct WebAudioStats {
  int blocks = 0;
  int played = 0;
  int underruns = 0;
  float peak = 0.0f;
  bool playing = false;
};
WebAudioStats WebAudioNow();

}  // namespace platform::web
