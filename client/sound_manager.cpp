#include "client/sound_manager.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {
std::atomic<SoundManager*> instance{nullptr};

// Takes the lock for a scope.
class Locked {
 public:
  explicit Locked(SDL_mutex* m) : mutex(m) { SDL_mutexP(mutex); }
  ~Locked() { SDL_mutexV(mutex); }

 private:
  SDL_mutex* mutex;
};
}  // namespace

SoundManager::SoundManager() : lock(SDL_CreateMutex()) {}

SoundManager::~SoundManager() { SDL_DestroyMutex(lock); }

SoundManager* SoundManager::Get() {
  if (!instance.load()) instance.store(new SoundManager());
  return instance.load();
}

void SoundManager::Destroy() {
  SoundManager* manager = instance.load();
  if (!manager) return;
  manager->FreeAll();
  instance.store(nullptr);
  delete manager;
}

int SoundManager::Open(int frequency, int chunkSize, int channelsWanted) {
  opened.store(0);
  if (Mix_OpenAudio(frequency, AUDIO_S16LSB, 2, chunkSize) != 0 &&
      Mix_OpenAudio(22050, AUDIO_S16LSB, 2, chunkSize) != 0) {
    // SDL keeps its audio marked as started after a failed start, and would refuse every later
    // open without trying again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  int granted = Mix_AllocateChannels(channelsWanted);
  if (granted > kChannelTableSize) granted = kChannelTableSize;
  if (granted < 0) granted = 0;
  {
    Locked l(lock);
    channelCount = freeChannels = granted;
    for (Mix_Chunk*& c : channels) c = nullptr;
  }
  Mix_ChannelFinished(ChannelFinishedHook);
  Mix_HookMusicFinished(MusicFinishedHook);
  Mix_VolumeMusic(musicVolume.load());
  opened.store(1);
  return 1;
}

void SoundManager::RegisterMusic(const char* file, int id) { musics[id] = file ? file : ""; }

void SoundManager::LoadSound(const char* file, int id) {
  Mix_Chunk* sound = file ? Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1) : nullptr;
  auto earlier = sounds.find(id);
  if (earlier != sounds.end() && earlier->second) Mix_FreeChunk(earlier->second);  // halts its channels
  sounds[id] = sound;
}

void SoundManager::PlaySound(int id) {
  if (!IsOpened()) return;
  Mix_Chunk* sound = nullptr;
  int channel = -1;
  {
    Locked l(lock);
    if (freeChannels == 0) return;
    for (int j = 0; j < channelCount; ++j)
      if (!channels[j]) {
        channel = j;
        break;
      }
    auto found = sounds.find(id);
    sound = found == sounds.end() ? nullptr : found->second;
    if (channel < 0 || !sound) return;
    channels[channel] = sound;
    --freeChannels;
  }
  Mix_VolumeChunk(sound, soundVolume.load());
  if (Mix_PlayChannelTimed(channel, sound, 0, -1) < 0) {
    // No finished hook will come for a channel that did not start: it is free again.
    Locked l(lock);
    if (channels[channel] == sound) {
      channels[channel] = nullptr;
      ++freeChannels;
    }
  }
}

_Mix_Music* SoundManager::TakeCurrentMusic() {
  Locked l(lock);
  Mix_Music* music = currentMusic;
  currentMusic = nullptr;
  return music;
}

void SoundManager::FreeFadedMusic() {
  Mix_Music* faded = nullptr;
  {
    Locked l(lock);
    if (fadingOut) return;
    faded = fadedMusic;
    fadedMusic = nullptr;
  }
  if (faded) Mix_FreeMusic(faded);  // halted already: freed at once
}

