#include "client/table/table_outlets.h"

#include <SDL.h>

#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/sound_manager.h"

namespace {
void PlayThroughSoundManager(int id) { SoundManager::Get()->PlaySound(id); }
void PlayMusicThroughSoundManager(int id) { SoundManager::Get()->PlayMusic(id); }
void StopMusicThroughSoundManager() { SoundManager::Get()->StopMusic(); }

void PointerFromSdl(int* x, int* y) { SDL_GetMouseState(x, y); }

TableOutlets ClientOutlets() {
  return TableOutlets{PlayThroughSoundManager, PlayMusicThroughSoundManager, StopMusicThroughSoundManager,
                      CEventManager::Post, CNetwork::Send, PointerFromSdl,
                      SDL_GetTicks};
}

TableOutlets outlets = ClientOutlets();
}  // namespace

TableOutlets& Outlets() { return outlets; }

void ResetOutlets() { outlets = ClientOutlets(); }
