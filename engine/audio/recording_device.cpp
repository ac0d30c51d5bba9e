// The recording device (see recording_device.h).
#include "engine/audio/recording_device.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace engine {
namespace {

// Walks up to the root, putting each parent's name in front: "Effect" becomes
// "CommonAudio/Effect".
std::string ObjectPath(const GameObject& object) {
  std::string path = object.Name();
  for (const Transform* t = object.transform().Parent(); t; t = t->Parent()) path = t->gameObject().Name() + "/" + path;
  return path;
}

}  // namespace

RecordingAudioDevice::RecordingAudioDevice() = default;
RecordingAudioDevice::~RecordingAudioDevice() = default;

void RecordingAudioDevice::OnVoiceEvent(const VoiceEvent& event) {
  // Returns before any strings are built when nobody would read the record.
  if (!keepRecords_ && !listener_) return;
  PlayRecord r;
  r.kind = event.kind;
  r.voice = event.voice;
  // Names are copied as text, so a record stays readable after its clip or object is gone.
  if (event.clip) r.clip = event.clip->Name();
  if (event.source) r.source = ObjectPath(event.source->gameObject());
  r.volume = event.volume;
  r.pitch = event.pitch;
  r.gain = event.gain;
  r.effectivePitch = event.effectivePitch;
  r.loop = event.loop;
  r.gameTime = event.gameTime;
  r.frame = event.frame;
  // Must run before the record is moved into the list below.
  if (listener_) listener_(r);
  if (keepRecords_) records_.push_back(std::move(r));
}

void RecordingAudioDevice::SetCapture(bool on) {
  capture_ = on;
  // The feed and mixer are made once and kept when capture is switched off; the mixer refers to
  // the feed, so the feed is made first.
  if (on && !feed_) {
    feed_ = std::make_unique<VoiceFeed>();
    mixer_ = std::make_unique<DeviceMixer>(*feed_);
  }
}

void RecordingAudioDevice::RenderSeconds(double seconds) {
  if (!capture_) return;
  owedFrames_ += seconds * kMixRate;
  const int64_t frames = int64_t(owedFrames_);
  // Carries the fraction of a frame over so rounding does not build up. At 48 kHz, calls of
  // 0.01001 s owe 480.48 frames each: the first two render 480, the third 481.
  owedFrames_ -= double(frames);
  constexpr int kBlock = 512;
  float block[kBlock * 2];
  for (int64_t done = 0; done < frames;) {
    // The last block may be short: 1200 frames go out as 512, 512 and 176.
    const int n = int(std::min<int64_t>(kBlock, frames - done));
    if (paused_) {
      // Silence is still captured while paused, but the mixer isn't run, so its voices keep their
      // places.
      std::fill(block, block + n * 2, 0.0f);
    } else {
      mixer_->Render(block, n);
    }
    captured_.insert(captured_.end(), block, block + n * 2);
    done += n;
  }
}

void RecordingAudioDevice::Submit(const VoiceSnapshot& snapshot, float realSeconds) {
  if (!capture_) return;
  // The frame that just ended was playing the previous snapshot; the new one plays from now on.
  RenderSeconds(realSeconds);
  feed_->Publish(snapshot);
}

}  // namespace engine
