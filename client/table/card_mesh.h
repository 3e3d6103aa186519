// The playing card's mesh: a thin box with rounded corners, built in card-local units (X across
// the width, Z along the height, Y through the thickness, the face picture on +Y with its top
// at -Z). 72 vertices and 76 triangles in six runs of faces, every triangle wound so that its
// normal points into the card:
//   face side: inner rectangle and bands (10), back side: the same (10), the straight rim (8),
//   face-side corner fans (12), back-side corner fans (12), the rim around the corners (24).
// Picking takes the first face crossed in this order.
#pragma once

#include "lib3d/engine.h"

constexpr int kCardMeshVertices = 72;
constexpr int kCardMeshFaces = 76;

// Which picture a face of the card shows.
enum class CardSide { kFace, kBack, kRim };

// The side of face i of the card mesh.
CardSide CardFaceSide(int face);

// Builds the mesh of a card of that size into mesh (linked, with smooth normals); false when
// memory runs out.
bool BuildCardMesh(CObject3D& mesh, float width, float height, float thickness);

// Puts the three textures on the faces of their sides.
void SetCardMeshTextures(CObject3D& mesh, TextureId face, TextureId back, TextureId rim);
