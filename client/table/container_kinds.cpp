// The placement rules of column, hand, pot, reserve, row and held cards, and how each kind
// inserts, removes and draws its cards.
#include <algorithm>
#include <cmath>

#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/placement.h"
#include "client/table/table_outlets.h"
#include "lib3d/engine.h"

namespace {
// The tilt of a column's and a row's cards, and the turn of a hand's cards about their long
// axis (a face-down one a half turn more).
constexpr float kTilt = 0.05f;
constexpr float kHandTurnUp = 0.1f;
constexpr float kHandTurnDown = 3.2415926f;
// The fan step of a hand, in radians, and the widest fan: that of eighteen cards, whose last
// cards stand clear of the seat's plate under the fan; a larger hand closes its steps to fit.
constexpr float kFanStep = 0.125f;
constexpr float kWidestFan = 19 * kFanStep;
// The distance of the held cards from the camera, and the camera pitch they lean back by.
constexpr float kHeldDistance = 800.0f;
constexpr float kHeldLean = 0.2f;
// A row lays this many cards side by side on a line; the next cards start a new line a third
// of a card height down their faces, over the line before, whose ranks and suits still show
// above it: tarot's longest row at four seats, a petit sec's eighteen cards, takes two lines.
constexpr int kRowLineLength = 9;
constexpr float kRowLineDrop = 0.32f;
// The pot's heap wraps every this many cards.
constexpr int kPotRowLength = 8;
// How far from the pot a card played from a seat lies, in card heights. The player's own seat,
// seat 0, is the nearest the eye: its hand stands tilted up towards it, over the table between
// it and the pot, and a card of it raised by the pointer rises further, so that seat's card
// lies nearer the pot, still clear of the card across the table.
constexpr float kSeatSpotReach = 0.6f;
constexpr float kOwnSeatSpotReach = 0.45f;

int ResolvedIndex(int index, const std::vector<CCard*>& cards) {
  return index == -1 ? static_cast<int>(cards.size()) : index;
}

CVector3 Along(const CVector3& p, float distance, const CVector3& axis) { return Sum(p, distance * axis); }
}  // namespace

// --- column -----------------------------------------------------------------------------------
CColumn::CColumn(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible)
    : CContainer(CONTAINER_COLUMN, player, x, y, z, qw, qx, qy, qz, visible) {}

void CColumn::DrawCards() { DrawCardsWithAlpha(1.0f); }
void CColumn::DrawMarker() {
  if (visible == 1) RenderMarker();
}

void CColumn::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  const int i = ResolvedIndex(index, cards);
  *outPosition = Along(position, 0.25f * i * CCard::GetCardHeight(), LocalZ(orientation));
  const CQuaternion q1 = AxisAngle(LocalX(orientation), kTilt).Multiply(orientation);
  *outOrientation = faceUp ? q1 : Flip(q1);
}

// --- row --------------------------------------------------------------------------------------
CRow::CRow(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible)
    : CContainer(CONTAINER_ROW, player, x, y, z, qw, qx, qy, qz, visible) {}

void CRow::DrawCards() {
  const CardCover covers[2] = {CoverInRow(0), CoverInRow(1)};
  DrawCardsUnderCovers(covers);
}

// The cards of a row step along its X axis with the same tilt: a card's neighbour lies at the
// same pose in its frame in every row.
CContainer::CardCover CRow::CoverInRow(int faceUp) {
  return CRow(0, 0, 0, 0, 1, 0, 0, 0, 0).CoverOfFirstCard(faceUp);
}
// The rules alone lay cards on a row (the cards shown to every seat, a turned card): no move of
// the player targets it, so its drop zone shows only under its cards, never as an empty frame.
void CRow::DrawMarker() {
  if (visible == 1 && !cards.empty()) RenderMarker();
}

// A line lies a card's tilt and two thicknesses higher than the one before, over every card of
// it that it meets.
void CRow::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  const int i = std::max(0, ResolvedIndex(index, cards));
  const int line = i / kRowLineLength, place = i % kRowLineLength;
  const float lift = CCard::GetCardWidth() * kTilt + 2.0f * CCard::GetCardThickness();
  const CVector3 lineStart = Along(Along(position, line * kRowLineDrop * CCard::GetCardHeight(), LocalZ(orientation)),
                                   line * lift, LocalY(orientation));
  *outPosition = Along(lineStart, 0.25f * place * CCard::GetCardWidth(), LocalX(orientation));
  const CQuaternion q1 = AxisAngle(-1.0f * LocalZ(orientation), kTilt).Multiply(orientation);
  *outOrientation = faceUp ? q1 : Flip(q1);
}

// --- reserve ----------------------------------------------------------------------------------
CReserve::CReserve(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible)
    : CContainer(CONTAINER_RESERVE, player, x, y, z, qw, qx, qy, qz, visible) {}

