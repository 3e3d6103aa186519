// The client's sounds and musics, as the start-up opens and loads them.
#pragma once

// Sound and music ids.
enum ClientSoundId {
  MUSIC_MENU = 0,
  MUSIC_GAME = 1,
  SOUND_PICK_FIRST = 2,  // 2, 3, 4: a card taken
  SOUND_DROP_FIRST = 5,  // 5, 6, 7: a card laid down
  SOUND_SHUFFLE = 8,
  SOUND_CLICK = 9,
  SOUND_SERVER = 10,     // what PLAY_SOUND plays: no file is loaded under it
};

// Opens the sound manager (44100 Hz, chunks of 4096, 4 channels) and, when the device opened,
// registers the two musics and loads the eight sounds of "data/sound/" (missing files leave
// their ids silent); then sets the music and sound volumes to 127, or 0 for an option that is
// off. 1 when the device opened.
int OpenClientSound(int music, int sound);
