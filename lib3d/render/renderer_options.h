// The renderer's registry of named 32-bit options: the render-state switch writes them, the
// device set-up, the texture code and the mesh drawing read them. An option that does not exist
// reads as -666.
#pragma once

#include <cstdint>

#include "lib3d/render/linked_list.h"

constexpr int32_t kAbsentOption = -666;
constexpr int kOptionNameSize = 64;  // a name has at most 63 characters

struct CRendererOption {
  char name[kOptionNameSize];
  uint32_t checksum;
  int32_t value;
};

// The unsigned sum of the text's bytes (0 for an empty text).
uint32_t OptionChecksum(const char* text);

class CRendererOptions : public CLinkedList<CRendererOption> {
 public:
  // Names are compared exactly, case included; the checksum skips most records without a text
  // comparison. Null when absent or when the name is longer than 63 characters.
  CRendererOption* Find(const char* name);
  // The existing record or a new one (value 0) at the end; null for a name over 63 characters.
  CRendererOption* FindOrAdd(const char* name);
  int32_t Get(const char* name);
  // The address of the value, creating the option with value 0. A name over 63 characters gets
  // a scratch cell that belongs to no option, so writes through it change nothing anyone reads.
  int32_t* Ref(const char* name);
  // The 32 options with their defaults, in their order; running it again only resets values.
  void SetDefaults();

 private:
  int32_t discarded_ = 0;
};
