// The card containers: posed objects on the table that hold an ordered list of cards (not
// owned) and know where the card at each position lies and how it is turned. Six kinds by
// ContainerType: column, hand, pot, reserve, row and the held cards that follow the pointer
// (CPlayer, which also draws the seat plates, see seat_plates.h). Inserting or removing a
// card makes the other cards glide to their new places. Column, pot, reserve and row show a
// flat marker, the drop zone that the pointer highlights (a row only under its cards). Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "client/table/movable.h"
#include "lib3d/engine.h"

class CCard;
class CEngine;

enum ContainerType : int32_t {
  CONTAINER_COLUMN = 0,
  CONTAINER_HAND = 1,
  CONTAINER_POT = 2,
  CONTAINER_RESERVE = 3,
  CONTAINER_ROW = 4,
  CONTAINER_PLAYER = 5,
};

class CContainer : public CMovable {
 public:
  CContainer(int type, int player, float x, float y, float z, float qw, float qx, float qy, float qz,
             int visible);
  virtual ~CContainer();
  CContainer(const CContainer&) = delete;
  CContainer& operator=(const CContainer&) = delete;

  // Inserts at index with the others gliding aside; always 0.
  virtual int InsertCard(CCard* card, int index);
  // Takes the first card with that id out, the others gliding together; null when none.
  virtual CCard* RemoveCard(int cardId);
  // Takes the card out and leaves the others where they lie, null when it is not there: for
  // cards that all go, each held in view until it does.
  CCard* TakeOutInPlace(int cardId);
  virtual void DrawCards() {}
  virtual void DrawMarker() {}
  // Where the card at index lies (-1: the end) and how it is turned for that face-up flag.
  virtual void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {}

  // GetPlacement over buffers that start as the container's own pose, so that every output
  // is set whatever the kind writes.
  void PlacementOf(int index, int faceUp, CVector3& position, CQuaternion& orientation);

  int GetType() const { return type; }
  int GetPlayer() const { return player; }
  int IsVisible() const { return visible; }
  const std::vector<CCard*>& Cards() const { return cards; }
  CCard* FindCard(int cardId) const;

  // CONTAINER_POSITION: every card on the new point at once, then the container.
  void SetPosition(float x, float y, float z);
  // CONTAINER_ROTATION, in degrees: the container and every card take the new orientation
  // (flipped for face-down cards), without the kind's tilt or fan.
  void SetRotation(float x, float y, float z);
  // Every card jumps to its placement.
  void Relayout();
  void DrawCardsWithAlpha(float alpha);

  // The neighbour that lies over a card of a container at rest, the card at index + step, and
  // its pose in the card's frame.
  struct CardCover {
    int step;
    CMatrix pose;
  };
  // The cover of a card resting at (at[0], turn[0]) whose next neighbour rests at (at[1],
  // turn[1]): the next card when its side facing up lies over the card's, else the card before.
  static CardCover CoverOfNext(const CVector3 at[2], const CQuaternion turn[2], int faceUp);
  // The cover of a card in a container of this kind at rest, from the placements of its first
  // two cards: for the kinds whose every card lies on the one before as the second on the first.
  CardCover CoverOfFirstCard(int faceUp);
  // At alpha 1, from the last card to the first; a card under its cover (covers[faceUp]) is
  // drawn only as far as it is in sight.
  void DrawCardsUnderCovers(const CardCover covers[2]);
  // The marker at the container's pose, highlighted when this is the hovered container.
  void RenderMarker();

  // The marker textures, mesh and buffer, shared by every container.
  static void SetRenderer(CEngine* renderer);
  static void InitTextures();
  static void FreeTextures();
  // The 55 x 85 marker rectangle in container-local units (the container picking's target).
  static CObject3D* MarkerMesh();
  static void SetHovered(CContainer* container);
  static CContainer* GetHovered();

 protected:
  // A silent move of the card to the placement of index, with its own face-up flag.
  void Glide(CCard* card, int index, int durationMs);

  int32_t type;
  int32_t player;
  int32_t visible;
  std::vector<CCard*> cards;
};

class CColumn : public CContainer {
 public:
  CColumn(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible);
  void DrawCards() override;
  void DrawMarker() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;
};

class CHand : public CContainer {
 public:
  CHand(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible);
  int InsertCard(CCard* card, int index) override;
  CCard* RemoveCard(int cardId) override;
  void DrawCards() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;

  // The angle between neighbours in a fan of that many cards.
  static float FanStep(int cards);
  // The cover of a face-up or face-down card of a fan at rest, its cards `step` apart.
  static CardCover CoverInFan(int faceUp, float step);

 protected:
  CHand(int type, int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible,
        int glideMs);

