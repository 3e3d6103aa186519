// UTF-8 decoding down to Latin-1.
#include "tools/assets/texts/latin1.h"

namespace assets {

bool Utf8ToLatin1(const std::string& utf8, std::string* latin1) {
  latin1->clear();
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1->push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Latin-1 reaches only the two-byte forms C2 80 .. C3 BF.
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= utf8.size()) return false;
    const unsigned char d = static_cast<unsigned char>(utf8[i + 1]);
    if ((d & 0xC0) != 0x80) return false;
    latin1->push_back(static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F)));
    i += 2;
  }
  return true;
}

}  // namespace assets
