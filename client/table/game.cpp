#include "client/table/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/net/event_manager.h"
#include "client/settings.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/move.h"
#include "client/table/move_manager.h"
#include "client/table/placement.h"
#include "client/table/scene_object.h"
#include "client/table/table_outlets.h"
#include "client/table/trick_hold.h"
#include "common/message.h"
#include "lib3d/engine.h"
#include "common/protocol.h"

namespace {
// The pointer ray's length for cards and for containers.
constexpr float kCardRay = 10000.0f;
constexpr float kContainerRay = 20000.0f;
constexpr float kNoHit = 100000.0f;
constexpr int kTextBoxHeight = 24;
// How far the last trick's view lies over the table's cards, and where its caption stands.
constexpr float kLastTrickRise = 3.0f;
constexpr int kLastTrickCaptionY = 62;
// How far the click cue's line stands from the window's right edge and above its foot: in the
// corner, clear of South's plate and of the ring that pulses round it.
constexpr int kClickCueRightMargin = 12, kClickCueFootMargin = 4;
// How far towards the eye a card leaving a hand first rises: out of its fan, over the card that
// covers it there.
constexpr float kRiseFromHand = 40.0f;
// The width of the virtual screen that table texts are placed in.
constexpr int kVirtualWidth = 800;

void CopyText(char (&to)[256], const char* text) {
  std::strncpy(to, text ? text : "", sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

// The pointer's ray from the camera: its start and its end at that length.
void PointerRay(CEngine* renderer, int x, int y, float length, CVector3& start, CVector3& end) {
  start = renderer->GetCamera()->GetPosition();
  CVector3 direction = Difference(renderer->PickRay(static_cast<float>(x), static_cast<float>(y)), start);
  direction.Normalize();
  end = Sum(start, length * direction);
}

// The fraction of the ray at which the mesh, set at the pose, is first crossed; kNoHit when not.
float PickAt(CObject3D& mesh, const CVector3& position, const CQuaternion& orientation, const CVector3& start,
             const CVector3& end) {
  const CMatrix points = PoseMatrix(position, orientation);
  const CMatrix normals = RotationOf(orientation);
  mesh.Transform(&points, &normals);
  return mesh.PickFace(start, end, start) ? mesh.hitParameter : kNoHit;
}

// The server's time of a card move at its usual pace; its faster moves (the gathers, the chien)
// take their share of the card speed.
constexpr int kServerMoveMs = 800;

void AcknowledgeAtOnce() { Outlets().send(new Message(MOVE_END, 0)); }
}  // namespace

CGame::CGame(CEngine* renderer) : renderer(renderer) {
  SetDataFolder("data\\textures\\");
  font.Open("data/fonts/vagron.ttf", 15);
  font.SetRenderer(renderer);
  font.textColor[0] = font.textColor[1] = font.textColor[2] = 1.0f;
  font.shadowX = font.shadowY = 1;
  RescaleFont();
}

CGame::~CGame() {
  DestroyContainers();
  for (CObject* object : sceneObjects) {
    object->Release();
    delete object;
  }
  sceneObjects.clear();
  ClearTexts();
  font.Free();
}

void CGame::DestroyContainers() {
  for (CContainer* container : containers) delete container;
  containers.clear();
  seatContainer = nullptr;
  CContainer::SetHovered(nullptr);
}

void CGame::CreateContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ,
                            int visible) {
  const float px = static_cast<float>(x), py = static_cast<float>(y), pz = static_cast<float>(z);
  const CQuaternion q = OrientationFromDegrees(static_cast<float>(angleX), static_cast<float>(angleY),
                                               static_cast<float>(angleZ));
  CContainer* container;
  switch (type) {
    case CONTAINER_COLUMN: container = new CColumn(player, px, py, pz, q.w, q.x, q.y, q.z, visible); break;
    case CONTAINER_HAND: container = new CHand(player, px, py, pz, q.w, q.x, q.y, q.z, 0); break;
    case CONTAINER_POT: container = new CPot(player, px, py, pz, q.w, q.x, q.y, q.z, visible); break;
    case CONTAINER_RESERVE: container = new CReserve(player, px, py, pz, q.w, q.x, q.y, q.z, visible); break;
    case CONTAINER_ROW: container = new CRow(player, px, py, pz, q.w, q.x, q.y, q.z, visible); break;
    case CONTAINER_PLAYER:
      seatContainer = new CPlayer(player, px, py, pz, 1, 0, 0, 0, 0, renderer);
      container = seatContainer;
      break;
    default: container = new CReserve(player, px, py, pz, q.w, q.x, q.y, q.z, 0); break;
  }
  containers.push_back(container);
}

int CGame::CreateCard(int containerIndex, int cardId, int group, int value, const char* faceFile,
                      const char* setName, int faceUp) {
  CContainer* container = GetContainer(containerIndex);
  if (!container) return -1;
  CVector3 p;
  CQuaternion q;
  container->PlacementOf(-1, faceUp, p, q);
  CCard* card = new CCard(renderer, cardId, group, value, p.x, p.y, p.z, q.w, q.x, q.y, q.z, faceFile, setName,
                          containerIndex, faceUp);
  container->InsertCard(card, -1);
  return 0;
}

int CGame::MoveCard(int cardId, int destination, int position, int duration, int faceUp, int notifyId) {
  CContainer* to = GetContainer(destination);
  CContainer* source = nullptr;
  if (to)
    for (CContainer* from : containers)
      if (from->FindCard(cardId)) {
        source = from;
        break;
      }
  if (!source) {
    AcknowledgeAtOnce();
    return -1;
  }
  const bool gathered = source->GetType() == CONTAINER_POT && static_cast<CPot*>(source)->LaidFromSeat(cardId);
  // The trick's first card to go begins its hold; every card of it waits for that hold, also
  // those that go in another chain (tarot's Excuse goes to its owner's side by itself).
  // A trick a score table has stood over was read there: it goes at once.
  const bool beginsHold = gathered && !gatheringTrick && !CTrickHold::TakeSeenInFull();
  const bool backToShowingHand = NoteShown(source, to, cardId, destination);
  if (gathered) NoteGathered(static_cast<CPot*>(source), cardId);
  // A handful going back leaves the rest of it spread on the row while it is held there.
  CCard* card = backToShowingHand ? source->TakeOutInPlace(cardId) : source->RemoveCard(cardId);
  if (CCard::GetHovered() == card) CCard::SetHovered(nullptr);
  // The hint names a card to play from the hand: once a card of that hand has moved, the seat
  // has played and the hint is spent.
  if (CCard* hint = CCard::GetBestMove())
    if (hint == card || source->FindCard(hint->GetId()) == hint) CCard::SetBestMove(nullptr);
  // The playable cards were those of that hand as it was.
  const int from = card->GetContainerIndex();
  if (from != destination && (from == CCard::GetPlayableContainer() || destination == CCard::GetPlayableContainer()))
    CCard::ClearPlayable();
  card->SetSelected(0);
  CVector3 p;
  CQuaternion q;
  to->PlacementOf(position, faceUp, p, q);
  if (to->GetType() == CONTAINER_POT && source->GetType() == CONTAINER_HAND && source->GetPlayer() >= 0) {
    CTrickHold::CardPlayed();
    static_cast<CPot*>(to)->PlaceTowards(card, source->GetPosition(), source->GetPlayer(), faceUp, p, q);
    gatheringTrick = false;
    lastTrickShown = 0;
  }
  CMove* move = new CMove(card, p.x, p.y, p.z, q.w, q.x, q.y, q.z, MoveTime(duration), notifyId, true);
  if (source->GetType() == CONTAINER_HAND && source != to && renderer && renderer->GetCamera())
    move->RiseTowards(renderer->GetCamera()->GetPosition(), kRiseFromHand);
  if (beginsHold || backToShowingHand) CTrickHold::Begin();
  if (gathered || backToShowingHand) move->HoldForTrick();
  CMoveManager::Add(move);
  card->SetContainerIndex(destination);
  card->SetFaceUp(faceUp);
  to->InsertCard(card, position);
  return 0;
}

int CGame::MoveTime(int serverDuration) const {
  if (serverDuration <= 0 || serverDuration >= kServerMoveMs) return cardSpeed;
  return cardSpeed * serverDuration / kServerMoveMs;
}

bool CGame::NoteShown(const CContainer* source, const CContainer* to, int cardId, int destination) {
  const auto shown = shownFromHand.find(cardId);
  const bool back = shown != shownFromHand.end() && shown->second == destination;
  if (shown != shownFromHand.end()) shownFromHand.erase(shown);
  if (to->GetType() == CONTAINER_ROW && source->GetType() == CONTAINER_HAND)
    shownFromHand[cardId] = source->FindCard(cardId)->GetContainerIndex();
  return back;
}

void CGame::NoteGathered(CPot* pot, int cardId) {
  if (!gatheringTrick) {
    lastTrick.clear();
    lastTrickShown = 0;
    gatheringTrick = true;
  }
  const std::vector<CCard*>& held = pot->Cards();
  for (int i = 0; i < static_cast<int>(held.size()); ++i) {
    if (held[i]->GetId() != cardId) continue;
    ShownCard shown{cardId, {}, {}};
    pot->PlacementOf(i, 1, shown.position, shown.orientation);
    lastTrick.push_back(shown);
  }
}

void CGame::ToggleLastTrick() { lastTrickShown = lastTrickShown || lastTrick.empty() ? 0 : 1; }

std::vector<int> CGame::LastTrickCards() const {
  std::vector<int> ids;
  for (const ShownCard& shown : lastTrick) ids.push_back(shown.cardId);
  return ids;
}

// Each card drawn for a moment at the place it had in the trick, a little above the current
// trick so that it covers it.
void CGame::DrawLastTrick() {
  for (const ShownCard& shown : lastTrick) {
    CCard* card = GetCardById(shown.cardId);
    if (!card) continue;
    const CVector3 position = card->GetPosition();
    const CQuaternion orientation = card->GetOrientation();
    card->GetPosition() = Sum(shown.position, CVector3{0.0f, kLastTrickRise, 0.0f});
    card->GetOrientation() = shown.orientation;
    card->Draw(CONTAINER_POT, 1.0f);
    card->GetPosition() = position;
    card->GetOrientation() = orientation;
  }
}

// The hint points at the card where it rests in its hand, also while it is still held in view
// elsewhere (a handful going back stays on the row for a while).
void CGame::DrawBestMove() {
  CCard* card = CCard::GetBestMove();
  CContainer* holder = card ? GetContainer(card->GetContainerIndex()) : nullptr;
  if (!holder) return CCard::DrawBestMove();
  const std::vector<CCard*>& held = holder->Cards();
  const auto at = std::find(held.begin(), held.end(), card);
  if (at == held.end()) return CCard::DrawBestMove();
  const CVector3 position = card->GetPosition();
  const CQuaternion orientation = card->GetOrientation();
  holder->PlacementOf(static_cast<int>(at - held.begin()), card->IsFaceUp(), card->GetPosition(),
                      card->GetOrientation());
  CCard::DrawBestMove();
  card->GetPosition() = position;
  card->GetOrientation() = orientation;
}

void CGame::PointCard(int cardId) {
  CCard* found = nullptr;
  for (CContainer* container : containers)
    if ((found = container->FindCard(cardId))) break;
  CCard::SetBestMove(found);
}

void CGame::SetPlayableCards(const std::vector<int>& cardIds) {
  CCard::ClearPlayable();
  int holder = -1;
  std::vector<int> playable;
  for (int id : cardIds) {
    const CCard* card = GetCardById(id);
    if (!card || (holder != -1 && card->GetContainerIndex() != holder)) continue;
    holder = card->GetContainerIndex();
    playable.push_back(id);
  }
  CCard::SetPlayable(playable, holder);
}

void CGame::FlipSelectedCard(int containerIndex, int cardId) {
  CContainer* container = GetContainer(containerIndex);
  if (!container) return;
  CCard* card = container->FindCard(cardId);
  if (!card) return;
  Outlets().playSound(9);
  card->SetSelected(card->IsSelected() ? 0 : 1);
}

CContainer* CGame::GetContainer(int index) const {
  return index >= 0 && index < GetContainerCount() ? containers[index] : nullptr;
}

void CGame::RelayoutContainers() {
  for (CContainer* container : containers) container->Relayout();
}

void CGame::AddText(int id, int x, int y, const char* text) {
  TableText t{id, -1, x, y, {}};
  CopyText(t.text, text);
  texts.push_back(t);
  textsDirty = 1;
}

void CGame::SetText(int id, const char* text) {
  for (TableText& t : texts) {
    if (t.id != id) continue;
    CopyText(t.text, text);
    textsDirty = 1;
    return;
  }
}

void CGame::ClearTexts() {
  texts.clear();
  font.Release(-1);
  font.ClearSprites();
  textsDirty = 1;  // the captions' sprites went too
}

CCard* CGame::NearestCard(int x, int y) {
  CVector3 start, end;
  PointerRay(renderer, x, y, kCardRay, start, end);
  float best = kNoHit;
  CCard* found = nullptr;
  for (CCard* card : CCard::GetList()) {
    if (card->IsMoving()) continue;
    const CContainer* holder = GetContainer(card->GetContainerIndex());
    if (holder && holder->GetType() == CONTAINER_PLAYER) continue;
    const CVector3 at = holder ? card->DrawnPosition(holder->GetType()) : card->GetPosition();
    const float t = PickAt(*card, at, card->GetOrientation(), start, end);
    if (t < best) {
      best = t;
      found = card;
    }
  }
  return found;
}

int CGame::PickCard(int x, int y) {
  // The hovered card still shows: it stays (nothing hovered over nothing shown, too).
  CCard* const shown = NearestCard(x, y);
  if (shown == CCard::GetHovered()) return shown ? shown->GetId() : -1;
  if (shown) {
    CCard::SetHovered(shown);
    if (NearestCard(x, y) == shown) return shown->GetId();
  }
  CCard::SetHovered(nullptr);
  CCard* const shownUnraised = NearestCard(x, y);
  if (shownUnraised && shownUnraised != shown) {
    CCard::SetHovered(shownUnraised);
    if (NearestCard(x, y) == shownUnraised) return shownUnraised->GetId();
    CCard::SetHovered(nullptr);
  }
  return shownUnraised ? shownUnraised->GetId() : -1;
}

int CGame::PickCardAsDrawn(int x, int y) {
  const CCard* found = NearestCard(x, y);
  return found ? found->GetId() : -1;
}

int CGame::PickContainer(int x, int y) {
  CVector3 start, end;
  PointerRay(renderer, x, y, kContainerRay, start, end);
  float best = kNoHit;
  int found = -1;
  CObject3D* marker = CContainer::MarkerMesh();
  for (int index = 0; marker && index < GetContainerCount(); ++index) {
    CContainer* container = containers[index];
    if (!container->IsVisible()) continue;
    if (container->GetType() == CONTAINER_HAND || container->GetType() == CONTAINER_PLAYER) continue;
    const float t = PickAt(*marker, container->GetPosition(), container->GetOrientation(), start, end);
    if (t < best) {
      best = t;
      found = index;
    }
  }
  CContainer::SetHovered(GetContainer(found));
  return found;
}

CCard* CGame::GetCardById(int cardId) const {
  for (CCard* card : CCard::GetList())
    if (card->GetId() == cardId) return card;
  return nullptr;
}

std::vector<PixelBounds> CGame::InViewBounds() {
  std::vector<PixelBounds> shown;
  if (!renderer || !renderer->GetCamera()) return shown;
  const ScreenMap map(renderer);
  PixelBounds around;
  for (CContainer* container : containers) {
    if (container->GetType() == CONTAINER_PLAYER) continue;
    for (CCard* card : container->Cards())
      if (!card->IsMoving() && map.CardBounds(*card, &around)) shown.push_back(around);
  }
  for (const CPlayer::PlateBadge& badge : CPlayer::PlateBadges(containers))
    if (map.Bounds(badge.corners, 4, &around)) shown.push_back(around);
  const std::vector<PixelBounds> said = TextBounds();
  shown.insert(shown.end(), said.begin(), said.end());
  return shown;
}

std::vector<PixelBounds> CGame::TextBounds() {
  std::vector<PixelBounds> said;
  if (!renderer) return said;
  const float scale = static_cast<float>(renderer->ScreenWidth()) / kVirtualWidth;
  for (const TableText& t : texts) {
    const int width = font.TextWidth(t.text);
    if (width <= 0 || std::strspn(t.text, " ") == std::strlen(t.text)) continue;
    const Pixel low{static_cast<int>(t.x * scale), static_cast<int>(t.y * scale)};
    said.push_back({low, {low.x + static_cast<int>(std::ceil(width * font.scale)),
                          low.y + static_cast<int>(std::ceil(kTextBoxHeight * scale))}});
  }
  return said;
}

void CGame::SetMousePosition(int x, int y) {
  if (seatContainer) seatContainer->SetScreenPosition(x, y);
}

void CGame::Draw() {
  const CCard* hovered = CCard::GetHovered();
  CCard::SetPlayableMarked(playableMarksAlways ||
                           (hovered && hovered->GetContainerIndex() == CCard::GetPlayableContainer()));
  for (CObject* object : sceneObjects) object->Draw();
  for (CContainer* container : containers) container->DrawMarker();
  for (CContainer* container : containers) container->DrawCards();
  if (lastTrickShown) DrawLastTrick();
  if (running) CPlayer::DrawSeatPlates(containers);
  if (showBestMove) DrawBestMove();
  if (textsDirty) {
    font.Release(-1);
    font.ClearSprites();
    for (TableText& t : texts) t.sprite = font.AddText(t.text);
    lastTrickSprite = lastTrickCaption.empty() ? -1 : font.AddText(lastTrickCaption.c_str());
    clickCueSprite = clickCue.empty() ? -1 : font.AddText(clickCue.c_str());
    font.Upload(-1);
    textsDirty = 0;
  }
  for (const TableText& t : texts) font.Draw(t.sprite, t.x, t.y, renderer->ScreenWidth(), kTextBoxHeight, false, false);
  if (lastTrickShown && lastTrickSprite >= 0)
    font.Draw(lastTrickSprite, 0, kLastTrickCaptionY, kVirtualWidth, kTextBoxHeight, true, false);
  if (ClickCueShown())
    font.Draw(clickCueSprite, ClickCueLeft(), ClickCueTop(), kVirtualWidth, kTextBoxHeight, false, false);
}

bool CGame::ClickCueShown() const {
  return running && CTrickHold::WaitsForClick() && clickCueSprite >= 0 && font.scale > 0 &&
         font.FindSprite(clickCueSprite);
}

int CGame::ClickCueLeft() const {
  const FontSprite* sprite = font.FindSprite(clickCueSprite);
  return kVirtualWidth - (sprite ? sprite->width : 0) - font.shadowX - kClickCueRightMargin;
}

int CGame::ClickCueTop() const {
  const FontSprite* sprite = font.FindSprite(clickCueSprite);
  const int footY = static_cast<int>(renderer->ScreenHeight() / font.scale);
  return footY - (sprite ? sprite->height : 0) - font.shadowY - kClickCueFootMargin;
}

bool CGame::ClickCueBounds(PixelBounds* bounds) const {
  if (!ClickCueShown()) return false;
  const FontSprite* sprite = font.FindSprite(clickCueSprite);
  const int left = ClickCueLeft(), top = ClickCueTop();
  const float s = font.scale;
  bounds->low = {static_cast<int>(std::floor(left * s)), static_cast<int>(std::floor(top * s))};
  bounds->high = {static_cast<int>(std::ceil((left + sprite->width + font.shadowX) * s)),
                  static_cast<int>(std::ceil((top + sprite->height + font.shadowY) * s))};
  return true;
}

void CGame::Reset() {
  CCard::SetBestMove(nullptr);
  Outlets().stopMusic();
  Outlets().playMusic(0);
  running = 0;
  lastTrick.clear();
  gatheringTrick = false;
  lastTrickShown = 0;
  shownFromHand.clear();
  CTrickHold::Clear();
  ClearTexts();
  CCard::FreeList();
  DestroyContainers();
  renderer->GetCamera()->SetPosition(0, 500, 2000);
  renderer->GetCamera()->SetTarget(0, 0, 0);
  CMoveManager::Clear();
  CEventManager::Clear();
}

void CGame::LoadCardTextures() {
  SetDataFolder("data\\");
  CCard::SetSharedBack(renderer->LoadTexture(("cards/back/" + backCardName).c_str()));
  CCard::SetSharedSide(renderer->LoadTexture("cards\\SideCard.png"));
  SetDataFolder("data\\textures\\");
}

void CGame::AddSceneObject(CObject* object) { sceneObjects.push_back(object); }

void CGame::RescaleFont() { font.scale = static_cast<float>(renderer->ScreenWidth()) / 800.0f; }

void CGame::SetSpeedCard(int milliseconds) {
  cardSpeed = milliseconds;
  CTrickHold::SetCardSpeed(milliseconds);
  WriteConfigInt("SpeedCard", milliseconds);
}

void CGame::SetShowBestMove(int flag) {
  showBestMove = flag;
  WriteConfigInt("ShowBestMove", flag);
}

void CGame::SetPlayableMarksAlways(int flag) {
  playableMarksAlways = flag ? 1 : 0;
  WriteConfigInt("PlayableMarks", playableMarksAlways);
}

void CGame::SetGameId(const char* id) {
  std::strncpy(gameId, id ? id : "", sizeof gameId - 1);
  gameId[sizeof gameId - 1] = '\0';
}
