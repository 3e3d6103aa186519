// The option registry and its defaults.
#include "lib3d/render/renderer_options.h"

#include <cstring>

namespace {

struct OptionDefault {
  const char* name;
  int32_t value;
};

constexpr OptionDefault kDefaults[] = {
    {OptionName::kLinearMipFilter, 1},
    {"B", 1},
    {OptionName::kSkipVolumesLitFromBehind, 1},
    {"I", 0},
    {"J", 20},
    {OptionName::kLitEnvironmentMaps, 1},
    {OptionName::kPresentInterval, kPresentEveryBlank},
    {"Q", 1},
    {OptionName::kScreenAspectForTargets, 1},
    {"N", 0},
    {"O", 0},
    {"P", 0},
    {OptionName::kHardwareVerticesAllowed, 1},
    {OptionName::kHardwareVerticesChosen, 0},
    {OptionName::kMipmapBiasSupported, 0},
    {"U", 0},
    {"W", 0},
    {OptionName::kMipmapNewTextures, 0},
    {OptionName::kClampNewTextures, 0},
    {"Z", 0},
    {OptionName::kLargestTextureEdge, 256},
    {"a", 0},
    {"c", 0},
    {"b", 0},
    {OptionName::kUnreadSwitch, 1},
    {"G", 0},
    {OptionName::kShadowVolumeMethod, kDepthPassClampedToNearPlane},
    {OptionName::kAlphaKindsDrawn, kOpaqueThenAlphaRanges},
    {OptionName::kSharedEnvironmentMap, 1},
    {"V", 1},
    {"A", 0},
    {"Pixel Shaders 2.0", 0},
};

bool FitsName(const char* name) { return name && std::strlen(name) < kOptionNameSize; }

}  // namespace

uint32_t OptionChecksum(const char* text) {
  uint32_t sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) sum += *p;
  return sum;
}

CRendererOption* CRendererOptions::Find(const char* name) {
  if (!FitsName(name)) return nullptr;
  const uint32_t checksum = OptionChecksum(name);
  for (Node* node = Head(); node; node = node->next) {
    if (node->value.checksum == checksum && std::strcmp(node->value.name, name) == 0) return &node->value;
  }
  return nullptr;
}

CRendererOption* CRendererOptions::FindOrAdd(const char* name) {
  if (CRendererOption* found = Find(name)) return found;
  if (!FitsName(name)) return nullptr;
  CRendererOption record{};
  std::strcpy(record.name, name);
  record.checksum = OptionChecksum(name);
  return Append(record);
}

int32_t CRendererOptions::Get(const char* name) {
  const CRendererOption* option = Find(name);
  return option ? option->value : kAbsentOption;
}

int32_t* CRendererOptions::Ref(const char* name) {
  CRendererOption* option = FindOrAdd(name);
  if (option) return &option->value;
  discarded_ = 0;
  return &discarded_;
}

void CRendererOptions::SetDefaults() {
  for (const OptionDefault& entry : kDefaults) *Ref(entry.name) = entry.value;
}
