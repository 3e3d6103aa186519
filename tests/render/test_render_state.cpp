// The render-state switch on a recording device: every (state, value) pair gives exactly its
// device calls in order, its option values and its renderer records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib3d/render/render_state.h"
#include "platform/gfx/object_base.h"
#include "tests/render/recording_renderer.h"

namespace {

using Lines = std::vector<std::string>;

std::string RS(const std::string& state, const std::string& value) {
  return "SetRenderState(" + state + ", " + value + ")";
}
std::string TSS(int stage, const std::string& state, const std::string& value) {
  return "SetTextureStageState(" + std::to_string(stage) + ", " + state + ", " + value + ")";
}
const std::string kWhiteMaterial =
    "SetMaterial(diffuse (1 1 1 1), ambient (1 1 1 1), specular (1 1 1 1), emissive (0 0 0 0), power 20)";
const std::string kSpecularOnlyMaterial =
    "SetMaterial(diffuse (0 0 0 0), ambient (0 0 0 0), specular (1 1 1 1), emissive (0 0 0 0), power 60)";

struct Row {
  const char* what;
  int32_t state;
  uint32_t value;
  Lines calls;
  std::vector<std::pair<const char*, int32_t>> options;
  std::function<void(CRenderer&)> before = nullptr;
  std::function<void(CRenderer&)> check = nullptr;
};

void WithStencil(CRenderer& r) { r.stencilPresent = 1; }

std::vector<Row> Rows() {
  std::vector<Row> rows = {
      {"depth off", RS_DEPTH, 0, {RS("ZENABLE", "0"), RS("ZWRITEENABLE", "0")}, {{"Q", 0}}},
      {"depth disable", RS_DEPTH, 265, {RS("ZENABLE", "0"), RS("ZWRITEENABLE", "0")}, {{"Q", 265}}},
      {"depth on", RS_DEPTH, 1, {RS("ZENABLE", "1"), RS("ZWRITEENABLE", "1")}, {{"Q", 1}}},
      {"depth enable", RS_DEPTH, 264, {RS("ZENABLE", "1"), RS("ZWRITEENABLE", "1")}, {{"Q", 264}}},
      {"17 leaves the test, stops writes", RS_DEPTH, 17, {RS("ZWRITEENABLE", "0")}, {{"Q", 17}}},
      {"depth LESS", RS_DEPTH, 256, {RS("ZFUNC", "LESS")}, {}},
      {"depth GREATER", RS_DEPTH, 257, {RS("ZFUNC", "GREATER")}, {}},
      {"depth ALWAYS", RS_DEPTH, 258, {RS("ZFUNC", "ALWAYS")}, {}},
      {"depth LESSEQUAL", RS_DEPTH, 259, {RS("ZFUNC", "LESSEQUAL")}, {}},
      {"depth GREATEREQUAL", RS_DEPTH, 260, {RS("ZFUNC", "GREATEREQUAL")}, {}},
      {"depth EQUAL", RS_DEPTH, 261, {RS("ZFUNC", "EQUAL")}, {}},
      {"depth NOTEQUAL", RS_DEPTH, 262, {RS("ZFUNC", "NOTEQUAL")}, {{"Q", 262}}},
      {"263 (NEVER) is only recorded", RS_DEPTH, 263, {}, {{"Q", 263}}},
      {"266 is LESSEQUAL", RS_DEPTH, 266, {RS("ZFUNC", "LESSEQUAL")}, {}},
      {"an unhandled depth value is recorded", RS_DEPTH, 5, {}, {{"Q", 5}}},

      {"no culling", RS_CULL, 0, {RS("CULLMODE", "NONE")}, {{"P", 0}}},
      {"cull 1 changes nothing", RS_CULL, 1, {}, {{"P", 0}}},
      {"cull clockwise", RS_CULL, 4, {RS("CULLMODE", "CW")}, {{"P", 0}}},
      {"cull counter-clockwise", RS_CULL, 5, {RS("CULLMODE", "CCW")}, {{"P", 1}}},

      {"stage 0 unbound",
       RS_TEXTURE0,
       0,
       {"SetTexture(0, null)", "SetTexture(1, null)", TSS(0, "COLOROP", "MODULATE"), TSS(0, "ALPHAOP", "MODULATE")},
       {},
       [](CRenderer& r) { r.currentTexture0 = 3; r.currentTexture1 = 4; },
       [](CRenderer& r) {
         EXPECT_EQ(r.currentTexture0, kNoTexture);
         EXPECT_EQ(r.currentTexture1, kNoTexture);
       }},
      {"stage 0 texture x diffuse",
       RS_TEXTURE0,
       1,
       {TSS(0, "COLORARG1", "TEXTURE"), TSS(0, "COLORARG2", "DIFFUSE"), TSS(0, "ALPHAARG1", "TEXTURE"),
        TSS(0, "ALPHAARG2", "DIFFUSE"), TSS(0, "COLOROP", "MODULATE"), TSS(0, "ALPHAOP", "MODULATE")},
       {}},
      {"stage 0 modulate kept",
       RS_TEXTURE0,
       6,
       {TSS(0, "COLOROP", "MODULATE"), TSS(0, "COLORARG1", "TEXTURE"), TSS(0, "COLORARG2", "DIFFUSE"),
        TSS(0, "ALPHAARG1", "TEXTURE"), TSS(0, "ALPHAARG2", "DIFFUSE")},
       {},
       [](CRenderer& r) { r.stage0ColorOp = 7; },
       [](CRenderer& r) { EXPECT_EQ(r.stage0ColorOp, 4u); }},
      {"stage 0 add kept",
       RS_TEXTURE0,
       81,
       {TSS(0, "COLOROP", "ADD"), TSS(0, "COLORARG1", "TEXTURE"), TSS(0, "COLORARG2", "DIFFUSE"),
        TSS(0, "ALPHAARG1", "TEXTURE"), TSS(0, "ALPHAARG2", "DIFFUSE")},
       {},
       nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.stage0ColorOp, 7u); }},
      {"cylindrical wrapping on", RS_TEXTURE0, 82, {RS("WRAP0", "3"), RS("WRAP1", "3")}, {}},
      {"cylindrical wrapping off", RS_TEXTURE0, 83, {RS("WRAP0", "0"), RS("WRAP1", "0")}, {}},

