// The defenders' card play at four-seat tarot by the computer program's rules alone (no deal
// drawn), on stacked deals of the shipped script with every seat a computer
// (stacked_tarot_play.h), and on the seeds' own deals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/player.h"
#include "tests/tools/stacked_tarot_play.h"

namespace {

using namespace stacked_tarot_play;

struct DefenceCase {
  const char* rule;
  StackedTake deal;
  std::string second;  // the card of the second to play on the second trick
};

// The taker's hand: four low hearts, which his discard keeps (it voids the chien's clubs and
// diamonds), and thirteen trumps with the Excuse.
const std::vector<std::string> TakerHand = {"1h",  "2h",  "3h",  "4h",  "t08", "t09", "t10", "t11",    "t12",
                                            "t13", "t14", "t15", "t16", "t17", "t18", "t19", "excuse", "t20"};
const std::vector<std::string> Chien = {"2c", "3c", "4c", "2d", "3d", "4d"};

const DefenceCase Cases[] = {
    // The leader's 10 of hearts, which his jack, knight and queen beat, may fall to the taker,
    // who has followed hearts and plays last: the defender takes the trick over with his king,
    // master of the suit, rather than give a low heart and leave the trick to the taker.
    {"the master card takes the trick over from the partner ahead of the taker",
     {{{"9h", "10h", "jh", "ch", "qh", "2s", "3s", "4s", "5c", "6c", "7c", "5d", "6d", "7d", "t01", "t02", "t03", "t04"},
       {"kh", "5h", "6h"},
       {"7h", "8h"},
       TakerHand},
      Chien,
      3},
     "kh"},
    // The leader's king of hearts is master and the taker, who has followed hearts, cannot trump
    // it while hearts remain for him to follow: the defender gives the trick his queen (charger)
    // rather than his low heart.
    {"a partner's master card takes the defender's points ahead of the taker",
     {{{"kh", "9h", "10h", "2s", "3s", "5c", "6c", "7c", "5d", "6d", "7d", "t01", "t02", "t03", "t04", "t05", "t06",
        "t07"},
       {"qh", "ch", "5h", "6h"},
       {"7h", "8h", "jh"},
       TakerHand},
      Chien,
      3},
     "qh"},
};

constexpr int kAside = 10;

// Exchanges the card of id x in container a with the card of id y in container b, each going to
// its sorted place.
void Exchange(Game& game, int a, int x, int b, int y) {
  Container* from = game.GetContainer(a);
  Container* to = game.GetContainer(b);
  Card* given = from->CardById(x);
  Card* taken = to->CardById(y);
  ASSERT_TRUE(given && taken);
  from->RemoveAt(from->IndexOfId(x));
  to->RemoveAt(to->IndexOfId(y));
  from->InsertCard(from->SortedPosition(taken), taken);
  to->InsertCard(to->SortedPosition(given), given);
}

// The id of the container's first plain card (a suit 1 to 4), -1 when it holds none.
int FirstPlain(const Game& game, int container) {
  for (const Card* card : game.GetContainer(container)->Cards())
    if (card->GetGroup() >= 1 && card->GetGroup() <= 4) return card->GetId();
  return -1;
}

// The seed's deal played to its score by the rules alone, each card recorded. With `hideAside`,
// as each defender chooses a card the discard's first plain card changes places with the taker's
// first plain card, and back once the card is chosen: neither place is one the defender sees.
// `exchanged` counts the decisions so played.
bool PlaySeed(uint32_t seed, bool hideAside, std::vector<std::string>& cards, int& exchanged) {
  std::unique_ptr<Game> game = Scripts().NewGame("tarot", seed);
  if (!Scripts().ready || !game->IsReady()) return false;
  game->SetSearchSampleLimit(0);
  game->StartDeal();
  RuleAction& R = *game->GetRuleAction();
  int aside = -1, held = -1, taker = -1;
  game->computerDecisionWatch = [&](int seat, bool done) {
    const RuleAI& ai = *game->GetRuleAI();
    if (ai.mode != 1 || ai.variable1 != 1 || seat == ai.mainPlayer) return;
    if (done) {
      const Container& hand = *game->GetContainer(seat + 1);
      if (ai.result >= 0 && ai.result < hand.GetSize()) cards.push_back(NameOf(hand.GetCard(ai.result)));
    }
    if (!hideAside || ai.contrat >= 3) return;
    if (!done) {
      taker = ai.mainPlayer;
      aside = FirstPlain(*game, kAside);
      held = FirstPlain(*game, taker + 1);
      if (aside < 0 || held < 0) return;
      Exchange(*game, kAside, aside, taker + 1, held);
      ++exchanged;
    } else if (aside >= 0 && held >= 0) {
      Exchange(*game, kAside, held, taker + 1, aside);
      aside = held = -1;
    }
  };
  for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
    R.type = 2;
    game->Go(nullptr, -1);
  }
  game->computerDecisionWatch = nullptr;
  return R.endGame == 2;
}

