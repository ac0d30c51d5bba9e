// The triple buffer between the main thread and the audio thread, and the device-side voice table.
#include "engine/audio/voice_feed.h"

#include <algorithm>

namespace engine {

void VoiceFeed::Publish(const VoiceSnapshot& snapshot) {
  VoiceSnapshot& slot = slots_[back_];
  slot.count = snapshot.count;
  for (int i = 0; i < snapshot.count; ++i) {
    slot.voices[size_t(i)] = snapshot.voices[size_t(i)];
    slot.clips[size_t(i)] = snapshot.clips[size_t(i)];
  }
  // Release what the slot held beyond the new count; freeing clips here is the main thread's job.
  for (size_t i = size_t(snapshot.count); i < slot.clips.size() && slot.clips[i]; ++i) slot.clips[i].reset();
  back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3u;
}

const VoiceSnapshot& VoiceFeed::Take() {
  if (middle_.load(std::memory_order_acquire) & kFresh)
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3u;
  return slots_[front_];
}

void DeviceMixer::Follow(const VoiceSnapshot& snapshot) {
  for (size_t s = 0; s < ids_.size(); ++s) {
    if (ids_[s] == 0) continue;
    bool listed = false;
    for (int i = 0; i < snapshot.count && !listed; ++i) listed = snapshot.voices[size_t(i)].id == ids_[s];
    if (!listed) {
      ids_[s] = 0;
      voices_[s] = MixVoice{};
    }
  }
  for (int i = 0; i < snapshot.count; ++i) {
    const VoiceParams& p = snapshot.voices[size_t(i)];
    if (!p.clip || p.id == 0) continue;
    size_t slot = ids_.size();
    for (size_t s = 0; s < ids_.size(); ++s)
      if (ids_[s] == p.id) slot = s;
    if (slot == ids_.size()) {
      for (size_t s = 0; s < ids_.size() && slot == ids_.size(); ++s)
        if (ids_[s] == 0) slot = s;
      if (slot == ids_.size()) continue;  // cannot happen: a snapshot holds at most as many voices as slots
      ids_[slot] = p.id;
      voices_[slot] = MixVoice{};
      voices_[slot].samples = p.clip->Samples();
      voices_[slot].frames = p.clip->Frames();
    }
    MixVoice& v = voices_[slot];
    v.gainLeft = p.gainLeft;
    v.gainRight = p.gainRight;
    v.step = p.pitch;
    v.loop = p.loop;
  }
}

void DeviceMixer::Render(float* out, int frames) {
  Follow(feed_->Take());
  MixVoices(voices_.data(), int(voices_.size()), out, frames);
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int DeviceMixer::ActiveVoices() const {
  int n = 0;
  for (size_t s = 0; s < ids_.size(); ++s) n += ids_[s] != 0 && !voices_[s].finished;
  return n;
}

}  // namespace engine
