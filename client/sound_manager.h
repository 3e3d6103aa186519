// The sound effects and the one background music of the client, over SDL_mixer: loaded sounds
// by id, music file names by id, the current music, and the table of the mixing channels in use.
// A process-wide singleton. SDL_mixer calls its two hooks on the audio thread: the channel table,
// the free-channel count and the current music are guarded by a lock that is never held while
// calling into the mixer.
#pragma once

#include <atomic>
#include <map>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;
struct SDL_mutex;

class SoundManager {
 public:
  static constexpr int kChannelTableSize = 32;

  // The singleton, created on the first call (nothing loaded, volumes 128, not opened).
  static SoundManager* Get();
  // Frees everything and deletes the singleton; the next Get makes a new one.
  static void Destroy();

  // Opens the audio device: 16-bit stereo at the frequency, else at 22050 Hz. 1, or 0 when even
  // the fallback failed (the manager then stays silent: plays and stops do nothing).
  int Open(int frequency, int chunkSize, int channels);
  void RegisterMusic(const char* file, int id);
  // A sound that cannot be loaded leaves a null entry under its id: playing it does nothing.
  void LoadSound(const char* file, int id);
  // Plays the sound once on the first free channel; nothing when every channel is busy.
  void PlaySound(int id);
  // Fades the music in over 1 s, looping for ever; nothing while the music volume is 0. While
  // the music before it fades out, it starts once that one is silent. Never waits.
  void PlayMusic(int id);
  // Fades the current music out over 1 s without waiting for the fade; at volume 0, or when it
  // has not started yet, it is freed at once.
  void StopMusic();
  void SetSoundVolume(int volume);
  void SetMusicVolume(int volume);
  // Frees the music and every sound and closes the audio device.
  void FreeAll();

  bool IsOpened() const { return opened.load() != 0; }
  int GetChannelCount() const { return channelCount; }
  int GetFreeChannels();
  // The sound playing on channel j, or null.
  const Mix_Chunk* GetChannelSound(int channel);
  const Mix_Chunk* GetSound(int id) const;
  bool HasCurrentMusic();
  // Whether a music stopped by StopMusic is still fading out.
  bool IsFadingOut();
  int GetSoundVolume() const { return soundVolume.load(); }
  int GetMusicVolume() const { return musicVolume.load(); }

 private:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  static void ChannelFinishedHook(int channel);
  static void MusicFinishedHook();
  void ChannelFinished(int channel);
  void MusicFinished();
  _Mix_Music* TakeCurrentMusic();
  // Frees the music faded out by StopMusic once its fade has ended.
  void FreeFadedMusic();

  std::atomic<int> opened{0};
  std::map<int, Mix_Chunk*> sounds;
  std::map<int, std::string> musics;
  SDL_mutex* lock;
  // Under the lock:
  _Mix_Music* currentMusic = nullptr;
  _Mix_Music* fadedMusic = nullptr;  // faded out by StopMusic, not yet freed
  bool fadingOut = false;            // until the finished hook tells the fade's end
  Mix_Chunk* channels[kChannelTableSize] = {};
  int freeChannels = 0;

  int channelCount = 0;
  std::atomic<int> soundVolume{128};
  std::atomic<int> musicVolume{128};
};