// A card's points in half points: 9 an oudler or a king, 7 a queen, 5 a knight, 3 a jack, 1 any
// other (FFT rules: 4.5, 3.5, 2.5, 1.5 and 0.5).
int HalfPoints(const Card* card) {
  const int g = card->GetGroup(), v = card->GetValue();
  if (g == 6 || (g == 5 && (v == 1 || v == 21))) return 9;
  if (g == 5) return 1;
  return v == 14 ? 9 : v == 13 ? 7 : v == 12 ? 5 : v == 11 ? 3 : 1;
}

// The seat's highest trump when no higher one can lie in another hand (each lies in a trick, in
// the seat's hand or, with `shownAside`, face up in the discard), else 0.
int MasterTrumpHeld(const Game& game, int seat, bool shownAside) {
  int highest = 0;
  for (const Card* card : game.GetContainer(seat + 1)->Cards())
    if (card->GetGroup() == 5) highest = std::max(highest, card->GetValue());
  if (highest == 0) return 0;
  std::vector<bool> placed(22, false);
  for (int c : {seat + 1, kTrick, kTakerTricks, kDefenceTricks, kAside}) {
    if (c == kAside && !shownAside) continue;
    for (const Card* card : game.GetContainer(c)->Cards())
      if (card->GetGroup() == 5) placed[static_cast<size_t>(card->GetValue())] = true;
  }
  for (int v = highest + 1; v <= 21; ++v)
    if (!placed[static_cast<size_t>(v)]) return 0;
  return highest;
}

// Trumps the seat has not seen: those neither in its hand, in a trick nor, with `shownAside`, face
// up in the discard.
int UnseenTrumps(const Game& game, int seat, bool shownAside) {
  int seen = 0;
  for (int c : {seat + 1, kTrick, kTakerTricks, kDefenceTricks, kAside}) {
    if (c == kAside && !shownAside) continue;
    for (const Card* card : game.GetContainer(c)->Cards()) seen += card->GetGroup() == 5;
  }
  return 21 - seen;
}

// Plays the seeds' own deals by the rules alone, calling `check` on each defender's card once his
// program has chosen it, when the record holds the trick as the seat sees it; false when a deal
// stalls.
bool ForEachDefendersCard(uint32_t seeds, const std::function<void(uint32_t seed, const Game& game, const RuleAI& ai,
                                                                     const Container& hand)>& check) {
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    std::unique_ptr<Game> game = Scripts().NewGame("tarot", seed);
    if (!Scripts().ready || !game->IsReady()) return false;
    game->SetSearchSampleLimit(0);
    game->StartDeal();
    RuleAction& R = *game->GetRuleAction();
    game->computerDecisionWatch = [&](int seat, bool done) {
      const RuleAI& ai = *game->GetRuleAI();
      if (!done || ai.mode != 1 || ai.variable1 != 1 || seat == ai.mainPlayer) return;
      const Container& hand = *game->GetContainer(seat + 1);
      if (ai.result < 0 || ai.result >= hand.GetSize()) return;
      check(seed, *game, ai, hand);
    };
    for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
      R.type = 2;
      game->Go(nullptr, -1);
    }
    game->computerDecisionWatch = nullptr;
    if (R.endGame != 2) return false;
  }
  return true;
}

