#include "client/client_sound.h"

#include "client/sound_manager.h"

int OpenClientSound(int music, int sound) {
  SoundManager* manager = SoundManager::Get();
  const int opened = manager->Open(44100, 4096, 4);
  if (opened) {
    manager->RegisterMusic("data/sound/musicmenu.zik", MUSIC_MENU);
    manager->RegisterMusic("data/sound/musicjeu1.zik", MUSIC_GAME);
    static const char* const kSounds[] = {
        "data/sound/pick1.wav", "data/sound/pick2.wav", "data/sound/pick3.wav", "data/sound/drop1.wav",
        "data/sound/drop2.wav", "data/sound/drop3.wav", "data/sound/melange.wav", "data/sound/clic.wav",
    };
    int id = SOUND_PICK_FIRST;
    for (const char* file : kSounds) manager->LoadSound(file, id++);
  }
  manager->SetMusicVolume(music ? 127 : 0);
  manager->SetSoundVolume(sound ? 127 : 0);
  return opened;
}
