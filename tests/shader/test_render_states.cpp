// The [RENDER_STATE] language: keys and value words without regard to case, the effect names
// they write in slot order, hexadecimal numbers, the two state groups, and the refusals that
// keep a malformed section out of the effect text.
#include <gtest/gtest.h>

#include "platform/gfx/effect_description.h"
#include "tests/shader/shader_test_support.h"

namespace {

struct StatesResult {
  bool ok;
  std::string errors;
  std::vector<std::string> lines;  // the pass's texture and state lines
  int passes;
};

StatesResult CompileStates(const std::string& section, const std::string& after = "") {
  std::string script = "[TECHNIQUE]\nT\n[DEFINES]\nMATRIX W;\nTEXTURE tex;\nTEXTURE tex2;\n[PASS0]\n[POSITION]\noPos=iPos*4W;\n"
                       "[RENDER_STATE]\n" + section + "\n" + after + "[END]\n";
  shader_test::Compiled compiled = shader_test::Compile(script, SHADER_TARGET_D3D8);
  StatesResult result{compiled.ok, compiled.errors, {}, 0};
  // Whatever the section held, the device layer's effect parser takes the text.
  d3d8::EffectDescription description;
  std::string error;
  EXPECT_TRUE(d3d8::ParseEffect(compiled.texts[0].c_str(), compiled.texts[0].size(), &description, &error))
      << error << "\n" << compiled.texts[0];
  bool inside = false;
  for (const std::string& line : shader_test::Lines(compiled.texts[0])) {
    if (line.compare(0, 6, "PASS P") == 0) {
      ++result.passes;
      inside = result.passes == 1;
    } else if (inside && line == "{") {
      continue;
    } else if (inside && line.empty()) {
      inside = false;
    } else if (inside) {
      result.lines.push_back(line);
    }
  }
  return result;
}

using Lines = std::vector<std::string>;

TEST(RenderStates, PairsWriteTheirEffectStates) {
  struct Case {
    const char* section;
    Lines expected;
  } cases[] = {
      {"ShadeMode Smooth", {"ShadeMode = Gouraud;"}},
      {"shademode smooth", {"ShadeMode = Gouraud;"}},
      {"SHADEMODE SMOOTH", {"ShadeMode = Gouraud;"}},
      {"DstBlend One", {"DestBlend = One;"}},
      {"SrcBlend InvDstColor", {"SrcBlend = invDestColor;"}},
      {"AlphaRef 0x80", {"AlphaRef = 0x80;"}},
      {"AlphaRef 0x8", {"AlphaRef = 0x08;"}},  // the whole number, not its first digit shifted
      {"AlphaRef 0xff", {"AlphaRef = 0xFF;"}},
      {"ColorOp[0] Undefined", {}},
      {"Fog True", {}},  // unknown keys are skipped, and so is the word after them
      {"RenderTarget Modulate\nStencil 0x10", {}},
      {"", {}},
      {"ColorOp[1] Disable\nAlphaOp[0] Modulate\nMin[2] Linear\nAddressV[3] Clamp\nAddressU[0] Repeat",
       {"AlphaOp[0] = Modulate;", "ColorOp[1] = Disable;", "MinFilter[2] = Linear;", "AddressU[0] = Wrap;",
        "AddressV[3] = Clamp;"}},
      {"Cull Cw\nCull Ccw", {"CullMode = Ccw;"}},
      {"TextureCoordinate[2] TexCoo2\nZBias Offset_3\nZFunc LEqual", {"TexCoordIndex[2] = 2;", "Zbias = 3;", "ZFunc = LessEqual;"}},
      {"Texture[7] tex\nTexture[1] tex2", {"Texture[1] = <tex2>;", "Texture[7] = <tex>;"}},
      {"Stencil Always", {"StencilRef = 0x1;", "StencilFunc = Always;", "StencilPass = Replace;"}},
      {"RenderTarget Both\nStencil Increment",
       {"StencilRef = 0x1;", "StencilMask = 0xffffffff;", "StencilWriteMask = 0xffffffff;", "StencilPass = Incr;",
        "StencilEnable = True;", "StencilZFail = Keep;", "StencilFail = Keep;", "ShadeMode = Gouraud;"}},
      {"Blend True\nRenderTarget Stencil",
       {"AlphaBlendEnable = True;", "AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;",
        "StencilFunc = Always;", "StencilZFail = Keep;", "StencilFail = Keep;", "StencilEnable = True;",
        "ShadeMode = Flat;"}},
      {"Cull Ccw\r\nDither False\r\n\r\n", {"DitherEnable = False;", "CullMode = Ccw;"}},
      {"Mip[0] None\nCull None\nZFunc Always\nZBuffer 0x1", {"MipFilter[0] = None;", "ZEnable = 0x01;", "ZFunc = Always;", "CullMode = None;"}},
  };
  for (const Case& c : cases) {
    StatesResult result = CompileStates(c.section);
    EXPECT_TRUE(result.ok) << c.section << ": " << result.errors;
    EXPECT_EQ(result.lines, c.expected) << c.section;
  }
}

TEST(RenderStates, RejectedPairsDropTheWholeSectionWithAMessage) {
  struct Case {
    const char* section;
    const char* message;
  } cases[] = {
      {"ShadeMode Smooth\nCull Sideways", "Error: RS:'SIDEWAYS'"},
      {"AlphaRef 128", "Error: RS:'128'"},
      {"AlphaRef 0xfff", "Error: RS:'0XFFF'"},   // beyond 0xFF
      {"AlphaRef 0x1g", "Error: RS:'0X1G'"},     // not a hexadecimal digit
      {"AlphaRef 0x", "Error: RS:'0X'"},
      {"Cull Render", "Error: RS:'RENDER'"},     // a group word has no effect value
      {"ZFunc Equal_One", "Error: RS:'EQUAL_ONE'"},
      {"ColorArg2[0] Ccw", "Error: RS:'CCW'"},   // each key takes the words of its kind
      {"AlphaRef Always", "Error: RS:'ALWAYS'"},
      {"Blend One", "Error: RS:'ONE'"},
      {"AddressU[1] Linear", "Error: RS:'LINEAR'"},
      {"Texture[0] Tex", "Error: RS:'Tex'"},     // names keep their case
      {"Texture[16] tex", "Error: RS:'TEXTURE[16]'"},
      {"Texture[8] tex", "Error: RS:'TEXTURE[8]'"},  // a device has eight texture stages
      {"Texture[01] tex", "Error: RS:'TEXTURE[01]'"},
  };
  for (const Case& c : cases) {
    StatesResult result = CompileStates(c.section);
    EXPECT_FALSE(result.ok) << c.section;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.section << ": " << result.errors;
    EXPECT_EQ(result.lines, Lines()) << c.section;
  }
}

TEST(RenderStates, AValueLeftOutDoesNotSwallowTheNextHeader) {
  StatesResult result = CompileStates("ShadeMode Smooth\nCull", "[PASS1]\n[RENDER_STATE]\nCull Cw\n");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.errors.find("Error: RS:'[PASS1]'"), std::string::npos) << result.errors;
  EXPECT_EQ(result.passes, 2);  // the driver still read [PASS1]

  // A key as the script's last word is refused with its own name.
  shader_test::Compiled last = shader_test::Compile("[TECHNIQUE]\nT\n[PASS0]\n[RENDER_STATE]\nShadeMode Smooth\nCull", SHADER_TARGET_D3D8);
  EXPECT_FALSE(last.ok);
  EXPECT_EQ(last.errors, "Error: RS:'CULL'");
}

TEST(RenderStates, NoEffectStateIsWrittenWithoutAValue) {
  const char* const kSections[] = {"Cull Render", "Blend Stencil", "SrcBlend Increment", "ZBuffer Set_One",
                                   "AlphaFunc Stencil_NoZTest", "ColorOp[0] Both"};
  for (const char* section : kSections) {
    shader_test::Compiled compiled = shader_test::Compile(
        std::string("[TECHNIQUE]\nT\n[PASS0]\n[RENDER_STATE]\n") + section + "\n", SHADER_TARGET_D3D8);
    EXPECT_FALSE(compiled.ok) << section;
    EXPECT_EQ(compiled.texts[0].find("= ;"), std::string::npos) << compiled.texts[0];
  }
}

}  // namespace
