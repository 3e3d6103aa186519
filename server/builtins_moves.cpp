// Shuffles, the cut, deals and card moves of the rules scripts. Each card moved changes the table
// at once and is one MOVE_CARD to every human; all the moves of one call share one chain and go out
// together once the call has made them.
#include <cstdint>
#include <utility>
#include <vector>

#include "common/message.h"
#include "server/builtins.h"
#include "server/game.h"
#include "common/protocol.h"
#include "server/random.h"
#include "server/script/program.h"
#include "server/server_frame.h"

namespace {

constexpr int kFastDuration = 300;  // deals and moveCardFast, in milliseconds
constexpr int kMoveDuration = 800;

// The card moves of one built-in call: they share one chain, the table's humans and seats do not
// change while the call runs, and their MOVE_CARDs go out together to each human when the call
// ends.
class CardMoves {
 public:
  CardMoves(Game& game, int expectedMoves)
      : game(game), moves(expectedMoves), humans(game.GetHumanCount() > 0), seats(game.GetNbPlayers()),
        allSeats(FirstSeats(seats)) {}
  ~CardMoves() { game.SendToHumans(moves); }
  CardMoves(const CardMoves&) = delete;
  CardMoves& operator=(const CardMoves&) = delete;

  // One card move: its MOVE_CARD joins the call's, every human owes its acknowledgement, the
  // card arrives unselected with the given face, the seats learn or lose track of it, and it is
  // inserted into dst before its old entry leaves src. Within one container an insertion at or
  // before the old entry pushes that entry one place on. With no human seated nobody is told, so
  // no message is built. The clients are told of the move as they know the containers: a move
  // between two they see as one is none for them, and a card coming to a container that others
  // are shown as goes on top of their one stack, since where it lies among the cards of its own
  // container would tell them apart. srcPosition is where the card lies in src when the caller
  // knows it, else -1 (it is looked for).
  void Step(Card* card, int srcIndex, Container& src, int dstIndex, Container& dst, int dstPosition, int duration,
            int visible, int srcPosition = -1) {
    if (humans) {
      const int shownSrc = game.ShownIndex(srcIndex), shownDst = game.ShownIndex(dstIndex);
      if (shownSrc != shownDst || srcIndex == dstIndex) {
        const int at = game.IsShownWithOthers(shownDst) ? game.ShownSize(shownDst) - (shownSrc == shownDst ? 1 : 0)
                                                         : dstPosition;
        const int numbers[] = {card->GetId(), shownDst, at, duration, visible, game.GetBreak()};
        moves.AddNumbers(MOVE_CARD, numbers, 6);
        game.AddMoveCards();
      }
    }
    // A seat that sees the card neither where it leaves nor where it lands cannot tell which of
    // the place's cards left.
    const uint64_t sawItLeave = src.SeatsShown(*card, seats);
    card->SetSelected(0);
    card->SetVisible(visible);
    const uint64_t seesItLand = dst.SeatsShown(*card, seats);
    const uint64_t lostTrack = allSeats & ~(sawItLeave | seesItLand);
    if (lostTrack) src.Forget(lostTrack);
    card->ShowTo(seesItLand);
    game.NoteShown(card->GetId(), seesItLand, srcIndex);
    int from = src.GetCard(srcPosition) == card ? srcPosition : src.IndexOfId(card->GetId());
    const int at = dstPosition < 0 || dstPosition > dst.GetSize() ? 0 : dstPosition;
    dst.InsertCard(at, card);
    if (&src == &dst && at <= from) from++;
    src.RemoveAt(from);
  }

  // With no human seated, the count cards at first.. of src go to dst, another container, from
  // position on, as one block, to the same table and the same knowledge as Step moving them one
  // by one: each seat that loses track of src as a card leaves forgets the cards still there
  // then, the later cards of the block and those that stay.
  void Block(int srcIndex, Container& src, int first, int count, Container& dst, int position, int visible) {
    uint64_t lostTrack = 0;
    const std::vector<Card*>& held = src.Cards();
    for (int i = 0; i < count; i++) Arrive(held[static_cast<size_t>(first + i)], srcIndex, src, dst, visible, &lostTrack);
    src.MoveCardsTo(first, count, dst, position);
    if (lostTrack) src.Forget(lostTrack);
  }

  // With no human seated, a deal's cards taken from the end of src one by one, each to its
  // destination, another container than src, at its sorted place or at the end: the seats learn
  // and lose track of them as Step has them, and src forgets once, at the end, what the seats
  // that lost track of it would have forgotten card by card.
  class DealtCards {
   public:
    DealtCards(CardMoves& moves, int srcIndex, Container& src, int visible)
        : moves(moves), srcIndex(srcIndex), src(src), visible(visible) {}
    ~DealtCards() {
      if (lostTrack) src.Forget(lostTrack);
    }
    DealtCards(const DealtCards&) = delete;
    DealtCards& operator=(const DealtCards&) = delete;
    void Last(Container& dst, bool sorted) {
      Card* card = src.TakeLast();
      if (!card) return;
      moves.Arrive(card, srcIndex, src, dst, visible, &lostTrack);
      dst.InsertCard(sorted ? dst.SortedPosition(card) : dst.GetSize(), card);
    }

