// The D3DX matrix helpers the engine calls, as plain functions over D3DMATRIX (row vectors).
#pragma once

#include "platform/gfx/d3d8.h"

namespace d3d8 {

using D3DXMATRIX = D3DMATRIX;

// out = a · b (a applied first to a row vector). out may alias a or b. Returns out.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

// out = m⁻¹; determinant (optional) receives det(m). A singular m gives null and leaves out as it was.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);

// Left-handed perspective: with ys = cot(fovy/2) and xs = ys/aspect the rows are (xs,0,0,0),
// (0,ys,0,0), (0,0,zf/(zf−zn),1), (0,0,−zn·zf/(zf−zn),0).
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);

}  // namespace d3d8