int CountOfGroup(const Container& hand, int group) {
  int count = 0;
  for (const Card* card : hand.Cards()) count += card->GetGroup() == group;
  return count;
}

}  // namespace

// The taker's discard lies face down but for its trumps (FFT rules: trumps put in the discard are
// shown): its plain cards play no part in a defender's card, whatever other unseen place holds
// them.
TEST(TarotDefencePlay, TheDiscardsPlainCardsPlayNoPartInADefendersCard) {
  int exchanged = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::vector<std::string> seen, hidden;
    int none = 0;
    ASSERT_TRUE(PlaySeed(seed, false, seen, none)) << "seed " << seed;
    ASSERT_TRUE(PlaySeed(seed, true, hidden, exchanged)) << "seed " << seed;
    EXPECT_EQ(seen, hidden) << "seed " << seed;
  }
  EXPECT_GT(exchanged, 500) << "too few defenders' cards chosen beside a discard with plain cards";
}

// In each deal the first bidder, a defender, leads hearts twice, the taker (the last to speak,
// with thirteen trumps) following with low hearts; the second to play, the defender between them,
// answers the second lead.
TEST(TarotDefencePlay, TheSecondToPlayAnswersHisPartnersLeadAheadOfTheTaker) {
  for (const DefenceCase& test : Cases) {
    SCOPED_TRACE(test.rule);
    ForEachSeed(test.deal, [&](const std::string& what, const Game& game, const std::vector<Played>& cards, int first,
                               int taker) {
      const int second = (first + 1) % 4;
      ASSERT_NE(second, taker) << what;
      std::vector<const Played*> secondTrick;
      for (size_t k = 4; k < 8 && k < cards.size(); ++k) secondTrick.push_back(&cards[k]);
      ASSERT_EQ(secondTrick.size(), 4u) << what;
      ASSERT_EQ(cards[0].seat, first) << what << ": the first trick was led by seat " << cards[0].seat;
      ASSERT_EQ(secondTrick[0]->seat, first) << what << ": the second trick was led by seat " << secondTrick[0]->seat;
      ASSERT_EQ(secondTrick[0]->card.back(), 'h') << what << ": the second lead is " << secondTrick[0]->card;
      ASSERT_EQ(secondTrick[1]->seat, second) << what;
      EXPECT_EQ(secondTrick[1]->card, test.second) << what;
      EXPECT_TRUE(InContainer(game, kDefenceTricks, test.second)) << what << ": the defence lost " << test.second;
    });
  }
}

// A defender void in the plain suit led, whose partner's plain card holding the trick with at
// least a knight's points in it may fall to the taker still to play, known void in the suit with
// trumps: bound to trump (FFT rules: a player without the suit led must trump), he trumps with
// his highest trump when no other hand can hold a higher one, which the taker cannot overtrump.
// Read over the seeds' own deals played by the rules alone.
TEST(TarotDefencePlay, APartnersHonourIsTrumpedWithAMasterTrumpAheadOfAVoidTaker) {
  int found = 0;
  ASSERT_TRUE(ForEachDefendersCard(300, [&](uint32_t seed, const Game& game, const RuleAI& ai, const Container& hand) {
    const int led = ai.playGroup;
    if (led < 1 || led > 4 || ai.bestCardGroup != led || ai.bestPlayer == ai.mainPlayer) return;
    if (CountOfGroup(hand, led) > 0) return;
    bool takerPlayed = false;
    for (int k = 0; k < ai.mainHasPlay; ++k) takerPlayed |= (ai.startPlayer + k) % 4 == ai.mainPlayer;
    const Player* taker = game.GetPlayer(ai.mainPlayer);
    if (takerPlayed || !taker->HasCoupe(led) || taker->HasCoupe(5)) return;
    int points = 0;
    for (const Card* card : game.GetContainer(kTrick)->Cards()) points += HalfPoints(card);
    const int master = points >= 5 ? MasterTrumpHeld(game, ai.player, ai.contrat < 3) : 0;
    if (master == 0) return;
    ++found;
    const Card* played = hand.GetCard(ai.result);
    EXPECT_TRUE(played->GetGroup() == 5 && played->GetValue() == master)
        << "seed " << seed << ": seat " << ai.player << " played " << NameOf(played) << ", not the t" << master;
  })) << "a deal stalled";
  EXPECT_GT(found, 0) << "no such trick in the seeds' deals";
}

