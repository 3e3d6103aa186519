// Small meshes shared by the mesh tests.
#pragma once

#include <gtest/gtest.h>

#include "lib3d/model/object3d.h"

// The corner tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), faces wound outwards, with normals.
inline void MakeTetrahedron(CObject3D& m) {
  ASSERT_TRUE(m.Allocate(4, 4));
  const CVector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) m.vertices[i].position = p[i];
  m.faces[0].SetIndices(0, 1, 2);
  m.faces[1].SetIndices(0, 3, 1);
  m.faces[2].SetIndices(0, 2, 3);
  m.faces[3].SetIndices(1, 3, 2);
  m.LinkFaces();
  m.ComputeNormals(-1);
}
