// The sound manager on SDL's dummy audio driver, which plays in real time without a device: the
// channel table of four channels, sounds and musics that are missing, music switches and their
// fades, and a device that cannot be opened.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>

#include "client/client_sound.h"
#include "client/sound_manager.h"
#include "tests/sys/temp_folder.h"

namespace {
// A mono 16-bit PCM WAV of a 2 kHz tone.
std::string Wav(int milliseconds) {
  const uint32_t rate = 22050, samples = rate * milliseconds / 1000, bytes = samples * 2;
  std::string w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { w += static_cast<char>(v), w += static_cast<char>(v >> 8); };
  w += "RIFF";
  u32(36 + bytes);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  w += "data";
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 5) % 2 ? 8000 : -8000));
  return w;
}

bool AwaitFreeChannels(SoundManager* s, int count) {
  for (int i = 0; i < 300; ++i) {
    if (s->GetFreeChannels() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Whether the mixer comes to the state within 5 s.
template <typename State>
bool AwaitMixer(State state) {
  for (int i = 0; i < 500; ++i) {
    if (state()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Sound : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    mkdir("data", 0755);
    mkdir("data/sound", 0755);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    SoundManager::Destroy();
    ASSERT_EQ(chdir(previous), 0);
  }
  TempFolder folder;
  char previous[PATH_MAX];
};
}  // namespace

TEST_F(Sound, FourChannelsPlayAndTheFifthClickIsDropped) {
  WriteFileText("data/sound/clic.wav", Wav(100));
  WriteFileText("data/sound/melange.wav", Wav(100));
  WriteFileText("data/sound/pick1.wav", "not a sound");
  ASSERT_EQ(OpenClientSound(1, 1), 1);
  SoundManager* s = SoundManager::Get();
  ASSERT_EQ(s->GetChannelCount(), 4);
  EXPECT_EQ(s->GetFreeChannels(), 4);
  EXPECT_NE(s->GetSound(SOUND_CLICK), nullptr);
  EXPECT_NE(s->GetSound(SOUND_SHUFFLE), nullptr);
  EXPECT_EQ(s->GetSound(SOUND_PICK_FIRST), nullptr);      // unreadable
  EXPECT_EQ(s->GetSound(SOUND_DROP_FIRST), nullptr);      // missing
  EXPECT_EQ(s->GetSoundVolume(), 127);
  EXPECT_EQ(s->GetMusicVolume(), 127);

  for (int i = 0; i < 5; ++i) s->PlaySound(SOUND_CLICK);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(s->GetChannelSound(j), s->GetSound(SOUND_CLICK)) << j;
  EXPECT_EQ(s->GetFreeChannels(), 0);
  ASSERT_TRUE(AwaitFreeChannels(s, 4)) << "the channels never finished";
  for (int j = 0; j < 4; ++j) EXPECT_EQ(s->GetChannelSound(j), nullptr);

  s->PlaySound(SOUND_SHUFFLE);  // the first free channel again
  EXPECT_EQ(s->GetChannelSound(0), s->GetSound(SOUND_SHUFFLE));
  for (int id : {int(SOUND_SERVER), int(SOUND_PICK_FIRST), -7}) s->PlaySound(id);  // nothing loaded under them
  EXPECT_EQ(s->GetFreeChannels(), 3);
  EXPECT_EQ(s->GetChannelSound(1), nullptr);
  // Closing the device with a channel playing: nothing is called back into a freed manager.
  SoundManager::Destroy();
  EXPECT_FALSE(SoundManager::Get()->IsOpened());
}

TEST_F(Sound, MusicsSwitchAndAMissingOneLeavesSilence) {
  WriteFileText("data/sound/musicmenu.zik", Wav(300));
  ASSERT_EQ(OpenClientSound(1, 0), 1);
  SoundManager* s = SoundManager::Get();
  EXPECT_EQ(s->GetSoundVolume(), 0);
  s->PlayMusic(MUSIC_MENU);
  EXPECT_TRUE(s->HasCurrentMusic());
  s->PlayMusic(MUSIC_GAME);  // its file is missing: the menu music is gone all the same
  EXPECT_FALSE(s->HasCurrentMusic());
  s->PlayMusic(MUSIC_MENU);
  s->SetMusicVolume(0);
  s->PlayMusic(MUSIC_GAME);  // with the volume at 0 nothing changes
  EXPECT_TRUE(s->HasCurrentMusic());
  s->StopMusic();  // at volume 0: freed at once
  EXPECT_FALSE(s->HasCurrentMusic());
  s->SetMusicVolume(128);
  s->PlayMusic(MUSIC_MENU);
  s->StopMusic();  // fades out over a second
  EXPECT_FALSE(s->HasCurrentMusic());
  s->StopMusic();
  s->PlayMusic(42);  // never registered
  EXPECT_FALSE(s->HasCurrentMusic());
}

TEST_F(Sound, TheNextMusicWaitsForTheFadeOutButItsCallerDoesNot) {
  WriteFileText("data/sound/musicmenu.zik", Wav(4000));
  WriteFileText("data/sound/musicjeu1.zik", Wav(4000));
  ASSERT_EQ(OpenClientSound(1, 0), 1);
  SoundManager* s = SoundManager::Get();
  s->PlayMusic(MUSIC_MENU);
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  s->StopMusic();
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);  // back while the menu music still fades out
  EXPECT_FALSE(s->HasCurrentMusic());
  s->PlayMusic(MUSIC_GAME);
  EXPECT_TRUE(s->HasCurrentMusic());
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);  // the game music waits for the fade's end
  EXPECT_TRUE(AwaitMixer([] { return Mix_PlayingMusic() == 1 && Mix_FadingMusic() != MIX_FADING_OUT; }))
      << "the game music never started";

  // Stopped before it starts, the next music is dropped: silence after the fade.
  s->StopMusic();
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  s->PlayMusic(MUSIC_MENU);
  s->StopMusic();
  EXPECT_FALSE(s->HasCurrentMusic());
  // The mixer tells the end with its lock held, after the finished hook has run.
  EXPECT_TRUE(AwaitMixer([] { return Mix_PlayingMusic() == 0; })) << "the fade never ended, or a stopped music started";

  // Closing the device in the middle of a fade: nothing waits for it, nothing is called back.
  s->PlayMusic(MUSIC_GAME);
  s->StopMusic();
  s->PlayMusic(MUSIC_MENU);
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  SoundManager::Destroy();
  EXPECT_FALSE(SoundManager::Get()->IsOpened());
}

TEST_F(Sound, WithoutADeviceEverythingIsSilentButTheVolumesAreKept) {
  WriteFileText("data/sound/clic.wav", Wav(50));
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  EXPECT_EQ(OpenClientSound(0, 1), 0);
  SoundManager* s = SoundManager::Get();
  EXPECT_FALSE(s->IsOpened());
  EXPECT_EQ(s->GetMusicVolume(), 0);
  EXPECT_EQ(s->GetSoundVolume(), 127);
  EXPECT_EQ(s->GetSound(SOUND_CLICK), nullptr);  // nothing is loaded
  s->PlaySound(SOUND_CLICK);
  s->PlayMusic(MUSIC_MENU);
  s->StopMusic();
  EXPECT_EQ(s->GetFreeChannels(), 0);
  EXPECT_FALSE(s->HasCurrentMusic());
  s->FreeAll();
}

TEST_F(Sound, TheGameFoldersSoundsAndMusicsLoad) {
  ASSERT_EQ(chdir(GAME_FOLDER), 0);
  ASSERT_EQ(OpenClientSound(1, 1), 1);
  SoundManager* s = SoundManager::Get();
  for (int id = SOUND_PICK_FIRST; id <= SOUND_CLICK; ++id) EXPECT_NE(s->GetSound(id), nullptr) << id;
  for (int id : {int(MUSIC_MENU), int(MUSIC_GAME)}) {
    s->PlayMusic(id);
    EXPECT_TRUE(s->HasCurrentMusic()) << id;
  }
}