// Once the Petit has fallen, a defender to lead who holds at least a third of the trumps he has not
// seen plus one, against a taker not known void in trumps, leads no low card into a suit the taker
// is known void in: his highest trump draws the taker's instead of giving him a cheap ruff.
TEST(TarotDefencePlay, ADefenderLongInTrumpsDrawsTheTakersTrumpsRatherThanFeedHisRuff) {
  int drawn = 0;
  ASSERT_TRUE(ForEachDefendersCard(300, [&](uint32_t seed, const Game& game, const RuleAI& ai, const Container& hand) {
    if (ai.playGroup != 0 || (hand.GetSize() <= 2 && CountOfGroup(hand, 6) > 0)) return;
    const Player* taker = game.GetPlayer(ai.mainPlayer);
    const int trumps = CountOfGroup(hand, 5);
    if (taker->HasCoupe(5) || InContainer(game, ai.player + 1, "t01") || trumps == 0) return;
    if (!InContainer(game, kTakerTricks, "t01") && !InContainer(game, kDefenceTricks, "t01")) return;
    if (3 * trumps < UnseenTrumps(game, ai.player, ai.contrat < 3) + 3) return;
    const Card* played = hand.GetCard(ai.result);
    const int g = played->GetGroup();
    EXPECT_FALSE(g >= 1 && g <= 4 && taker->HasCoupe(g))
        << "seed " << seed << ": seat " << ai.player << " led " << NameOf(played) << " into the taker's void";
    if (g != 5) return;
    int highest = 0;
    for (const Card* card : hand.Cards())
      if (card->GetGroup() == 5) highest = std::max(highest, card->GetValue());
    drawn += played->GetValue() == highest;
  })) << "a deal stalled";
  EXPECT_GT(drawn, 0) << "no defender led his highest trump so in the seeds' deals";
}

// Second to play to the taker's lead of a plain card below the jack, holding neither its suit nor
// trumps while other trumps remain unseen, a defender gives his highest honour, which his two
// partners still to play may save by beating or trumping the taker's card.
TEST(TarotDefencePlay, AnHonourGoesAheadOfThePartnersOnTheTakersLowLead) {
  int found = 0;
  ASSERT_TRUE(ForEachDefendersCard(300, [&](uint32_t seed, const Game& game, const RuleAI& ai, const Container& hand) {
    const int led = ai.playGroup;
    if (led < 1 || led > 4 || ai.mainHasPlay != 1 || ai.startPlayer != ai.mainPlayer || ai.bestCardValue > 10) return;
    if (CountOfGroup(hand, led) + CountOfGroup(hand, 5) > 0 || UnseenTrumps(game, ai.player, ai.contrat < 3) < 2) return;
    if (hand.GetSize() <= 2 && CountOfGroup(hand, 6) > 0) return;
    int honour = 0;
    for (const Card* card : hand.Cards())
      if (card->GetGroup() <= 4 && card->GetValue() > 10) honour = std::max(honour, card->GetValue());
    if (honour == 0) return;
    ++found;
    const Card* played = hand.GetCard(ai.result);
    EXPECT_TRUE(played->GetGroup() <= 4 && played->GetValue() == honour)
        << "seed " << seed << ": seat " << ai.player << " gave " << NameOf(played) << " on the taker's "
        << ai.bestCardValue;
  })) << "a deal stalled";
  EXPECT_GT(found, 0) << "no such trick in the seeds' deals";
}
