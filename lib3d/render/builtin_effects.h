// The renderer's 19 built-in effect texts: environment maps (slots 0, 1), two-texture blends
// (2 to 5), lightmaps (6, 7), the parallax surface (8) and the stencil shadow volumes (9 to 18).
// The mesh drawing creates each slot's effect from its text the first time it needs it.
#pragma once

constexpr int kParallaxEffectParts = 4;

// The NUL-terminated text of a slot, or null for slot 8 (whose text is joined from its four
// parts by the caller) and for slots outside 0 to 18.
const char* BuiltinEffectText(int slot);

// Slot 8's parts 0 to 3, to be joined in order; null outside 0 to 3. The first part declares the
// parameters and technique T0, the others add T1, T2 and T3 to T7.
const char* ParallaxEffectPart(int part);

// The number of characters of a slot's text (for slot 8, of the four parts joined); 0 outside
// 0 to 18.
int BuiltinEffectLength(int slot);
