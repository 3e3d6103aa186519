// The playing card's mesh: a thin box with rounded corners, built in card-local units (X across
// the width, Z along the height, Y through the thickness, the face picture on +Y with its top
// at -Z). 64 vertices and 60 triangles in three runs of faces, every triangle wound so that its
// normal points into the card:
//   face side: its outline of 16 points cut into the 14 triangles whose edges inside are
//   shortest, back side: the same (14), the rim: its straight parts (8), then around the
//   corners (24).
// Picking takes the first face crossed in this order.
#pragma once

#include "lib3d/engine.h"

constexpr int kCardMeshVertices = 64;
constexpr int kCardMeshFaces = 60;

// Which picture a face of the card shows.
enum class CardSide { kFace, kBack, kRim };

// The side of face i of the card mesh.
CardSide CardFaceSide(int face);

// Builds the mesh of a card of that size into mesh (linked, with smooth normals); false when
// memory runs out.
bool BuildCardMesh(CObject3D& mesh, float width, float height, float thickness);

// Puts the three textures on the faces of their sides.
void SetCardMeshTextures(CObject3D& mesh, TextureId face, TextureId back, TextureId rim);

// A card of a fan under the neighbour that lies over it, whose pose in the card's frame is
// `cover`, seen from `eye` (a point in the card's frame). The side the eye looks at keeps only
// what is in sight past the cover's face as the eye sees it, less `margin` inwards (the cover's
// corners cut along their chords), in pieces that meet edge to edge; the other side has no
// faces; the rim keeps its triangles that reach past the cover so seen at their own depth, split
// where the pieces have corners along their edge, so that nothing behind the card shows
// between. A cover that lies flat on that side, square on it and touching it (the next card of
// a pile) hides it whole: the mesh is then the whole rim alone. The faces take their textures
// and materials from `whole`, the card's own mesh. False when memory runs out, `whole` is not a
// card mesh, or the cover does not lie between the eye and the card.
bool BuildCoveredCardMesh(CObject3D& mesh, const CObject3D& whole, float width, float height, float thickness,
                          const CMatrix& cover, float margin, const CVector3& eye);

// Whether the covered mesh built for the eye at `builtFor` shows, from `eye`, all that the whole
// card shows there: the eye looks at the side the cover lies over, at the cover's face from its
// front, and sees every point of that face fall on the card, at its near and its far side,
// within the margin (less a safety) of where it falls from `builtFor`; for a cover that lies on
// the side, both eyes lie beyond the cover.
bool CoveredCardMeshHolds(float width, float height, float thickness, const CMatrix& cover, float margin,
                          const CVector3& builtFor, const CVector3& eye);
