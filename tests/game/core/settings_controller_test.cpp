// The player's options: applied from the store on the first frame, toggled by the buttons, shown on
// the buttons' On/Off children, and judged by the mixers' volume.
#include "game/core/settings_controller.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "game/core/player_prefs.h"

namespace game {
namespace {

class SettingsControllerTest : public ::testing::Test {
 protected:
  // The controller's state is static and its options come from the global preferences, so both are
  // put in place before a test creates a controller.
  void SetUp() override {
    SettingsController::ResetStatics();
    SetPlayerPrefs(&store);
  }
  void TearDown() override {
    // The store is a member of the fixture and dies with it, so the preferences are detached
    // first.
    SetPlayerPrefs(nullptr);
    SettingsController::ResetStatics();
  }
  // An option button with its two children.
  engine::GameObject& Button(const char* name) {
    engine::GameObject& b = world.CreateObject(name);
    world.CreateObject("On", &b.transform());
    world.CreateObject("Off", &b.transform());
    return b;
  }
  static bool Shows(engine::GameObject& button, const char* child) {
    // Reads the child's own flag, whatever its parents' state. The child must exist, because the
    // result of Find is used unchecked.
    return button.transform().Find(child)->gameObject().ActiveSelf();
  }
  // The mixers and buttons are assigned after the component is created. That is early enough,
  // because the options are applied on the first frame and not at creation.
  SettingsController& Make() {
    auto& c = world.CreateObject("Settings").AddComponent<SettingsController>();
    c.soundEffectMixer = effects;
    c.soundEffectMixerUnscaled = effectsUnscaled;
    c.musicMixer = music;
    c.musicMixerUnscaled = musicUnscaled;
    c.soundBtn = &Button("Sound");
    c.musicBtn = &Button("Music");
    c.hapticBtn = &Button("Haptic");
    return c;
  }
  // 99 matches no volume used in these tests, so a mixer without the parameter fails a check
  // instead of passing for 0.
  static float Volume(const engine::AudioMixerPtr& m) { return m->GetFloat("Volume").value_or(99.0f); }

  engine::World world;
  engine::MemoryStore store;
  engine::AudioMixerPtr effects = engine::AudioMixer::Simple("Effects");
  engine::AudioMixerPtr effectsUnscaled = engine::AudioMixer::Simple("EffectsUnscaled");
  engine::AudioMixerPtr music = engine::AudioMixer::Simple("Music");
  engine::AudioMixerPtr musicUnscaled = engine::AudioMixer::Simple("MusicUnscaled");
};

TEST_F(SettingsControllerTest, AFreshStoreTurnsEverythingOnAtTheFirstFrame) {
  SettingsController& c = Make();
  // The instance is available from creation, one step earlier than the options, which wait for the
  // frame.
  EXPECT_EQ(SettingsController::instance.Get(), &c);
  EXPECT_FALSE(store.HasKey("SoundEffectSetting"));  // nothing before the first frame
  world.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(Volume(effects), 0.0f);
  EXPECT_FLOAT_EQ(Volume(musicUnscaled), 0.0f);
  EXPECT_TRUE(SettingsController::IsHapticEnabled());
  EXPECT_TRUE(engine::Haptics::Current()->Enabled());
  // The defaults are written back: a key that was missing holds 1 after the first frame.
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 1);
  EXPECT_EQ(store.GetInt("MusicSetting"), 1);
  EXPECT_EQ(store.GetInt("HapticSetting"), 1);
  EXPECT_TRUE(Shows(*c.soundBtn, "On"));
  EXPECT_FALSE(Shows(*c.soundBtn, "Off"));
}

TEST_F(SettingsControllerTest, StoredOffOptionsSilenceBothMixersAndToggleBack) {
  store.SetInt("SoundEffectSetting", 0);
  store.SetInt("MusicSetting", 0);
  store.SetInt("HapticSetting", 0);
  SettingsController& c = Make();
  world.Frame(1.0f / 60);
  // Off means -80 on the mixer. Each option drives a pair of mixers, and a pair only half updated
  // would leave some sounds audible.
  EXPECT_FLOAT_EQ(Volume(effects), -80.0f);
  EXPECT_FLOAT_EQ(Volume(effectsUnscaled), -80.0f);
  EXPECT_FLOAT_EQ(Volume(music), -80.0f);
  EXPECT_FLOAT_EQ(Volume(musicUnscaled), -80.0f);
  EXPECT_FALSE(engine::Haptics::Current()->Enabled());
  EXPECT_FALSE(Shows(*c.soundBtn, "On"));
  EXPECT_TRUE(Shows(*c.soundBtn, "Off"));
  EXPECT_TRUE(Shows(*c.hapticBtn, "Off"));

  // The buttons call the toggles by name.
  ASSERT_TRUE(c.CallOperation("ToggleSoundEffect"));
  ASSERT_TRUE(c.CallOperation("ToggleMusic"));
  ASSERT_TRUE(c.CallOperation("ToggleHaptic"));
  // No frame runs between the toggles and these checks, so a toggle must update mixer, store,
  // haptics and button at once.
  EXPECT_FLOAT_EQ(Volume(effects), 0.0f);
  EXPECT_FLOAT_EQ(Volume(effectsUnscaled), 0.0f);
  EXPECT_FLOAT_EQ(Volume(music), 0.0f);
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 1);
  EXPECT_EQ(store.GetInt("MusicSetting"), 1);
  EXPECT_EQ(store.GetInt("HapticSetting"), 1);
  EXPECT_TRUE(engine::Haptics::Current()->Enabled());
  EXPECT_TRUE(Shows(*c.soundBtn, "On"));
  EXPECT_FALSE(Shows(*c.soundBtn, "Off"));
  EXPECT_TRUE(Shows(*c.musicBtn, "On"));
  EXPECT_TRUE(Shows(*c.hapticBtn, "On"));
}