   private:
    CardMoves& moves;
    const int srcIndex;
    Container& src;
    const int visible;
    uint64_t lostTrack = 0;
  };
  bool Humans() const { return humans; }

 private:
  // The knowledge of a card that leaves src for dst, another container, with nobody to tell:
  // it arrives unselected with the given face, each seat that sees it neither leave nor land
  // joins lostTrack, which the card and, once the block is moved, src forget.
  void Arrive(Card* card, int srcIndex, const Container& src, const Container& dst, int visible,
              uint64_t* lostTrack) {
    const uint64_t sawItLeave = src.SeatsShown(*card, seats);
    card->SetSelected(0);
    card->SetVisible(visible);
    const uint64_t seesItLand = dst.SeatsShown(*card, seats);
    *lostTrack |= allSeats & ~(sawItLeave | seesItLand);
    card->SetKnownTo(card->GetKnownTo() & ~*lostTrack);
    card->ShowTo(seesItLand);
    game.NoteShown(card->GetId(), seesItLand, srcIndex);
  }

  Game& game;
  ServerFrameBurst moves;
  const bool humans;
  const int seats;
  const uint64_t allSeats;
};

int Deal(const ValueCell* cells, bool sorted) {
  Game& game = *CurrentGame;
  const int srcIndex = cells[0].intValue, nbCard = cells[1].intValue, dstIndex = cells[2].intValue;
  const int nbContainer = cells[3].intValue, nbDeal = cells[4].intValue, visible = cells[5].intValue;
  const int start = cells[6].intValue;
  game.NextBreak();
  Container* src = game.GetContainer(srcIndex);
  if (!src || src->GetSize() == 0 || !game.GetContainer(dstIndex) || !game.GetContainer(start)) return 0;
  if (nbCard < 0 || nbDeal < 0 || nbContainer < 1) return 0;
  const int64_t end = int64_t{dstIndex} + nbContainer;  // one past the last destination
  if (end > game.GetNbContainers()) return 0;
  // Both factors are at most the source's size once the first test passes, so nothing overflows.
  const int64_t perDestination = int64_t{nbDeal} * nbCard;
  if (perDestination > src->GetSize() || perDestination * nbContainer > src->GetSize()) return 0;
  if (perDestination == 0) return 1;

  CardMoves moves(game, static_cast<int>(perDestination * nbContainer));
  // With nobody to tell and src none of the destinations, the cards go as one block.
  const bool srcDealtTo = srcIndex == start || (srcIndex >= dstIndex && srcIndex < end);
  if (!moves.Humans() && !srcDealtTo) {
    CardMoves::DealtCards dealt(moves, srcIndex, *src, visible);
    for (int pass = 0; pass < nbDeal; pass++) {
      int d = start;
      for (int k = 0; k < nbContainer; k++) {
        Container& dst = *game.GetContainer(d);
        for (int c = 0; c < nbCard; c++) dealt.Last(dst, sorted);
        d = d + 1 >= end ? dstIndex : d + 1;
      }
    }
    return 1;
  }
  for (int pass = 0; pass < nbDeal; pass++) {
    int d = start;
    for (int k = 0; k < nbContainer; k++) {
      Container& dst = *game.GetContainer(d);
      for (int c = 0; c < nbCard; c++) {
        const int last = src->GetSize() - 1;
        Card* card = src->GetCard(last);
        if (!card) return 1;
        const int position = sorted ? dst.SortedPosition(card) : dst.GetSize();
        moves.Step(card, srcIndex, *src, d, dst, position, kFastDuration, visible, last);
      }
      // A start beyond the destinations wraps at once, so no pass walks off the table.
      d = d + 1 >= end ? dstIndex : d + 1;
    }
  }
  return 1;
}

// A card position argument of the moveCard family: below -1 or past the last card gives 0, -1 the
// last card.
int ClampPosition(int position, int last) {
  if (position < -1 || position > last) return 0;
  return position == -1 ? last : position;
}

int ClampContainer(int index, int count) { return index < 0 || index >= count ? 0 : index; }

// moveCard, moveCardFast (at a position that grows by one per card) and moveCardSort (each card
// at its sorted place). The range's cards are taken before any moves, so a move within one
// container carries exactly the cards that were in the range.
int MoveRange(const ValueCell* cells, bool hasPosition, int duration) {
  Game& game = *CurrentGame;
  game.NextBreak();
  const int count = game.GetNbContainers();
  if (count == 0) return 0;
  const int srcIndex = ClampContainer(cells[0].intValue, count);
  const int dstIndex = ClampContainer(cells[3].intValue, count);
  Container& src = *game.GetContainer(srcIndex);
  Container& dst = *game.GetContainer(dstIndex);
  int first = ClampPosition(cells[1].intValue, src.GetSize() - 1);
  int last = ClampPosition(cells[2].intValue, src.GetSize() - 1);
  // -1 puts the first card before the destination's last card; an empty destination takes it
  // first, at 0, so the next cards follow it.
  int position = hasPosition ? ClampPosition(cells[4].intValue, dst.GetSize() - 1) : 0;
  if (position < 0) position = 0;
  int visible = cells[hasPosition ? 5 : 4].intValue;
  if (last < first) std::swap(first, last);
  if (src.GetSize() == 0) return 0;

  const int size = last - first + 1;
  if (visible == -1) visible = 1 - src.GetCard(first)->GetVisible();
  CardMoves moves(game, size);
  if (hasPosition && &src != &dst && !moves.Humans()) {
    moves.Block(srcIndex, src, first, size, dst, position, visible);
    return 0;
  }
  // A hand's range fits on the stack; a larger one takes the heap.
  Card* stackRange[64];
  std::vector<Card*> heapRange;
  Card** range = stackRange;
  if (size > 64) {
    heapRange.resize(static_cast<size_t>(size));
    range = heapRange.data();
  }
  for (int i = 0; i < size; i++) range[i] = src.GetCard(first + i);
  for (int i = 0; i < size; i++) {
    const int at = hasPosition ? position++ : dst.SortedPosition(range[i]);
    moves.Step(range[i], srcIndex, src, dstIndex, dst, at, duration, visible, &src == &dst ? -1 : first);
  }
  return 0;
}

// moveSelectedCard (to the end) and moveSelectedCardSort (to the sorted place), in the source's
// order; the visible argument goes out as given.
int MoveSelected(const ValueCell* cells, bool sorted) {
  Game& game = *CurrentGame;
  const int srcIndex = cells[0].intValue, dstIndex = cells[1].intValue, visible = cells[2].intValue;
  Container* src = game.GetContainer(srcIndex);
  Container* dst = game.GetContainer(dstIndex);
  if (!src || !dst || src->GetSize() == 0) return 1;
  game.NextBreak();
  std::vector<Card*> selected;
  for (int i = 0; i < src->GetSize(); i++)
    if (src->GetCard(i)->GetSelected()) selected.push_back(src->GetCard(i));
  CardMoves moves(game, static_cast<int>(selected.size()));
  for (Card* card : selected) {
    const int at = sorted ? dst->SortedPosition(card) : dst->GetSize();
    moves.Step(card, srcIndex, *src, dstIndex, *dst, at, kMoveDuration, visible);
  }
  return 1;
}

}  // namespace

