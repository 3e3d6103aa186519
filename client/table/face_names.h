// The folder and file names that the server hands the client for a card's face picture. They
// become parts of a path under data/cards, so a name that could leave that folder is refused.
#pragma once

#include <string>

// True when the name may stand as one path element: not empty, no '/', '\', "..", no control
// character, and not starting with '.'. A null name is refused.
bool IsSafeDataName(const char* name);

// The folder of a card set's faces: "data\cards\<set>\<language>\", and for the set exactly
// "tarot" "data\cards\tarot\<tarot folder>\<language>\": the tarot's courts carry the
// language's letters too.
std::string CardFaceFolder(const std::string& set, const std::string& languageFolder,
                           const std::string& tarotFolder);
