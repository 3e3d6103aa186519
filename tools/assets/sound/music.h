// The two music loops: a calm one for the menu and a livelier one for the table. Each is a
// seamless stereo loop of eight bars at 22050 Hz: notes and echoes that run past the end
// come round again at the start, so the player's endless repeat has no seam.
#pragma once

#include "tools/assets/sound/wav_file.h"

namespace assets {

Audio MenuMusic();
Audio GameMusic();

}  // namespace assets
