// The renderer's registry of named 32-bit options: the render-state switch writes them, the
// device set-up, the texture code and the mesh drawing read them. An option that does not exist
// reads as -666.
#pragma once

#include <cstdint>

#include "lib3d/render/linked_list.h"

constexpr int32_t kAbsentOption = -666;
constexpr int kOptionNameSize = 64;  // a name has at most 63 characters

// The keys of the options that the code names by what they hold.
namespace OptionName {
// 1: environment-mapped draw ranges take the lights as well as their map (the lit effect).
constexpr char kLitEnvironmentMaps[] = "K";
// Non-zero: an environment-mapped draw range keeps the map bound before it; 0: it binds its own
// second texture as its map.
constexpr char kSharedEnvironmentMap[] = "e";
// Mipmapped textures are bound with linear mip filtering while it is non-zero, else with none.
constexpr char kLinearMipFilter[] = "PC";
// Set and cleared by its render state; nothing reads it.
constexpr char kUnreadSwitch[] = "E";
// The alpha kinds of draw ranges that the mesh drawing draws (AlphaKindsDrawn).
constexpr char kAlphaKindsDrawn[] = "d";
// How the mesh drawing draws stencil shadow volumes (ShadowVolumeMethod).
constexpr char kShadowVolumeMethod[] = "F";
// While non-zero, a shadow volume is left out when its light lies behind the near plane and the
// world origin in front of it.
constexpr char kSkipVolumesLitFromBehind[] = "H";
// The full-screen presentation interval (PresentInterval).
constexpr char kPresentInterval[] = "L";
// Non-zero: textures made from now on get mipmaps.
constexpr char kMipmapNewTextures[] = "X";
// Non-zero: textures made from now on clamp their coordinates instead of repeating.
constexpr char kClampNewTextures[] = "Y";
// The largest texture edge: the device's maximum texture width once the device is set up.
// Textures and render-target sets are made no larger.
constexpr char kLargestTextureEdge[] = "D";
// Non-zero: the projection of a render-target set takes the screen's aspect; 0: aspect 1.
constexpr char kScreenAspectForTargets[] = "M";
// Non-zero: the device may be made with hardware (or mixed) vertex processing.
constexpr char kHardwareVerticesAllowed[] = "R";
// Written at device set-up: 1 when hardware vertex processing was chosen; nothing reads it.
constexpr char kHardwareVerticesChosen[] = "T";
// Written at device set-up: 1 when the device biases its mipmap levels; nothing reads it.
constexpr char kMipmapBiasSupported[] = "S";
// Non-zero: a fixed-function draw ends with the stencil's pass operation set to replace. It
// comes into being at the first render state that sets it (absent, it reads as set).
constexpr char kStencilReplaceAtEnd[] = "Stencil : Replace at End";
}  // namespace OptionName

// Values of OptionName::kAlphaKindsDrawn: the draw ranges of alpha kind 0 (opaque textures), of
// kind 1 (textures with alpha), or both in that order. Any other value draws no range, and no
// value draws a range of kind 2.
enum AlphaKindsDrawn : int32_t {
  kOpaqueRangesOnly = 0,
  kOpaqueThenAlphaRanges = 1,
  kAlphaRangesOnly = 2,
};

// Values of OptionName::kShadowVolumeMethod; any value but the first two draws as kDepthPass.
enum ShadowVolumeMethod : int32_t {
  kDepthPassClampedToNearPlane = 0,
  kDepthFail = 1,
  kDepthPass = 2,
};

// Values of OptionName::kPresentInterval: the vertical blanks a full-screen frame waits for; any
// other value presents at once.
enum PresentInterval : int32_t {
  kPresentImmediately = 0,
  kPresentEveryBlank = 1,
  kPresentEverySecondBlank = 2,
  kPresentEveryThirdBlank = 3,
};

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