int Builtin_mix(ValueCell* cells) {
  Game& game = *CurrentGame;
  const int index = cells[0].intValue;
  Container* container = game.GetContainer(index);
  if (!container) return 0;
  Message mix;
  mix.SetType(MIX);
  mix.AddInt(game.ShownIndex(index));
  game.SendToHumans(mix);
  container->Mix(game.random);
  container->LoseSightOfOrder(game.GetNbPlayers());
  game.SetBreak(1);
  return 1;
}

// The cut: n = 2q - q/2 + (r mod q) cards, q a quarter of the container, go from the top to the
// bottom in their order. The clients are not told: their order of that container does not change.
int Builtin_coupe(ValueCell* cells) {
  Game& game = *CurrentGame;
  Container* container = game.GetContainer(cells[0].intValue);
  if (!container) return 0;
  const int q = container->GetSize() / 4;
  if (q > 0) container->MoveFrontToBack(2 * q - q / 2 + game.random.Next() % q);
  container->LoseSightOfOrder(game.GetNbPlayers());
  game.SetBreak(1);
  return 1;
}

int Builtin_deal(ValueCell* cells) { return Deal(cells, true); }
int Builtin_dealNoSort(ValueCell* cells) { return Deal(cells, false); }
int Builtin_moveCard(ValueCell* cells) { return MoveRange(cells, true, kMoveDuration); }
int Builtin_moveCardFast(ValueCell* cells) { return MoveRange(cells, true, kFastDuration); }
int Builtin_moveCardSort(ValueCell* cells) { return MoveRange(cells, false, kMoveDuration); }
int Builtin_moveSelectedCard(ValueCell* cells) { return MoveSelected(cells, false); }
int Builtin_moveSelectedCardSort(ValueCell* cells) { return MoveSelected(cells, true); }
