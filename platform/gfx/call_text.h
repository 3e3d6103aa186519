// Texts of device calls for the recording log: names of states and values, and argument formatting.
#pragma once

#include <string>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

std::string RenderStateName(DWORD state);
std::string RenderStateValueText(DWORD state, DWORD value);
std::string StageStateName(DWORD type);
std::string StageStateValueText(DWORD type, DWORD value);
std::string TransformName(DWORD state);
std::string FormatName(DWORD format);
std::string PoolName(DWORD pool);
std::string PrimitiveName(DWORD type);
std::string MatrixText(const D3DMATRIX& m);
std::string ColourValueText(const D3DCOLORVALUE& c);
std::string VectorText(const D3DVECTOR& v);
std::string HexText(DWORD value);
std::string FloatText(float value);
std::string LockFlagsText(DWORD flags);
std::string UsageText(DWORD usage);

}  // namespace d3d8
