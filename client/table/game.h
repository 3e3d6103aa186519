// CGame: the card table. It holds what the server has put on the table (the containers, the
// cards in them and the texts written over the table), the scene objects around them (the table
// model) and the options that shape the play (card speed, best-move hint). The dispatcher
// calls it for every table message, the mouse handler asks it what lies under the pointer, the
// main loop draws it every frame and the event manager resets it when a game ends. Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/table/screen_map.h"
#include "client/text/font.h"
#include "lib3d/engine.h"

class CCard;
class CContainer;
class CObject;
class CPlayer;
class CPot;
class CEngine;

// One text written over the table, placed in the 800 x 600 virtual screen.
struct TableText {
  int32_t id;
  int32_t sprite;  // the font's sprite; -1 until rendered
  int32_t x;
  int32_t y;
  char text[256];  // at most 255 characters
};

class CGame {
 public:
  explicit CGame(CEngine* renderer);
  ~CGame();
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // INIT_CONTAINER; angles in degrees. A container's index in the table is the server's number
  // for it (the order of creation). A hand is never visible; the held cards ignore the angles. An
  // unknown type still takes its index, as a hidden reserve, so that the indexes stay the server's.
  void CreateContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ, int visible);
  // INIT_CARD: the card at the end of its container. 0, or -1 when no container has that index.
  int CreateCard(int containerIndex, int cardId, int group, int value, const char* faceFile, const char* setName,
                 int faceUp);
  // MOVE_CARD: the card goes to the destination at once, so that the containers follow the
  // server's moves in the order it sent them, and its move runs for the card speed (a share of
  // it for the server's faster moves: MoveTime) once the earlier moves of its card and of its
  // chain have ended; the move's end acknowledges it. -1 when no container holds the card or the destination does
  // not exist: then MOVE_END is sent at once, since the server waits for one per MOVE_CARD.
  int MoveCard(int cardId, int destination, int position, int duration, int faceUp, int notifyId);
  // A card played from a seat's hand into a pot lies in front of that seat; a card that leaves
  // such a place (the trick gathered) waits for the trick's hold (CTrickHold) and is not lifted,
  // and the gathered trick becomes the last trick.
  // BEST_MOVE: the first card with that id in the containers, or none.
  void PointCard(int cardId);
  // LEGAL_CARDS: the cards the seat may play, those of them found in the container of the
  // first found; they stay playable until a card leaves or joins that container.
  void SetPlayableCards(const std::vector<int>& cardIds);
  // FLIP_SELECTION: toggles the card's selected flag, with sound 9.
  void FlipSelectedCard(int containerIndex, int cardId);
  CContainer* GetContainer(int index) const;
  int GetContainerCount() const { return static_cast<int>(containers.size()); }
  void RelayoutContainers();

  // CREATE_TEXT, SET_TEXT (the first text with that id), CLEAR_TEXT. A null text reads as "";
  // texts are cut to 255 characters.
  void AddText(int id, int x, int y, const char* text);
  void SetText(int id, const char* text);
  void ClearTexts();
  const std::vector<TableText>& Texts() const { return texts; }

  // What lies under the pointer at (x, y) in window pixels: the card the frame shows there
  // (moving and held cards skipped), or -1; the index of the nearest visible marker of a column,
  // pot, reserve or row, which becomes the hovered container, or -1.
  // The hovered card becomes one that, raised, still shows under the pointer: the one hovered
  // so far when it does, else the card shown there, else the card shown with nothing hovered.
  // On the strip that a raised card uncovers and covers again when it falls, none does: nothing
  // is hovered there, and the card returned is the one the frame then shows, as a click meets it.
  int PickCard(int x, int y);
  // The card a click at (x, y) meets: the nearest card as the frame shows it, the hovered and
  // selected cards raised. After PickCard at the same point it is the hovered card, when one is.
  // The hovered card stays as it is.
  int PickCardAsDrawn(int x, int y);
  int PickContainer(int x, int y);
  CCard* GetCardById(int cardId) const;
  void SetMousePosition(int x, int y);
  // The window pixels round each card lying on the table (the hands, the middle, the tricks
  // taken), each seat plate's badge and each table text that says something, where they are
  // seen: what a box over the table should leave in view.
  std::vector<PixelBounds> InViewBounds();
  // The window pixels round each table text that says something: what a score table should
  // leave in view.
  std::vector<PixelBounds> TextBounds();

  void Draw();
  // The last trick gathered, shown again where it lay with a caption over the table, until the
  // next toggle or the next card played; nothing before the first trick is gathered.
  void ToggleLastTrick();
  int IsLastTrickShown() const { return lastTrickShown; }
  // The cards of the last trick, in the order they were gathered.
  std::vector<int> LastTrickCards() const;
  void SetLastTrickCaption(const char* text) { lastTrickCaption = text ? text : ""; textsDirty = 1; }
  // The line that says a finished trick waits for the player's click (CTrickHold), in the
  // window's bottom-right corner while it waits; the window pixels round it then, false when it
  // is not shown.
  void SetClickCue(const char* text) { clickCue = text ? text : ""; textsDirty = 1; }
  bool ClickCueBounds(PixelBounds* bounds) const;
  // Empties the table for the next game: texts, cards, containers, moves and the event queue;
  // the camera back to its menu view and the menu music. Scene objects and options stay.
  void Reset();
  // The shared back (the back-card name under data/cards/back/) and rim textures.
  void LoadCardTextures();
  // Takes the object over; it is drawn first every frame.
  void AddSceneObject(CObject* object);
  void RescaleFont();
  CEngine* GetRenderer() const { return renderer; }

  // The options, written to config.ini as SpeedCard, ShowBestMove and PlayableMarks (0: the
  // playable cards marked while the pointer is over their hand, 1: always).
  void SetSpeedCard(int milliseconds);
  void SetShowBestMove(int flag);
  void SetPlayableMarksAlways(int flag);
  int GetSpeedCard() const { return cardSpeed; }
  int GetShowBestMove() const { return showBestMove; }
  int GetPlayableMarksAlways() const { return playableMarksAlways; }

  void SetRunning(int flag) { running = flag; }
  int IsRunning() const { return running; }
  int GetStartParameter() const { return startParameter; }
  void SetGameId(const char* id);
  const char* GetGameId() const { return gameId; }
  void SetBackCardName(const std::string& name) { backCardName = name; }
  CPlayer* GetSeatContainer() const { return seatContainer; }
  CFont& Font() { return font; }

 private:
  bool ClickCueShown() const;
  // The cue's left and top in the virtual screen's units.
  int ClickCueLeft() const;
  int ClickCueTop() const;
  // A card of the last trick and where it lay, face up.
  struct ShownCard {
    int32_t cardId;
    CVector3 position;
    CQuaternion orientation;
  };
  // Deletes every container.
  void DestroyContainers();
  // A server move's time on this table: the card speed for the server's usual 800 ms (or a time
  // out of range), that share of it for a shorter one.
  int MoveTime(int serverDuration) const;
  // The nearest card under the pointer as the frame shows it, moving and held cards skipped.
  CCard* NearestCard(int x, int y);
  void DrawLastTrick();
  void DrawBestMove();
  // Notes a card a hand shows on a row; true when the card goes from there back to that hand.
  bool NoteShown(const CContainer* source, const CContainer* to, int cardId, int destination);
  // The card leaves the trick in front of its players: it joins the last trick.
  void NoteGathered(CPot* pot, int cardId);

  char gameId[64] = {};
  std::string backCardName;
  std::vector<CContainer*> containers;
  std::vector<CObject*> sceneObjects;
  CPlayer* seatContainer = nullptr;
  CEngine* renderer;
  int32_t running = 0;
  int32_t startParameter = 1000;
  int32_t showBestMove = 0;
  int32_t playableMarksAlways = 0;
  int32_t cardSpeed = 800;
  std::vector<TableText> texts;
  std::vector<ShownCard> lastTrick;
  bool gatheringTrick = false;
  // The cards a hand shows to every seat on a row (a handful), with that hand's index: going
  // back to it, they stay in view for a trick's pause first.
  std::map<int, int> shownFromHand;
  int32_t lastTrickShown = 0;
  std::string lastTrickCaption;
  int32_t lastTrickSprite = -1;
  std::string clickCue;
  int32_t clickCueSprite = -1;
  int32_t textsDirty = 1;
  CFont font;
};