      {"blend off", RS_BLEND, 0, {RS("ALPHABLENDENABLE", "0")}, {{"N", 0}}, [](CRenderer& r) { *r.OptionRef("N") = 2; }},
      {"blend over",
       RS_BLEND,
       1,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "SRCALPHA"), RS("DESTBLEND", "INVSRCALPHA")},
       {{"N", 0}},
       [](CRenderer& r) { *r.OptionRef("N") = 2; }},
      {"blend additive",
       RS_BLEND,
       18,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "SRCALPHA"), RS("DESTBLEND", "ONE")},
       {{"N", 1}}},
      {"blend multiply keeps N",
       RS_BLEND,
       49,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "DESTCOLOR"), RS("DESTBLEND", "ZERO")},
       {{"N", 2}},
       [](CRenderer& r) { *r.OptionRef("N") = 2; }},
      {"blend inverted",
       RS_BLEND,
       58,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "INVSRCALPHA"), RS("DESTBLEND", "SRCALPHA")},
       {{"N", 2}}},
      {"blend 2 is not handled", RS_BLEND, 2, {}, {{"N", 0}}},

      {"clamp on", RS_TEXTURE_CREATION, 8, {}, {{"Y", 1}}},
      {"clamp off", RS_TEXTURE_CREATION, 9, {}, {{"Y", 0}}, [](CRenderer& r) { *r.OptionRef("Y") = 1; }},
      {"Z on", RS_TEXTURE_CREATION, 11, {}, {{"Z", 1}}},
      {"Z off", RS_TEXTURE_CREATION, 12, {}, {{"Z", 0}}, [](CRenderer& r) { *r.OptionRef("Z") = 1; }},
      {"mipmaps on", RS_TEXTURE_CREATION, 15, {}, {{"X", 1}}},
      {"mipmaps off", RS_TEXTURE_CREATION, 16, {}, {{"X", 0}}, [](CRenderer& r) { *r.OptionRef("X") = 1; }},
      {"W off", RS_TEXTURE_CREATION, 66, {}, {{"W", 0}}, [](CRenderer& r) { *r.OptionRef("W") = 1; }},
      {"W on", RS_TEXTURE_CREATION, 67, {}, {{"W", 1}}},

      {"render targets off", RS_TARGETS, 0, {}, {}, [](CRenderer& r) { r.renderTargetsEnabled = 1; },
       [](CRenderer& r) { EXPECT_EQ(r.renderTargetsEnabled, 0); }},
      {"one render-target set", RS_TARGETS, 1, {}, {}, nullptr,
       [](CRenderer& r) {
         EXPECT_EQ(r.renderTargetsEnabled, 1);
         EXPECT_EQ(r.renderTargetCount, 1);
       }},
      {"screen aspect for sets", RS_TARGETS, 36, {}, {{"M", 1}}, [](CRenderer& r) { *r.OptionRef("M") = 0; }},
      {"square aspect for sets", RS_TARGETS, 37, {}, {{"M", 0}}},
      {"ten render-target sets", RS_TARGETS, 47, {}, {}, nullptr,
       [](CRenderer& r) {
         EXPECT_EQ(r.renderTargetsEnabled, 1);
         EXPECT_EQ(r.renderTargetCount, 10);
       }},

      {"pass 100 is only recorded", RS_PASS, 100, {}, {{"J", 100}}},
      {"pass 13 at the back buffer re-applies the viewport", RS_PASS, 13, {"SetViewport(0, 0, 64, 64, 0, 1)"},
       {{"J", 13}},
       [](CRenderer& r) { r.viewport = d3d8::D3DVIEWPORT8{0, 0, 64, 64, 0.0f, 1.0f}; }},
      {"pass 20 back to ordinary drawing",
       RS_PASS,
       20,
       {RS("SRCBLEND", "ONE"), RS("DESTBLEND", "ZERO"), RS("ZENABLE", "1"), RS("ZWRITEENABLE", "1"),
        RS("STENCILENABLE", "0"), RS("SHADEMODE", "GOURAUD")},
       {{"J", 20}}},
      {"pass 35 lays down depth",
       RS_PASS,
       35,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "ZERO"), RS("DESTBLEND", "ONE"), RS("ZWRITEENABLE", "1")},
       {{"J", 35}}},
      {"pass 19 without stencil", RS_PASS, 19, {}, {{"J", 19}, {"U", 0}}},
      {"pass 34 without stencil", RS_PASS, 34, {}, {{"J", 34}, {"U", 0}}},
      {"pass 21 without stencil", RS_PASS, 21, {}, {{"J", 21}}},
      {"pass 57 without stencil", RS_PASS, 57, {}, {{"J", 57}}},
      {"pass 19 volumes (depth pass)",
       RS_PASS,
       19,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "ZERO"), RS("DESTBLEND", "ONE"), RS("STENCILFUNC", "ALWAYS"),
        RS("STENCILZFAIL", "KEEP"), RS("STENCILFAIL", "KEEP"), RS("ZENABLE", "1"), RS("ZWRITEENABLE", "0"),
        RS("STENCILENABLE", "1"), RS("SHADEMODE", "FLAT")},
       {{"J", 19}, {"U", 0}},
       [](CRenderer& r) {
         WithStencil(r);
         *r.OptionRef("U") = 1;
       }},
      {"pass 34 volumes (depth fail)",
       RS_PASS,
       34,
       {RS("ALPHABLENDENABLE", "1"), RS("SRCBLEND", "ZERO"), RS("DESTBLEND", "ONE"), RS("STENCILFUNC", "ALWAYS"),
        RS("STENCILZFAIL", "REPLACE"), RS("STENCILFAIL", "KEEP"), RS("ZENABLE", "1"), RS("ZWRITEENABLE", "0"),
        RS("STENCILENABLE", "1"), RS("SHADEMODE", "FLAT")},
       {{"J", 34}, {"U", 1}},
       WithStencil},
      {"pass 21 lit scene",
       RS_PASS,
       21,
       {RS("ZENABLE", "1"), RS("ZWRITEENABLE", "0"), RS("STENCILENABLE", "1"), RS("STENCILZFAIL", "KEEP"),
        RS("STENCILFAIL", "KEEP"), RS("SHADEMODE", "GOURAUD")},
       {{"J", 21}},
       WithStencil},
      {"pass 57 shadowed scene",
       RS_PASS,
       57,
       {RS("ZENABLE", "1"), RS("ZWRITEENABLE", "1"), RS("STENCILENABLE", "1"), RS("STENCILZFAIL", "KEEP"),
        RS("STENCILFAIL", "KEEP"), RS("SHADEMODE", "GOURAUD")},
       {{"J", 57}},
       WithStencil},

      {"lighting on with specular", RS_LIGHTING, 1, {RS("LIGHTING", "1"), kWhiteMaterial, RS("SPECULARENABLE", "1")}, {}},
      {"lighting on after specular off",
       RS_LIGHTING,
       1,
       {RS("LIGHTING", "1"), kWhiteMaterial, RS("SPECULARENABLE", "0")},
       {},
       [](CRenderer& r) { r.specularFlag = 0; }},
      {"lighting off", RS_LIGHTING, 0, {RS("LIGHTING", "0"), RS("SPECULARENABLE", "0")}, {}},
      {"lighting 7 is off", RS_LIGHTING, 7, {RS("LIGHTING", "0"), RS("SPECULARENABLE", "0")}, {}},

      {"depth bias", RS_ZBIAS, 16, {RS("ZBIAS", "16")}, {}},

      {"stencil without stencil bits", RS_STENCIL, 1005, {}, {}},
      {"stencil 1005",
       RS_STENCIL,
       1005,
       {RS("STENCILREF", "5"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "REPLACE"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 2005",
       RS_STENCIL,
       2005,
       {RS("STENCILREF", "5"), RS("STENCILFUNC", "EQUAL"), RS("STENCILPASS", "REPLACE"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 22 after pass 19",
       RS_STENCIL,
       22,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "INCR"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 22 after pass 34 also counts z failures",
       RS_STENCIL,
       22,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "INCR"), RS("STENCILFAIL", "KEEP"), RS("STENCILZFAIL", "INCR")},
       {},
       [](CRenderer& r) {
         WithStencil(r);
         *r.OptionRef("U") = 1;
       }},
      {"stencil 23 after pass 34",
       RS_STENCIL,
       23,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "DECR"), RS("STENCILFAIL", "KEEP"), RS("STENCILZFAIL", "DECR")},
       {},
       [](CRenderer& r) {
         WithStencil(r);
         *r.OptionRef("U") = 1;
       }},
      {"stencil 24 as 1001",
       RS_STENCIL,
       24,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "REPLACE"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 25",
       RS_STENCIL,
       25,
       {RS("STENCILREF", "0"), RS("STENCILFUNC", "EQUAL"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 26",
       RS_STENCIL,
       26,
       {RS("STENCILREF", "1"), RS("STENCILFUNC", "EQUAL"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 28",
       RS_STENCIL,
       28,
       {RS("STENCILREF", "1"), RS("STENCILFUNC", "NOTEQUAL"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 29",
       RS_STENCIL,
       29,
       {RS("STENCILREF", "0"), RS("STENCILFUNC", "NOTEQUAL"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 30",
       RS_STENCIL,
       30,
       {RS("STENCILREF", "1"), RS("STENCILFUNC", "LESSEQUAL"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 31",
       RS_STENCIL,
       31,
       {RS("STENCILREF", "1"), RS("STENCILFUNC", "GREATEREQUAL"), RS("STENCILPASS", "KEEP"),
        RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 32",
       RS_STENCIL,
       32,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "INCRSAT"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 33",
       RS_STENCIL,
       33,
       {RS("STENCILREF", "1"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "DECRSAT"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 65 as 1000",
       RS_STENCIL,
       65,
       {RS("STENCILREF", "0"), RS("STENCILMASK", "0xFFFFFFFF"), RS("STENCILWRITEMASK", "0xFFFFFFFF"),
        RS("STENCILPASS", "REPLACE"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 74",
       RS_STENCIL,
       74,
       {RS("STENCILREF", "0"), RS("STENCILFUNC", "NOTEQUAL"), RS("STENCILMASK", "0xFFFFFFFF"),
        RS("STENCILWRITEMASK", "0xFFFFFFFF"), RS("STENCILPASS", "ZERO"), RS("STENCILFAIL", "INCR"),
        RS("STENCILZFAIL", "INCR")},
       {},
       WithStencil},
      {"stencil 75",
       RS_STENCIL,
       75,
       {RS("STENCILREF", "0"), RS("STENCILFUNC", "NOTEQUAL"), RS("STENCILPASS", "REPLACE"),
        RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 76",
       RS_STENCIL,
       76,
       {RS("STENCILREF", "0"), RS("STENCILFUNC", "EQUAL"), RS("STENCILPASS", "REPLACE"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 258",
       RS_STENCIL,
       258,
       {RS("STENCILREF", "1"), RS("STENCILFUNC", "ALWAYS"), RS("STENCILPASS", "KEEP"), RS("STENCILFAIL", "KEEP")},
       {},
       WithStencil},
      {"stencil 27 is not handled", RS_STENCIL, 27, {}, {}, WithStencil},

      {"dither on", RS_DITHER, 1, {RS("DITHERENABLE", "1")}, {}},
      {"dither off", RS_DITHER, 0, {RS("DITHERENABLE", "0")}, {}},
      {"dither 9 is off", RS_DITHER, 9, {RS("DITHERENABLE", "0")}, {}},

      {"stage 1 off",
       RS_TEXTURE1,
       0,
       {"SetTexture(0, null)", "SetTexture(1, null)", TSS(1, "COLOROP", "DISABLE"), TSS(1, "ALPHAOP", "DISABLE")},
       {},
       [](CRenderer& r) { r.currentTexture1 = 9; },
       [](CRenderer& r) { EXPECT_EQ(r.currentTexture1, kNoTexture); }},
      {"stage 1 arguments", RS_TEXTURE1, 1, {TSS(1, "COLORARG1", "TEXTURE"), TSS(1, "COLORARG2", "CURRENT")}, {}},
      {"stage 1 modulate", RS_TEXTURE1, 6, {TSS(1, "COLOROP", "MODULATE")}, {},
       [](CRenderer& r) { r.stage1ColorOp = 7; }, [](CRenderer& r) { EXPECT_EQ(r.stage1ColorOp, 4u); }},
      {"stage 1 add", RS_TEXTURE1, 81, {TSS(1, "COLOROP", "ADD")}, {}, nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.stage1ColorOp, 7u); }},

      {"specular on", RS_SPECULAR, 1, {RS("SPECULARENABLE", "1")}, {},
       [](CRenderer& r) { r.specularFlag = 0; }, [](CRenderer& r) { EXPECT_EQ(r.specularFlag, 1); }},
      {"specular off", RS_SPECULAR, 0, {RS("SPECULARENABLE", "0")}, {}, nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.specularFlag, 0); }},
      {"specular-only pass",
       RS_SPECULAR,
       54,
       {RS("SPECULARENABLE", "0"), RS("LIGHTING", "1"), kSpecularOnlyMaterial, RS("SPECULARENABLE", "1")},
       {},
       nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.specularFlag, 1); }},

      {"K off", RS_ENVIRONMENT_LIT, 50, {}, {{"K", 0}}},
      {"K on", RS_ENVIRONMENT_LIT, 51, {}, {{"K", 1}}, [](CRenderer& r) { *r.OptionRef("K") = 0; }},
      {"E on", RS_UNREAD_SWITCH, 52, {}, {{"E", 1}}, [](CRenderer& r) { *r.OptionRef("E") = 0; }},
      {"E off", RS_UNREAD_SWITCH, 53, {}, {{"E", 0}}},
      {"d on", RS_ALPHA_KINDS, 52, {}, {{"d", 1}}, [](CRenderer& r) { *r.OptionRef("d") = 0; }},
      {"d off", RS_ALPHA_KINDS, 53, {}, {{"d", 0}}},
      {"d 2", RS_ALPHA_KINDS, 54, {}, {{"d", 2}}},
      {"d 55 ignored", RS_ALPHA_KINDS, 55, {}, {{"d", 2}}, [](CRenderer& r) { *r.OptionRef("d") = 2; }},
      {"e on", RS_SHARED_ENVIRONMENT_MAP, 55, {}, {{"e", 1}}, [](CRenderer& r) { *r.OptionRef("e") = 0; }},
      {"e 0 stores 0", RS_SHARED_ENVIRONMENT_MAP, 0, {}, {{"e", 0}}},
      {"e any other value stores 0", RS_SHARED_ENVIRONMENT_MAP, 56, {}, {{"e", 0}}},
      {"R off", RS_HARDWARE_VERTICES_ALLOWED, 0, {}, {{"R", 0}}},
      {"R on", RS_HARDWARE_VERTICES_ALLOWED, 1, {}, {{"R", 1}}, [](CRenderer& r) { *r.OptionRef("R") = 0; }},
      {"R 2 ignored", RS_HARDWARE_VERTICES_ALLOWED, 2, {}, {{"R", 1}}},
      {"F 1", RS_SHADOW_VOLUMES, 63, {}, {{"F", 1}, {"H", 1}}},
      {"F 2", RS_SHADOW_VOLUMES, 64, {}, {{"F", 2}, {"H", 1}}},
      {"F 0", RS_SHADOW_VOLUMES, 73, {}, {{"F", 0}}, [](CRenderer& r) { *r.OptionRef("F") = 2; }},
      {"H on", RS_SHADOW_VOLUMES, 79, {}, {{"H", 1}, {"F", 0}}, [](CRenderer& r) { *r.OptionRef("H") = 0; }},
      {"H off", RS_SHADOW_VOLUMES, 80, {}, {{"H", 0}, {"F", 0}}},
      {"F and H 65 ignored", RS_SHADOW_VOLUMES, 65, {}, {{"F", 2}, {"H", 0}},
       [](CRenderer& r) { *r.OptionRef("F") = 2; *r.OptionRef("H") = 0; }},
      {"vsync one", RS_VSYNC, 68, {}, {{"L", 1}}, [](CRenderer& r) { *r.OptionRef("L") = 3; }},
      {"vsync immediate", RS_VSYNC, 69, {}, {{"L", 0}}},
      {"vsync two", RS_VSYNC, 73, {}, {{"L", 2}}},
      {"vsync three", RS_VSYNC, 74, {}, {{"L", 3}}},
      {"vsync 70 ignored", RS_VSYNC, 70, {}, {{"L", 3}}, [](CRenderer& r) { *r.OptionRef("L") = 3; }},
      {"V on", RS_OPTION_V, 71, {}, {{"V", 1}}, [](CRenderer& r) { *r.OptionRef("V") = 0; }},
      {"V off", RS_OPTION_V, 72, {}, {{"V", 0}}},
      {"replace at end comes into being", RS_STENCIL_REPLACE_AT_END, 0, {}, {{"Stencil : Replace at End", 0}}},
      {"replace at end on", RS_STENCIL_REPLACE_AT_END, 1, {}, {{"Stencil : Replace at End", 1}}},
      {"replace at end 2 creates nothing", RS_STENCIL_REPLACE_AT_END, 2, {}, {{"Stencil : Replace at End", -666}}},
      {"I on", RS_OPTION_I, 77, {}, {{"I", 1}}},
      {"I off", RS_OPTION_I, 78, {}, {{"I", 0}}, [](CRenderer& r) { *r.OptionRef("I") = 1; }},
      {"B 7", RS_OPTION_B, 7, {}, {{"B", 7}}},
      {"B 20 stores 1", RS_OPTION_B, 20, {}, {{"B", 1}}, [](CRenderer& r) { *r.OptionRef("B") = 9; }},
      {"B 0 stores 1", RS_OPTION_B, 0, {}, {{"B", 1}}, [](CRenderer& r) { *r.OptionRef("B") = 9; }},
      {"PC on", RS_MIPFILTER, 264, {}, {{"PC", 1}}, [](CRenderer& r) { *r.OptionRef("PC") = 0; }},
      {"PC off", RS_MIPFILTER, 265, {}, {{"PC", 0}}},

      {"alpha reference 0", RS_ALPHA_TEST, 0, {RS("ALPHAREF", "0")}, {}},
      {"alpha reference 255", RS_ALPHA_TEST, 255, {RS("ALPHAREF", "255")}, {}},
      {"alpha LESS", RS_ALPHA_TEST, 256, {RS("ALPHAFUNC", "LESS")}, {}},
      {"alpha GREATER", RS_ALPHA_TEST, 257, {RS("ALPHAFUNC", "GREATER")}, {}},
      {"alpha ALWAYS", RS_ALPHA_TEST, 258, {RS("ALPHAFUNC", "ALWAYS")}, {}},
      {"alpha LESSEQUAL", RS_ALPHA_TEST, 259, {RS("ALPHAFUNC", "LESSEQUAL")}, {}},
      {"alpha GREATEREQUAL", RS_ALPHA_TEST, 260, {RS("ALPHAFUNC", "GREATEREQUAL")}, {}},
      {"alpha EQUAL", RS_ALPHA_TEST, 261, {RS("ALPHAFUNC", "EQUAL")}, {}},
      {"alpha NOTEQUAL", RS_ALPHA_TEST, 262, {RS("ALPHAFUNC", "NOTEQUAL")}, {}},
      {"alpha NEVER", RS_ALPHA_TEST, 263, {RS("ALPHAFUNC", "NEVER")}, {}},
      {"alpha test on", RS_ALPHA_TEST, 264, {RS("ALPHATESTENABLE", "1")}, {}},
      {"alpha test off", RS_ALPHA_TEST, 265, {RS("ALPHATESTENABLE", "0")}, {}},
      {"alpha 266 is not handled", RS_ALPHA_TEST, 266, {}, {}},

      {"technique selector 59 wins over the flag word", RS_TECHNIQUE, 0x3C00 + 59, {}, {{"b", 1}, {"a", 5}, {"c", 5}},
       [](CRenderer& r) { *r.OptionRef("a") = 5; *r.OptionRef("c") = 5; }},
      {"technique selector 62", RS_TECHNIQUE, 62, {}, {{"b", 0}}, [](CRenderer& r) { *r.OptionRef("b") = 1; }},
      {"technique selector 60", RS_TECHNIQUE, 60, {}, {{"a", 1}}},
      {"technique selector 70", RS_TECHNIQUE, 70, {}, {{"a", 2}}},
      {"technique selector 61", RS_TECHNIQUE, 61 | 0x400, {}, {{"a", 0}, {"c", 7}},
       [](CRenderer& r) { *r.OptionRef("a") = 1; *r.OptionRef("c") = 7; }},
      {"technique flags 0x3C00", RS_TECHNIQUE, 0x3C00, {}, {{"a", 0}, {"c", 0}},
       [](CRenderer& r) { *r.OptionRef("a") = 1; *r.OptionRef("c") = 2; }},
      {"technique flags 0x1C00", RS_TECHNIQUE, 0x1C00, {}, {{"a", 0}, {"c", 0}},
       [](CRenderer& r) { *r.OptionRef("a") = 1; *r.OptionRef("c") = 2; }},
      {"technique flags 0xC00", RS_TECHNIQUE, 0xC00, {}, {{"a", 0}, {"c", 2}}, [](CRenderer& r) { *r.OptionRef("a") = 1; }},
      {"technique flags 0x400", RS_TECHNIQUE, 0x400, {}, {{"a", 1}, {"c", 3}}, [](CRenderer& r) { *r.OptionRef("a") = 1; }},
      {"technique 0x4C00 matches only the 0x4000 bit", RS_TECHNIQUE, 0x4C00, {}, {{"a", 1}, {"c", 3}},
       [](CRenderer& r) { *r.OptionRef("a") = 1; }},

      {"clipping off", RS_CLIPPING, 0, {RS("CLIPPING", "0")}, {}},
      {"clipping on", RS_CLIPPING, 1, {RS("CLIPPING", "1")}, {}},
      {"clipping 2 ignored", RS_CLIPPING, 2, {}, {}},
      {"edge antialias on", RS_EDGE_ANTIALIAS, 1, {RS("EDGEANTIALIAS", "1")}, {}},
      {"edge antialias 3 ignored", RS_EDGE_ANTIALIAS, 3, {}, {}},

      {"filters linear on stage 0", RS_FILTER, 84,
       {TSS(0, "MIPFILTER", "NONE"), TSS(0, "MAGFILTER", "LINEAR"), TSS(0, "MINFILTER", "LINEAR")}, {}},
      {"filters linear on stage 1", RS_FILTER, 85,
       {TSS(1, "MIPFILTER", "NONE"), TSS(1, "MAGFILTER", "LINEAR"), TSS(1, "MINFILTER", "LINEAR")}, {}},
      {"filters point on stage 0", RS_FILTER, 86,
       {TSS(0, "MIPFILTER", "NONE"), TSS(0, "MAGFILTER", "POINT"), TSS(0, "MINFILTER", "POINT")}, {}},
      {"filters point on stage 1", RS_FILTER, 87,
       {TSS(1, "MIPFILTER", "NONE"), TSS(1, "MAGFILTER", "POINT"), TSS(1, "MINFILTER", "POINT")}, {}},
      {"filter 88 ignored", RS_FILTER, 88, {}, {}},

      {"texture-id offset", RS_TEXTURE_OFFSET, 0xFFFFFFFEu, {}, {}, nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.textureIdOffset, -2); }},
      {"second texture-id offset", RS_TEXTURE_OFFSET2, 12, {}, {}, nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.textureIdOffset2, 12); }},
      {"third texture-id offset", RS_TEXTURE_OFFSET3, 34, {}, {}, nullptr,
       [](CRenderer& r) { EXPECT_EQ(r.textureIdOffset3, 34); }},

      {"code 2 does nothing", 2, 1, {}, {}},
      {"code 3 does nothing", 3, 1, {}, {}},
      {"code 0 does nothing", 0, 1, {}, {}},
      {"code 37 does nothing", 37, 1, {}, {}},
  };
  return rows;
}

TEST(RenderStateSwitch, EveryPairGivesItsDeviceCallsOptionsAndRecords) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    RecordingRenderer recording;
    CRenderer& r = *recording.renderer;
    if (row.before) row.before(r);
    recording.Forget();
    r.SetState(row.state, row.value);
    EXPECT_EQ(recording.Calls(), row.calls);
    for (const auto& option : row.options) EXPECT_EQ(r.GetOption(option.first), option.second) << option.first;
    if (row.check) row.check(r);
  }
}

// Which states draw the pending 2D quads before anything else, for every value they get.
TEST(RenderStateSwitch, FlushingStatesDrawThePendingQuadsFirst) {
  const std::vector<int32_t> flushing = {RS_CULL, RS_TEXTURE0, RS_BLEND, RS_PASS, RS_LIGHTING, RS_ALPHA_TEST};
  for (int32_t state = 1; state <= 36; ++state) {
    for (bool stencil : {false, true}) {
      SCOPED_TRACE("state " + std::to_string(state) + (stencil ? " with stencil" : ""));
      RecordingRenderer recording;
      CRenderer& r = *recording.renderer;
      r.stencilPresent = stencil ? 1 : 0;
      r.device->BeginScene();
      r.SetState(RS_BATCH2D, 1);
      r.DrawQuad2D(1, 2, 3, 4, 0, 0, 1, 1, 1, 1, 1);
      recording.Forget();
      // 9999 is a value no state handles: only the flush can happen.
      r.SetState(state, 9999);
      const bool expected = std::count(flushing.begin(), flushing.end(), state) > 0 || (state == RS_STENCIL && stencil);
      const Lines calls = recording.Calls();
      const bool flushed = calls.size() >= 2 && calls[0] == "SetVertexShader(0x00000144)" &&
                           calls[1] == "DrawPrimitiveUP(TRIANGLELIST, 2, 28)";
      EXPECT_EQ(flushed, expected);
      EXPECT_EQ(r.batch2DCount, expected ? 0 : 2);
    }
  }
}

TEST(RenderStateSwitch, BatchIsAllocatedOnceAndFreedByZero) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetState(RS_BATCH2D, 1);
  CQuadVertex* batch = r.batch2D;
  ASSERT_NE(batch, nullptr);
  r.DrawQuad2D(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
  r.SetState(RS_BATCH2D, 1);
  EXPECT_EQ(r.batch2D, batch);
  EXPECT_EQ(r.batch2DCount, 0);
  r.SetState(RS_BATCH2D, 0);
  EXPECT_EQ(r.batch2D, nullptr);
  EXPECT_EQ(r.batch2DCount, 0);
  EXPECT_TRUE(recording.Calls().empty());
}

std::string NameOf(d3d8::IUnknownObject* object) {
  auto* base = dynamic_cast<d3d8::ObjectBase*>(object);
  return base ? base->Name() : "?";
}

// Two render-target sets made by hand: the switch takes the back buffer's surfaces once when it
// leaves the back buffer, switches directly between sets, and gives the surfaces back at 13.
TEST(RenderStateSwitch, PassSwitchesRenderTargetsAndGivesTheSavedSurfacesBack) {
  using namespace d3d8;
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.renderTargetsEnabled = 1;
  r.renderTargetCount = 2;
  for (int set = 0; set < 2; ++set) {
    const UINT side = set == 0 ? 128 : 256;
    ASSERT_EQ(r.device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      &r.renderTargetTexture[set]),
              D3D_OK);
    ASSERT_EQ(r.renderTargetTexture[set]->GetSurfaceLevel(0, &r.renderTargetSurface[set]), D3D_OK);
    ASSERT_EQ(r.device->CreateDepthStencilSurface(side, side, D3DFMT_D24X8, D3DMULTISAMPLE_NONE,
                                                  &r.renderTargetDepth[set]),
              D3D_OK);
    r.renderTargetViewport[set] = D3DVIEWPORT8{0, 0, side, side, 0.0f, 1.0f};
  }
  r.device->GetViewport(&r.viewport);
  const int liveBefore = LiveObjectCount();
  recording.Forget();

  r.SetState(RS_PASS, 38);
  r.SetState(RS_PASS, 39);
  EXPECT_EQ(r.currentTarget, 39);
  ASSERT_NE(r.savedRenderTarget, nullptr);
  ASSERT_NE(r.savedDepthSurface, nullptr);
  const std::string colour = NameOf(r.savedRenderTarget), depth = NameOf(r.savedDepthSurface);
  const Lines switching = recording.Calls();
  const Lines expectedSwitching = {
      "GetRenderTarget() -> " + colour,
      colour + ".AddRef() -> 1",
      "GetDepthStencilSurface() -> " + depth,
      depth + ".AddRef() -> 1",
      "GetViewport()",
      "SetRenderTarget(" + NameOf(r.renderTargetSurface[0]) + ", " + NameOf(r.renderTargetDepth[0]) + ")",
      "SetViewport(0, 0, 128, 128, 0, 1)",
      "SetRenderTarget(" + NameOf(r.renderTargetSurface[1]) + ", " + NameOf(r.renderTargetDepth[1]) + ")",
      "SetViewport(0, 0, 256, 256, 0, 1)",
  };
  EXPECT_EQ(switching, expectedSwitching);
  EXPECT_EQ(r.GetOption("J"), 39);

  r.SetState(RS_PASS, 13);
  EXPECT_EQ(r.currentTarget, kTargetScreen);
  EXPECT_EQ(r.savedRenderTarget, nullptr);
  EXPECT_EQ(r.savedDepthSurface, nullptr);
  const Lines back = recording.Calls();
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0], "SetRenderTarget(" + colour + ", " + depth + ")");
  EXPECT_EQ(back[1], "SetViewport(0, 0, 64, 64, 0, 1)");
  EXPECT_EQ(back[2], "GetViewport()");
  EXPECT_EQ(back[3].rfind(colour + ".Release() -> ", 0), 0u) << back[3];
  EXPECT_EQ(back[4].rfind(depth + ".Release() -> ", 0), 0u) << back[4];
  EXPECT_EQ(LiveObjectCount(), liveBefore);
}

TEST(RenderStateSwitch, ASetThatWasNotMadeIsNotSelected) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetState(RS_PASS, 40);
  EXPECT_TRUE(recording.Calls().empty());
  EXPECT_EQ(r.currentTarget, kTargetScreen);
  EXPECT_EQ(r.GetOption("J"), 40);
}

TEST(RenderStateSwitch, WithoutADeviceOnlyRecordsChange) {
  CRenderer r;
  r.SetState(RS_HARDWARE_VERTICES_ALLOWED, 0);
  r.SetState(RS_TARGETS, 40);
  r.SetState(RS_DEPTH, 1);
  r.SetState(RS_LIGHTING, 1);
  r.SetState(RS_PASS, 38);
  EXPECT_EQ(r.GetOption("R"), 0);
  EXPECT_EQ(r.renderTargetCount, 3);
  EXPECT_EQ(r.GetOption("Q"), 1);
  EXPECT_EQ(r.GetOption("J"), 38);
}

}  // namespace
