// The logo intro's effect scripts, in the engine's shader-script language. Each GPU buffer
// of the intro compiles one of them through CVertexBuffer::ReadShader.
#pragma once

// Every script's stage 0: the texture times the diffuse colour, the diffuse alpha, one stage.
#define LOGO_TEXTURE_TIMES_DIFFUSE \
  "Texture[0] tex\n"              \
  "ColorOp[0] Modulate\n"         \
  "ColorArg1[0] Texture\n"        \
  "ColorArg2[0] Diffuse\n"        \
  "AlphaOp[0] SelectArg2\n"       \
  "AlphaArg2[0] Diffuse\n"        \
  "ColorOp[1] Disable\n"          \
  "AlphaOp[1] Disable\n"

// Every script's head: its technique, the logo mesh's vertex format and the two matrices.
#define LOGO_SCRIPT_HEAD \
  "[TECHNIQUE]\n"       \
  "All cards\n"         \
  "[VERTEXFORMAT]\n"    \
  "XYZ NORMAL TEX0\n"   \
  "[DEFINES]\n"         \
  "MATRIX WORLD;\n"     \
  "MATRIX VIEWPROJ;\n"

// The material buffers: the position through WORLD and VIEWPROJ, the texture coordinate from
// the world-space normal (a sphere map), and the texture coloured by alpha * color at full
// vertex alpha.
// The material script and the echo script share their head, their mapping and their states.
#define LOGO_MATERIAL_HEAD      \
  LOGO_SCRIPT_HEAD              \
  "CONST zero;\n"               \
  "CONST one=1.0,1.0,1.0,1.0;\n" \
  "CONST half=0.5;\n"           \
  "VECTOR alpha;\n"             \
  "VECTOR color;\n"
#define LOGO_MATERIAL_POSITION \
  "TEXTURE tex;\n"             \
  "[PASS0]\n"                  \
  "[POSITION]\n"               \
  "tPos=iPos*4WORLD;\n"        \
  "tNorm=iNorm*3WORLD;\n"      \
  "oPos=tPos*4VIEWPROJ;\n"     \
  "[DIFFUSE]\n"
#define LOGO_MATERIAL_TAIL                      \
  "oDiffuse.w=one.x;\n"                         \
  "[MAPPING0]\n"                                \
  "oTexture0.x=half.x+half.x*tNorm.x;\n"        \
  "oTexture0.y=half.x+half.x*tNorm.y;\n"        \
  "[RENDER_STATE]\n"                            \
  "ShadeMode Smooth\n"                          \
  LOGO_TEXTURE_TIMES_DIFFUSE                    \
  "Cull Ccw\n"                                  \
  "TextureCoordinate[0] TexCoo0\n"              \
  "[END]\n"
inline constexpr char kLogoSphereMapScript[] =
    LOGO_MATERIAL_HEAD LOGO_MATERIAL_POSITION
    "c=color;\n"
    "oDiffuse=alpha*c;\n" LOGO_MATERIAL_TAIL;

// The echoes: the material script with the colour faded towards the silhouette, where the
// normal turns away from the eye, so that an echo's edge drawn at a lower resolution has no hard
// step to show once stretched. The fade is min(1, edge * |n.v|), n the normal turned by
// WORLD after a division by the squares of its scales (unscale: the inverse transpose of a scale
// then a rotation), v the direction from the vertex to the eye.
inline constexpr char kLogoEchoScript[] =
    LOGO_MATERIAL_HEAD
    "VECTOR eye;\n"
    "VECTOR unscale;\n"
    "VECTOR edge;\n" LOGO_MATERIAL_POSITION
    "n=iNorm*unscale;\n"
    "n=n*3WORLD;\n"
    "v=eye-tPos;\n"
    "f=abs(normalise(n)|normalise(v));\n"
    "f=min(one,edge*f);\n"
    "c=f*color;\n"
    "oDiffuse=alpha*c;\n" LOGO_MATERIAL_TAIL;

#undef LOGO_MATERIAL_HEAD
#undef LOGO_MATERIAL_POSITION
#undef LOGO_MATERIAL_TAIL

// The edge buffer's light shafts: a vertex whose face looks away from Light (s = 1) is pushed
// longueur units further along the light-to-vertex direction; the colour is half the texture
// at the silhouette and fades with the stretch (diffuse 0.5 - s), added without depth test.
// The two passes draw both windings; the intro draws the shaft script below, the same in one
// pass, and this one is the reference its tests measure that pass against.
// The glow and the shafts share their defines and their pass but for the pass's culling.
#define LOGO_GLOW_DEFINES          \
  LOGO_SCRIPT_HEAD                 \
  "VECTOR longueur;\n"             \
  "VECTOR Light;\n"                \
  "VECTOR Decal;\n"                \
  "CONST zero=;\n"                 \
  "CONST one=1.0,1.0,1.0,1.0;\n"   \
  "CONST half=0.5,0.5,0.5,0.5;\n"  \
  "TEXTURE tex;\n"
#define LOGO_GLOW_PASS(cull)             \
  "[POSITION]\n"                         \
  "tPos=iPos*4WORLD;\n"                  \
  "tNorm=iNorm*3WORLD;\n"                \
  "u=tPos-Light;\n"                      \
  "s=sge((u|tNorm),zero);\n"             \
  "u1=tPos+longueur*s*u*rsq(u|u);\n"     \
  "oPos=u1*4VIEWPROJ;\n"                 \
  "[DIFFUSE]\n"                          \
  "oDiffuse=half-s;\n"                   \
  "[MAPPING0]\n"                         \
  "oTexture0=iTexture0;\n"               \
  "[RENDER_STATE]\n"                     \
  "ShadeMode Smooth\n"                   \
  "Blend True\n"                         \
  "SrcBlend SrcAlpha\n"                  \
  "DstBlend One\n"                       \
  LOGO_TEXTURE_TIMES_DIFFUSE             \
  cull                                   \
  "ZBuffer False\n"                      \
  "ZBufferWrite False\n"                 \
  "TextureCoordinate[0] TexCoo0\n"

inline constexpr char kLogoGlowScript[] =
    LOGO_GLOW_DEFINES
    "[PASS0]\n" LOGO_GLOW_PASS("Cull Ccw\n")
    "[PASS1]\n" LOGO_GLOW_PASS("Cull Cw\n")
    "[END]\n";

// The shafts as the intro draws them: the glow's stretch and colour in one pass that culls
// nothing, so that one draw gives both windings.
inline constexpr char kLogoShaftScript[] =
    LOGO_GLOW_DEFINES
    "[PASS0]\n" LOGO_GLOW_PASS("Cull None\n")
    "[END]\n";

#undef LOGO_GLOW_DEFINES
#undef LOGO_GLOW_PASS
#undef LOGO_TEXTURE_TIMES_DIFFUSE
#undef LOGO_SCRIPT_HEAD
