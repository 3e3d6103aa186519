// The codes of CRenderer::SetState: engine states (RenderState) and their values (RenderValue).
#pragma once

#include <cstdint>

enum RenderState : int32_t {
  RS_DEPTH = 1,
  RS_CULL = 4,
  RS_TEXTURE0 = 5,
  RS_BLEND = 6,
  RS_TEXTURE_CREATION = 7,
  RS_TARGETS = 8,
  RS_PASS = 9,
  RS_LIGHTING = 10,
  RS_ZBIAS = 11,
  RS_STENCIL = 12,
  RS_DITHER = 13,
  RS_TEXTURE1 = 14,
  RS_SPECULAR = 15,
  RS_OPTION_K = 16,
  RS_OPTION_E = 17,
  RS_OPTION_d = 18,
  RS_OPTION_e = 19,
  RS_TEXTURE_OFFSET = 20,
  RS_ALPHA_TEST = 21,
  RS_OPTION_R = 22,
  RS_TECHNIQUE = 23,
  RS_OPTION_F_H = 24,
  RS_TEXTURE_OFFSET2 = 25,
  RS_TEXTURE_OFFSET3 = 26,
  RS_BATCH2D = 27,
  RS_VSYNC = 28,
  RS_OPTION_V = 29,
  RS_STENCIL_REPLACE_AT_END = 30,
  RS_CLIPPING = 31,
  RS_EDGE_ANTIALIAS = 32,
  RS_OPTION_I = 33,
  RS_FILTER = 34,
  RS_OPTION_B = 35,
  RS_MIPFILTER = 36,
};

// Named values; every other value is used by its number.
enum RenderValue : uint32_t {
  RV_OFF = 0,
  RV_ON = 1,
  RV_CULL_CW = 4,
  RV_CULL_CCW = 5,
  RV_MODULATE = 6,
  RV_CLAMP_ON = 8,
  RV_CLAMP_OFF = 9,
  RV_OPTION_Z_OFF = 12,
  RV_TARGET_SCREEN = 13,
  RV_MIPMAP_ON = 15,
  RV_MIPMAP_OFF = 16,
  RV_BLEND_ADD = 18,
  RV_OPTION_K_OFF = 50,
  RV_OPTION_K_ON = 51,
  RV_OPTION_W_ON = 67,
  RV_LESS = 256,  // then GREATER, ALWAYS, LESSEQUAL, GREATEREQUAL, EQUAL, NOTEQUAL, NEVER
  RV_ENABLE = 264,
  RV_DISABLE = 265,
};
