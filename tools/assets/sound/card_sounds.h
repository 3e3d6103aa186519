// The table's sound effects: a card picked up, a card landing, a shuffle and a button click.
// Short mono clips at 22050 Hz.
#pragma once

#include "tools/assets/sound/wav_file.h"

namespace assets {

Audio PickSound(int variant);   // variants 1 to 3: a card lifted and slid (a filtered swish)
Audio DropSound(int variant);   // variants 1 to 3: a card landing on the cloth (a soft slap)
Audio ShuffleSound();           // a riffle of the deck, then the halves squared up
Audio ClickSound();             // a short bright tick

}  // namespace assets