TEST_F(SettingsControllerTest, TheMixerDecidesWhetherAnOptionIsOn) {
  SettingsController& c = Make();
  world.Frame(1.0f / 60);
  struct Case {
    float volume;
    bool on;
  };
  // The limit is strict: above -40 counts as on, so -39 is on and -40 itself is off.
  for (const Case k :
       {Case{0.0f, true}, Case{-39.0f, true}, Case{-40.0f, false}, Case{-50.0f, false}, Case{-80.0f, false}}) {
    // Writing to the mixers directly leaves the store at 1, so the off answers can only come from
    // the volume.
    effects->SetFloat("Volume", k.volume);
    music->SetFloat("Volume", k.volume);
    EXPECT_EQ(c.IsSoundEffectEnabled(), k.on) << k.volume;
    EXPECT_EQ(c.IsMusicEnabled(), k.on) << k.volume;
  }
  // Turned down to -50 by something else, the option counts as off: a toggle turns it on.
  effects->SetFloat("Volume", -50.0f);
  // The store still says 1 while the mixer reads as off. A toggle that went by the store would
  // switch the option off and end at -80 instead of 0.
  c.ToggleSoundEffect();
  EXPECT_FLOAT_EQ(Volume(effects), 0.0f);
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 1);
}

TEST_F(SettingsControllerTest, MissingMixersAndButtonsAreSkipped) {
  auto& c = world.CreateObject("Bare").AddComponent<SettingsController>();
  // Set after the controller was created but still in time, as the stored options are read on the
  // first frame.
  store.SetInt("MusicSetting", 0);
  world.Frame(1.0f / 60);
  EXPECT_FALSE(c.IsMusicEnabled());  // the stored option answers without a mixer
  // With no mixer to judge by, the toggle flips the stored value, here from 0 to 1.
  c.ToggleMusic();
  EXPECT_EQ(store.GetInt("MusicSetting"), 1);
  EXPECT_TRUE(c.IsMusicEnabled());
  // A button without its children is skipped too.
  c.soundBtn = &world.CreateObject("Childless");
  // The missing On and Off children affect only the display; the option must still reach the
  // store.
  c.SetSoundEffect(false);
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 0);
}

TEST_F(SettingsControllerTest, TheLatestControllerIsTheInstance) {
  auto& a = world.CreateObject("A").AddComponent<SettingsController>();
  EXPECT_EQ(SettingsController::instance.Get(), &a);
  auto& b = world.CreateObject("B").AddComponent<SettingsController>();
  EXPECT_EQ(SettingsController::instance.Get(), &b);
  // Destruction takes effect during a frame, hence the Frame call before the check. The instance
  // then becomes null and does not fall back to the first controller, although that one still
  // exists.
  world.Destroy(b.gameObject());
  world.Frame(1.0f / 60);
  EXPECT_EQ(SettingsController::instance.Get(), nullptr);  // gone with its object, never dangling
}

}  // namespace
}  // namespace game