 private:
  // The card at angle theta of a fan about centre in a container of that orientation.
  static void FanPlacement(const CVector3& centre, const CQuaternion& orientation, float theta, int faceUp,
                           CVector3* outPosition, CQuaternion* outOrientation);
  // The count of cards the fan was last laid out for: the places of its cards come from the
  // count before a card comes in, and after one leaves or a new layout.
  int laidOutCards = 0;

  int glideMs;
};

// A pot lays the cards played from a seat's hand in front of that seat, as at a real table,
// each later one a little higher; other cards lie in a row along its local X axis.
class CPot : public CContainer {
 public:
  CPot(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible);
  int InsertCard(CCard* card, int index) override;
  CCard* RemoveCard(int cardId) override;
  void DrawCards() override;
  void DrawMarker() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;

  // The card about to be inserted comes from the seat whose hand lies at that point: it will
  // lie between the pot and that point. Then its placement.
  void PlaceTowards(const CCard* card, const CVector3& seatPoint, int seat, int faceUp, CVector3& outPosition,
                    CQuaternion& outOrientation);
  // Whether the card lies in front of the seat that played it.
  bool LaidFromSeat(int cardId) const { return SpotOf(cardId) != nullptr; }

 private:
  struct SeatSpot {
    int cardId;
    CVector3 toward;  // unit vector in the table's plane
    float reach;      // how far from the pot along it, in card heights
    int layer;        // the order of arrival since the pot was last empty
  };
  const SeatSpot* SpotOf(int cardId) const;
  void SpotPlacement(const SeatSpot& spot, int faceUp, CVector3& outPosition, CQuaternion& outOrientation) const;
  // Every card after index goes to its placement.
  void GlideFrom(int index);

  std::vector<SeatSpot> spots;
};

class CReserve : public CContainer {
 public:
  CReserve(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible);
  void DrawCards() override;
  void DrawMarker() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;
  // The cover of a face-up or face-down card of a pile at rest.
  static CardCover CoverInPile(int faceUp);
};

class CRow : public CContainer {
 public:
  CRow(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible);
  void DrawCards() override;
  void DrawMarker() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;
  // The cover of a face-up or face-down card of a row at rest.
  static CardCover CoverInRow(int faceUp);
};

// The cards held under the pointer, facing the camera; their insert and remove re-place every
// card as a hand does, in 100 ms glides.
class CPlayer : public CHand {
 public:
  // The screen point starts at the pointer's current position.
  CPlayer(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible,
          CEngine* renderer);
  // Places every card, then draws them half transparent.
  void DrawCards() override;
  void GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) override;

  void SetScreenPosition(int x, int y);
  int GetScreenX() const { return screenX; }
  int GetScreenY() const { return screenY; }

  // The seat plates (seat_plates.cpp).
  static void InitTextures(const char* language);
  static void FreeTextures();
  // One plate for each seat that has a hand among the containers.
  static void DrawSeatPlates(const std::vector<CContainer*>& containers);
  static void SetPlateRenderer(CEngine* renderer);
  // Where the name badge of each of those plates lies on the table: its seat and its corners.
  struct PlateBadge {
    int seat;
    CVector3 corners[4];
  };
  static std::vector<PlateBadge> PlateBadges(const std::vector<CContainer*>& containers);

 private:
  CEngine* renderer;
  int32_t screenX = 0;
  int32_t screenY = 0;
};

// A flat square in the local XZ plane (normal local Y) with its faces linked: vertices
// (-x, -z) uv (0, 0), (x, -z) uv (1, 0), (-x, z) uv (0, 1), (x, z) uv (1, 1), white, faces
// (0, 1, 2) and (1, 3, 2). The container marker and the seat plates are drawn with it.
void BuildFlatSquare(CObject3D& mesh, float halfX, float halfZ);
// The part of that square that shows the texture's part from (u0, v0) to (u1, v1), as the
// square shows it: the same vertex order and faces.
void BuildFlatPart(CObject3D& mesh, float halfX, float halfZ, float u0, float v0, float u1, float v1);

// A flat ring in the local XZ plane, mapped as the square of that half size maps its texture,
// between the circles of radius inner and outer (in half sizes): segments quads, their
// polygons inside the inner circle and round the outer one. False when memory runs out or
// there are fewer than 3 segments.
bool BuildFlatRing(CObject3D& mesh, float half, float inner, float outer, int segments);

// The part of a seat plate's picture that holds its badge and shadow with a margin of 8 texels
// (of 256) on every side, in texture coordinates: the plates are drawn only there, since the
// rest of the picture is clear and would be rasterized for nothing.
constexpr float kPlateShown[4] = {22.0f / 256, 71.0f / 256, 234.0f / 256, 193.0f / 256};

// The pulse angle of the ring under the seat to play, in degrees: the main loop adds 0.2 per
// elapsed millisecond. The number of players and the highlighted plate are the dispatcher's
// (CEventManager::GetNbPlayer, CEventManager::GetCurrentPlayer).
float& SeatPulseAngle();