void SoundManager::PlayMusic(int id) {
  if (!IsOpened() || musicVolume.load() == 0) return;
  FreeFadedMusic();
  // Not playing while another fades out, or playing (and halted at once by its freeing).
  if (Mix_Music* old = TakeCurrentMusic()) Mix_FreeMusic(old);
  auto found = musics.find(id);
  Mix_Music* music = found == musics.end() ? nullptr : Mix_LoadMUS(found->second.c_str());
  if (!music) return;
  {
    Locked l(lock);
    currentMusic = music;
    // The mixer would wait for the fade's end before starting it: the finished hook starts it then.
    if (fadingOut) return;
  }
  Mix_FadeInMusic(music, -1, 1000);
}

void SoundManager::StopMusic() {
  if (!IsOpened()) return;
  FreeFadedMusic();
  Mix_Music* music = TakeCurrentMusic();  // the finished hook no longer sees it
  if (!music) return;
  bool fades = false;
  if (musicVolume.load() != 0) {
    // A music waiting for another's fade to end has not started: it is freed at once.
    Locked l(lock);
    if (!fadingOut) fadingOut = fades = true, fadedMusic = music;
  }
  if (fades && Mix_FadeOutMusic(1000)) return;  // freed after the fade, by the next change of music
  if (fades) {  // it had ended already
    Locked l(lock);
    fadingOut = false;
    fadedMusic = nullptr;
  }
  Mix_FreeMusic(music);
}

void SoundManager::SetSoundVolume(int volume) { soundVolume.store(volume); }

void SoundManager::SetMusicVolume(int volume) {
  musicVolume.store(volume);
  if (IsOpened()) Mix_VolumeMusic(volume);
}

void SoundManager::FreeAll() {
  if (!IsOpened()) return;
  // The hooks go first, so that closing the device, which halts every channel, calls none.
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  Mix_HaltMusic();  // a fade-out is not waited for
  {
    Locked l(lock);
    fadingOut = false;
  }
  FreeFadedMusic();
  if (Mix_Music* music = TakeCurrentMusic()) Mix_FreeMusic(music);
  {
    Locked l(lock);
    for (Mix_Chunk*& c : channels) c = nullptr;
    freeChannels = channelCount = 0;
  }
  Mix_CloseAudio();
  opened.store(0);
  for (auto& entry : sounds)
    if (entry.second) Mix_FreeChunk(entry.second);
  sounds.clear();
  musics.clear();
}

int SoundManager::GetFreeChannels() {
  Locked l(lock);
  return freeChannels;
}

const Mix_Chunk* SoundManager::GetChannelSound(int channel) {
  if (channel < 0 || channel >= kChannelTableSize) return nullptr;
  Locked l(lock);
  return channels[channel];
}

const Mix_Chunk* SoundManager::GetSound(int id) const {
  auto found = sounds.find(id);
  return found == sounds.end() ? nullptr : found->second;
}

bool SoundManager::HasCurrentMusic() {
  Locked l(lock);
  return currentMusic != nullptr;
}

bool SoundManager::IsFadingOut() {
  Locked l(lock);
  return fadingOut;
}

void SoundManager::ChannelFinishedHook(int channel) {
  if (SoundManager* manager = instance.load()) manager->ChannelFinished(channel);
}

void SoundManager::MusicFinishedHook() {
  if (SoundManager* manager = instance.load()) manager->MusicFinished();
}

void SoundManager::ChannelFinished(int channel) {
  if (!IsOpened() || channel < 0 || channel >= kChannelTableSize) return;
  Locked l(lock);
  if (channels[channel]) {
    channels[channel] = nullptr;
    ++freeChannels;
  }
}

// Runs on the audio thread inside the mixer's callback, with the mixer's lock held.
void SoundManager::MusicFinished() {
  if (!IsOpened()) return;
  Mix_RewindMusic();
  Mix_Music* music;
  {
    // The end of a fade-out, or of the music itself: the current music starts again, or starts
    // now that the one before it is silent.
    Locked l(lock);
    fadingOut = false;
    music = currentMusic;
  }
  if (musicVolume.load() != 0 && music) Mix_FadeInMusic(music, 1, 1000);
}