// A card of a pile under the next one shows only its rim.
void CReserve::DrawCards() {
  const CardCover covers[2] = {CoverInPile(0), CoverInPile(1)};
  DrawCardsUnderCovers(covers);
}

// Each card of a pile lies a card's thickness over the one before, turned as it: its neighbour
// lies flat on it, square and touching, in every pile.
CContainer::CardCover CReserve::CoverInPile(int faceUp) {
  return CReserve(0, 0, 0, 0, 1, 0, 0, 0, 0).CoverOfFirstCard(faceUp);
}
void CReserve::DrawMarker() {
  if (visible == 1) RenderMarker();
}

void CReserve::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  const int i = ResolvedIndex(index, cards);
  *outPosition = Along(position, i * CCard::GetCardThickness(), LocalY(orientation));
  *outOrientation = faceUp ? orientation : Flip(orientation);
}

// --- pot --------------------------------------------------------------------------------------
// Half a card width per card along the local X axis, so that a trick shows every index, and a
// card thickness up per card, wrapping every eight cards.
CPot::CPot(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible)
    : CContainer(CONTAINER_POT, player, x, y, z, qw, qx, qy, qz, visible) {}

void CPot::DrawCards() { DrawCardsWithAlpha(1.0f); }
void CPot::DrawMarker() {
  if (visible == 1) RenderMarker();
}

void CPot::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  const int i = ResolvedIndex(index, cards);
  if (i < static_cast<int>(cards.size()))
    if (const SeatSpot* spot = SpotOf(cards[i]->GetId())) return SpotPlacement(*spot, faceUp, *outPosition, *outOrientation);
  const CVector3 across = Along(position, 0.5f * (i % kPotRowLength) * CCard::GetCardWidth(), LocalX(orientation));
  *outPosition = Along(across, i * CCard::GetCardThickness(), LocalY(orientation));
  *outOrientation = faceUp ? orientation : Flip(orientation);
}

int CPot::InsertCard(CCard* card, int index) {
  const int n = static_cast<int>(cards.size());
  const int at = index < 0 || index > n ? n : index;
  cards.insert(cards.begin() + at, card);
  GlideFrom(at + 1);
  return 0;
}

CCard* CPot::RemoveCard(int cardId) {
  auto it = std::find_if(cards.begin(), cards.end(), [cardId](CCard* c) { return c->GetId() == cardId; });
  if (it == cards.end()) return nullptr;
  CCard* card = *it;
  const int at = static_cast<int>(it - cards.begin());
  cards.erase(it);
  spots.erase(std::remove_if(spots.begin(), spots.end(), [cardId](const SeatSpot& s) { return s.cardId == cardId; }),
              spots.end());
  if (cards.empty()) spots.clear();
  GlideFrom(at);
  return card;
}

void CPot::GlideFrom(int index) {
  for (int i = index; i < static_cast<int>(cards.size()); ++i) Glide(cards[i], i, 10);
}

void CPot::PlaceTowards(const CCard* card, const CVector3& seatPoint, int seat, int faceUp, CVector3& outPosition,
                        CQuaternion& outOrientation) {
  CVector3 toward{seatPoint.x - position.x, 0.0f, seatPoint.z - position.z};
  if (toward.x == 0.0f && toward.z == 0.0f) toward.z = -1.0f;
  toward.Normalize();
  int layer = 0;
  for (const SeatSpot& s : spots) layer = std::max(layer, s.layer + 1);
  spots.push_back({card->GetId(), toward, seat == 0 ? kOwnSeatSpotReach : kSeatSpotReach, layer});
  SpotPlacement(spots.back(), faceUp, outPosition, outOrientation);
}

const CPot::SeatSpot* CPot::SpotOf(int cardId) const {
  for (const SeatSpot& s : spots)
    if (s.cardId == cardId) return &s;
  return nullptr;
}

// About half a card height from the pot towards the seat, so that the four cards of a trick lie
// in a cross and every index shows.
void CPot::SpotPlacement(const SeatSpot& spot, int faceUp, CVector3& outPosition, CQuaternion& outOrientation) const {
  const CVector3 out = Along(position, spot.reach * CCard::GetCardHeight(), spot.toward);
  outPosition = Along(out, 2.0f * spot.layer * CCard::GetCardThickness(), LocalY(orientation));
  outOrientation = faceUp ? orientation : Flip(orientation);
}

// --- hand -------------------------------------------------------------------------------------
CHand::CHand(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible)
    : CHand(CONTAINER_HAND, player, x, y, z, qw, qx, qy, qz, visible, 10) {}

CHand::CHand(int type, int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible,
             int glideMs)
    : CContainer(type, player, x, y, z, qw, qx, qy, qz, visible), glideMs(glideMs) {}



