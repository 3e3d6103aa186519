// UTF-8 to ISO-8859-1, the 8-bit text of the client's tables.
#pragma once

#include <string>

namespace assets {

// Converts utf8 into Latin-1 bytes. False when the text is not well-formed UTF-8 or holds a
// character beyond U+00FF, which Latin-1 cannot carry.
bool Utf8ToLatin1(const std::string& utf8, std::string* latin1);

}  // namespace assets