// Every card goes to its place among n + 1, computed with the count before the insertion.
int CHand::InsertCard(CCard* card, int index) {
  const int n = static_cast<int>(cards.size());
  if (index == -1) index = n;
  else if (index < -1 || index > n) index = 0;
  for (int i = 0; i < n; ++i) Glide(cards[i], i < index ? i : i + 1, glideMs);
  cards.insert(cards.begin() + index, card);
  return 0;
}

// The card leaves first; every other card then goes to its place with the new count.
CCard* CHand::RemoveCard(int cardId) {
  auto it = std::find_if(cards.begin(), cards.end(), [cardId](CCard* c) { return c->GetId() == cardId; });
  if (it == cards.end()) return nullptr;
  CCard* card = *it;
  cards.erase(it);
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) Glide(cards[i], i, glideMs);
  return card;
}

// A fan of radius H about the container's position, 1/8 radian between cards up to eighteen
// cards, as wide as theirs past that.
void CHand::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  const int n = static_cast<int>(cards.size());
  const int i = ResolvedIndex(index, cards);
  laidOutCards = n;
  const float step = FanStep(n);
  const float theta = (kPi - (n + 1) * step) * 0.5f + i * step;
  FanPlacement(position, orientation, theta, faceUp, outPosition, outOrientation);
}

float CHand::FanStep(int cards) { return std::min(kFanStep, kWidestFan / static_cast<float>(cards + 1)); }

void CHand::FanPlacement(const CVector3& centre, const CQuaternion& orientation, float theta, int faceUp,
                         CVector3* outPosition, CQuaternion* outOrientation) {
  const float h = CCard::GetCardHeight();
  const CVector3 x = LocalX(orientation), z = LocalZ(orientation);
  *outPosition = Difference(Along(centre, h * std::cos(theta), x), (h * std::sin(theta)) * z);
  const CQuaternion q1 = AxisAngle(LocalY(orientation), theta - kPi / 2).Multiply(orientation);
  *outOrientation = AxisAngle(LocalZ(q1), faceUp ? kHandTurnUp : kHandTurnDown).Multiply(q1);
}

// Each card of a fan at rest is the one before turned by the fan's step about its centre, so
// that a card's neighbour lies at the same pose in its frame in every hand of as many cards
// (of eighteen or fewer, in all of them).
CContainer::CardCover CHand::CoverInFan(int faceUp, float step) {
  const CVector3 centre{0.0f, 0.0f, 0.0f};
  CQuaternion upright;
  upright.SetIdentity();
  CVector3 at[2];
  CQuaternion turn[2];
  for (int i = 0; i < 2; ++i) FanPlacement(centre, upright, kPi / 2 + i * step, faceUp, &at[i], &turn[i]);
  return CoverOfNext(at, turn, faceUp);
}

// From the last card to the first, as every container; a card under its neighbour is drawn
// only as far as it is in sight.
void CHand::DrawCards() {
  const float step = FanStep(laidOutCards);
  const CardCover covers[2] = {CoverInFan(0, step), CoverInFan(1, step)};
  DrawCardsUnderCovers(covers);
}

// --- held cards -------------------------------------------------------------------------------
CPlayer::CPlayer(int player, float x, float y, float z, float qw, float qx, float qy, float qz, int visible,
                 CEngine* renderer)
    : CHand(CONTAINER_PLAYER, player, x, y, z, qw, qx, qy, qz, visible, 100), renderer(renderer) {
  SetPlateRenderer(renderer);
  Outlets().mouseState(&screenX, &screenY);
}

void CPlayer::DrawCards() {
  Relayout();
  DrawCardsWithAlpha(0.5f);
}

void CPlayer::SetScreenPosition(int x, int y) {
  screenX = x;
  screenY = y;
}

// Facing the camera at the pointer, 800 units from the eye, each further card a little along
// its own long axis and behind the one before.
void CPlayer::GetPlacement(CVector3* outPosition, CQuaternion* outOrientation, int index, int faceUp) {
  if (!renderer || !renderer->GetCamera()) return;
  const CCamera* camera = renderer->GetCamera();
  const int i = ResolvedIndex(index, cards);
  const CQuaternion q1 = AxisAngle(LocalY(orientation), camera->GetYaw()).Multiply(orientation);
  const CQuaternion q2 = AxisAngle(LocalX(q1), camera->GetPitch() - kHeldLean).Multiply(q1);
  const CVector3 eye = camera->GetPosition();
  CVector3 toPointer = Difference(renderer->PickRay(static_cast<float>(screenX), static_cast<float>(screenY)), eye);
  toPointer.Normalize();
  const CVector3 base = Along(eye, kHeldDistance, toPointer);
  const CVector3 step = RotateDirection(CVector3{0.0f, -0.1f, 0.3f}, RotationOf(q2));
  *outPosition = Along(base, i * CCard::GetCardHeight(), step);
  *outOrientation = q2;
}
