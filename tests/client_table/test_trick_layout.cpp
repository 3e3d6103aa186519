// The trick as each game lays it out, with the game's own containers, camera and hands, in the
// window sizes the client offers: every card of a full trick lies clear of every hand on the
// screen (South's fan, tilted up towards the eye, above all, its cards resting or raised), South's
// clear of the card across the table, and each lies on its player's side of the others. The
// cards shown on a row (tarot's handfuls, belote's turned card) lie clear of them all too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/net/event_manager.h"
#include "client/table/screen_map.h"
#include "tests/client_table/table_fixture.h"

namespace {
constexpr int kHandType = 1, kTrickType = 2, kRowType = 4;

// A line of a rules script: the numbers between the parentheses of `call(`, "@{...}" names
// and quoted texts skipped.
bool Numbers(const std::string& line, const std::string& call, std::vector<int>* out) {
  if (line.rfind(call + "(", 0) != 0) return false;
  out->clear();
  std::stringstream fields(line.substr(call.size() + 1));
  for (std::string field; std::getline(fields, field, ',');)
    if (!field.empty() && field[0] != '"') out->push_back(std::atoi(field.c_str()));
  return true;
}

struct GameTable {
  std::vector<std::vector<int>> containers;  // type, player, x, y, z, angles, visible
  std::vector<int> southsEye;                // eye x y z, target x y z
};

// The containers and South's camera of a game's rules script.
GameTable ReadTable(const std::string& game) {
  GameTable table;
  std::ifstream script(std::string(GAMES_SOURCE_FOLDER) + "/" + game + "/" + game + ".pls");
  std::vector<int> numbers;
  for (std::string line; std::getline(script, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Numbers(line, "AddContainer", &numbers) && numbers.size() == 9) table.containers.push_back(numbers);
    // AddPlayer(team, name, eye, target, angle, container): South is the first seat.
    if (table.southsEye.empty() && Numbers(line, "AddPlayer", &numbers) && numbers.size() == 9)
      table.southsEye.assign(numbers.begin() + 1, numbers.begin() + 7);
  }
  return table;
}

// The places a game's script lays each seat's tricks and discard at (its `int pileX[n]={...};`
// lines and their like in the game's folder), as x, z pairs with their names.
std::vector<std::pair<std::string, std::pair<int, int>>> ReadPilePlaces(const std::string& game) {
  std::map<std::string, std::vector<int>> arrays;
  for (const char* file : {"three_seats.pli", "four_seats.pli", "five_seats.pli"}) {
    std::ifstream in(std::string(GAMES_SOURCE_FOLDER) + "/" + game + "/" + file);
    for (std::string line; std::getline(in, line);) {
      for (const char* name : {"pileX", "pileZ", "asideX", "asideZ"}) {
        const std::string start = std::string("int ") + name + "[";
        if (line.rfind(start, 0) != 0 || line.find('{') == std::string::npos) continue;
        std::stringstream values(line.substr(line.find('{') + 1));
        std::vector<int>& out = arrays[name];
        for (std::string v; std::getline(values, v, ',');) out.push_back(std::atoi(v.c_str()));
      }
    }
  }
  std::vector<std::pair<std::string, std::pair<int, int>>> places;
  for (const char* kind : {"pile", "aside"}) {
    const std::vector<int>& xs = arrays[std::string(kind) + "X"];
    const std::vector<int>& zs = arrays[std::string(kind) + "Z"];
    for (size_t seat = 0; seat < xs.size() && seat < zs.size(); ++seat)
      places.push_back({std::string("seat ") + std::to_string(seat) + (kind[0] == 'p' ? "'s tricks" : "'s discard"),
                        {xs[seat], zs[seat]}});
  }
  return places;
}

struct Case {
  const char* game;
  int handCards;  // a seat's cards once dealt
  int width, height;
  // The counts of cards a seat shows on the table's row: each handful, the hand of a petit sec.
  std::vector<int> shownCounts = {};
};

std::string Name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.game) + "_" + std::to_string(info.param.width);
}

bool Meet(const PixelBounds& a, const PixelBounds& b) {
  return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y && b.low.y <= a.high.y;
}

std::string Text(const PixelBounds& b) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", b.low.x, b.low.y, b.high.x, b.high.y);
  return text;
}

// A game's table as the client lays it out from its script: the containers, South's camera,
// every seat dealt its hand.
class LaidTable : public TableOnRecorder, public testing::WithParamInterface<Case> {
 protected:
  LaidTable() : TableOnRecorder(GetParam().width, GetParam().height) {}

  void LayTheTable() {
    const Case& c = GetParam();
    const GameTable table = ReadTable(c.game);
    ASSERT_EQ(table.southsEye.size(), 6u) << c.game << " names no seat";
    for (size_t i = 0; i < table.containers.size(); ++i) {
      const std::vector<int>& n = table.containers[i];
      game->CreateContainer(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
      if (n[0] == kTrickType && trick < 0) trick = static_cast<int>(i);
      if (n[0] == kRowType && n[8] == 1 && shownRow < 0) shownRow = static_cast<int>(i);
      if (n[0] == kHandType && n[1] >= 0) {
        if (n[1] >= static_cast<int>(hands.size())) hands.resize(n[1] + 1, -1);
        hands[n[1]] = static_cast<int>(i);
      }
    }
    ASSERT_GE(trick, 0);
    ASSERT_GE(hands.size(), 3u);
    SetNbPlayer(static_cast<int>(hands.size()));
    // The camera as the client sets it from South's seat.
    const std::vector<int>& eye = table.southsEye;
    r.GetCamera()->SetPosition(eye[0], eye[1], eye[2]);
    r.GetCamera()->SetTarget(eye[3], eye[4], eye[5]);
    r.GetCamera()->AddDistance(400);
    BeginFrame();
    int id = 0;
    for (int hand : hands)
      for (int k = 0; k < c.handCards; ++k) ASSERT_EQ(game->CreateCard(hand, id++, 0, k, "", "", 1), 0);
  }

  // Each seat's first card played to the trick, at rest: their ids.
  std::vector<int> PlayAFullTrick() {
    std::vector<int> played;
    for (int hand : hands) {
      const int card = game->GetContainer(hand)->Cards().front()->GetId();
      EXPECT_EQ(game->MoveCard(card, trick, -1, 0, 1, 0), 0);
      played.push_back(card);
    }
    Settle();
    BeginFrame();
    return played;
  }

  // The pixels round each card of a hand where it rests and raised, as the pointer over it or a
  // selection draws it, with their seat; cards off the window left out.
  std::vector<std::pair<int, PixelBounds>> HandCardBounds(const ScreenMap& map, const std::vector<int>& leftOut = {}) {
    std::vector<std::pair<int, PixelBounds>> out;
    for (size_t seat = 0; seat < hands.size(); ++seat)
      for (CCard* card : game->GetContainer(hands[seat])->Cards())
        for (const bool raised : {false, true}) {
          if (std::count(leftOut.begin(), leftOut.end(), card->GetId())) continue;
          CCard::SetHovered(raised ? card : nullptr);
          const CVector3 resting = card->GetPosition();
          card->GetPosition() = card->DrawnPosition(kHandType);
          PixelBounds b;
          const bool inWindow = map.CardBounds(*card, &b);
          card->GetPosition() = resting;
          CCard::SetHovered(nullptr);
          if (inWindow) out.emplace_back(static_cast<int>(seat), b);
        }
    return out;
  }

  int trick = -1, shownRow = -1;
  std::vector<int> hands;  // seat -> container
};

using TrickLayout = LaidTable;

TEST_P(TrickLayout, EveryTrickCardLiesClearOfEveryHandAndOnItsPlayersSide) {
  const Case& c = GetParam();
  LayTheTable();
  if (HasFatalFailure()) return;
  const std::vector<int> played = PlayAFullTrick();

  const ScreenMap map(&r);
  std::vector<PixelBounds> inTrick;
  for (int card : played) {
    PixelBounds b;
    ASSERT_TRUE(map.CardBounds(*game->GetCardById(card), &b)) << "card " << card << " off the window";
    inTrick.push_back(b);
  }
  for (const auto& [seat, b] : HandCardBounds(map))
    for (size_t t = 0; t < inTrick.size(); ++t)
      EXPECT_FALSE(Meet(b, inTrick[t])) << "seat " << t << "'s trick card " << Text(inTrick[t])
                                        << " meets a card of seat " << seat << "'s hand " << Text(b);

  // South's card is the lowest, the others above it; seen from the trick's centre, each card
  // lies in the direction of its own hand more than of any other.
  const auto centreY = [](const PixelBounds& b) { return b.low.y + b.high.y; };
  const auto centreX = [](const PixelBounds& b) { return b.low.x + b.high.x; };
  for (size_t seat = 1; seat < inTrick.size(); ++seat) {
    EXPECT_GT(centreY(inTrick[0]), centreY(inTrick[seat])) << "seat " << seat << "'s card is below South's";
    // A card across the table, straight above South's, lies clear of it: both show whole.
    if (centreX(inTrick[seat]) > 2 * inTrick[0].low.x && centreX(inTrick[seat]) < 2 * inTrick[0].high.x) {
      EXPECT_FALSE(Meet(inTrick[0], inTrick[seat]))
          << "South's trick card " << Text(inTrick[0]) << " meets seat " << seat << "'s " << Text(inTrick[seat]);
    }
  }
  double middleX = 0, middleY = 0;
  for (const PixelBounds& b : inTrick) middleX += centreX(b), middleY += centreY(b);
  middleX /= inTrick.size(), middleY /= inTrick.size();
  std::vector<double> handAngle(hands.size());
  for (size_t seat = 0; seat < hands.size(); ++seat) {
    const CVector3 at = game->GetContainer(hands[seat])->Cards()[c.handCards / 2 - 1]->GetPosition();
    Pixel p;
    ASSERT_TRUE(map.Project(at, &p)) << "seat " << seat << "'s hand is off the window";
    handAngle[seat] = std::atan2(2.0 * p.y - middleY, 2.0 * p.x - middleX);
  }
  const auto apart = [](double a, double b) { return std::fabs(std::remainder(a - b, 2 * 3.14159265358979)); };
  for (size_t seat = 0; seat < inTrick.size(); ++seat) {
    const double card = std::atan2(centreY(inTrick[seat]) - middleY, centreX(inTrick[seat]) - middleX);
    for (size_t other = 0; other < hands.size(); ++other) {
      if (other == seat) continue;
      EXPECT_LT(apart(card, handAngle[seat]), apart(card, handAngle[other]))
          << "seat " << seat << "'s trick card lies towards seat " << other << "'s hand more than its own";
    }
  }
}

float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where along the ray from the eye (the point at 1 being `to`) it crosses the card's middle
// plane inside the card; a negative number when it misses the card.
float RayMeetsCard(const CVector3& eye, const CVector3& to, CCard& card) {
  const CMatrix pose = PoseMatrix(card.GetPosition(), card.GetOrientation());
  const CVector3 across{pose.m[0], pose.m[1], pose.m[2]}, normal{pose.m[4], pose.m[5], pose.m[6]},
      along{pose.m[8], pose.m[9], pose.m[10]};
  const CVector3 ray = Difference(to, eye), fromCard = Difference(eye, card.GetPosition());
  const float facing = Dot(ray, normal);
  if (std::fabs(facing) < 1e-6f) return -1.0f;
  const float t = -Dot(fromCard, normal) / facing;
  const CVector3 hit = Sum(fromCard, t * ray);
  const bool inside = std::fabs(Dot(hit, across)) <= 0.5f * CCard::GetCardWidth() &&
                      std::fabs(Dot(hit, along)) <= 0.5f * CCard::GetCardHeight();
  return inside && t > 0 ? t : -1.0f;
}

// South plays its first, middle and last cards to the trick, one after the other, at the
// card speed a player sets by default: at every step of each flight every point of the card's
// face is seen before the other cards of the hand, as a card lifted out of the fan.
TEST_P(TrickLayout, SouthsCardFliesOverTheRestOfItsHand) {
  const Case& c = GetParam();
  LayTheTable();
  if (HasFatalFailure()) return;
  game->SetSpeedCard(200);
  Settle();
  CContainer* hand = game->GetContainer(hands[0]);
  const CVector3 eye = r.GetCamera()->GetPosition();
  for (const int index : {0, c.handCards / 2, c.handCards - 3}) {
    CCard* flying = hand->Cards()[index];
    ASSERT_EQ(game->MoveCard(flying->GetId(), trick, -1, 0, 1, 0), 0);
    const CVector3 from = flying->GetPosition();
    int steps = 0, covered = 0;
    std::string first;
    for (; CMoveManager::IsBusy() && steps < 1000; ++steps) {
      out.now += 10;
      CMoveManager::Update();
      if (Difference(flying->GetPosition(), from).Length() < 1e-3f) continue;  // not gone yet
      const CMatrix pose = PoseMatrix(flying->GetPosition(), flying->GetOrientation());
      for (float u = -0.45f; u <= 0.46f; u += 0.15f)
        for (float v = -0.45f; v <= 0.46f; v += 0.15f) {
          const CVector3 local{u * CCard::GetCardWidth(), 0.0f, v * CCard::GetCardHeight()};
          CVector3 point;
          TransformPoint(&point, &local, &pose);
          for (CCard* other : hand->Cards()) {
            const float t = RayMeetsCard(eye, point, *other);
            if (t < 0 || t >= 1.0f) continue;
            if (covered++ == 0) first = "step " + std::to_string(steps) + ", card " + std::to_string(other->GetId());
          }
        }
    }
    EXPECT_GT(steps, 5) << "card " << index << " did not fly";
    EXPECT_EQ(covered, 0) << "card " << index << " of South's hand passes under the hand's other cards (" << covered
                          << " points, first at " << first << ")";
  }
}

// Every game at the client's two window sizes; the hands as dealt, before any card is played.
INSTANTIATE_TEST_SUITE_P(Games, TrickLayout,
                         testing::Values(Case{"belote", 8, 1024, 768}, Case{"belote", 8, 800, 600},
                                         Case{"coinche", 8, 1024, 768}, Case{"coinche", 8, 800, 600},
                                         Case{"tarot", 18, 1024, 768}, Case{"tarot", 18, 800, 600},
                                         Case{"tarot3", 24, 1024, 768}, Case{"tarot3", 24, 800, 600},
                                         Case{"tarot5", 15, 1024, 768}, Case{"tarot5", 15, 800, 600}),
                         Name);

using TurnedCardLayout = LaidTable;

// Belote's turned card during the bidding, every seat holding its first five cards: the whole
// card in the window and clear of every hand (South's fan resting and raised), of each place
// the trick's cards take once the play begins, of the seats' plates and of both teams' piles of
// tricks.
TEST_P(TurnedCardLayout, TheTurnedCardLiesClearOfTheHandsTheTrickThePilesAndThePlates) {
  const Case& c = GetParam();
  LayTheTable();
  if (HasFatalFailure()) return;
  ASSERT_GE(shownRow, 0) << c.game << " has no row in view";
  const int turned = 900;
  ASSERT_EQ(game->CreateCard(shownRow, turned, 0, 8, "", "", 1), 0);
  Settle();
  BeginFrame();
  const ScreenMap map(&r);
  PixelBounds card;
  ASSERT_TRUE(map.CardBounds(*game->GetCardById(turned), &card)) << "the turned card is off the window";
  EXPECT_TRUE(card.low.x >= 0 && card.low.y >= 0 && card.high.x < c.width && card.high.y < c.height)
      << "the turned card " << Text(card) << " is cut by the window's edge";
  std::vector<std::pair<std::string, PixelBounds>> others;
  for (const auto& [seat, b] : HandCardBounds(map, {turned}))
    others.emplace_back("a card of seat " + std::to_string(seat) + "'s hand", b);
  std::vector<CContainer*> containers;
  for (int i = 0; i < game->GetContainerCount(); ++i) containers.push_back(game->GetContainer(i));
  for (const CPlayer::PlateBadge& badge : CPlayer::PlateBadges(containers)) {
    PixelBounds b;
    ASSERT_TRUE(map.Bounds(badge.corners, 4, &b)) << "seat " << badge.seat << "'s plate off the window";
    others.emplace_back("seat " + std::to_string(badge.seat) + "'s plate", b);
  }
  // A card on each team's pile of tricks (the hidden piles of the script).
  for (size_t i = 0; i < containers.size(); ++i) {
    if (containers[i]->GetType() != CONTAINER_RESERVE || containers[i]->GetPlayer() < 0) continue;
    const int id = 950 + static_cast<int>(i);
    ASSERT_EQ(game->CreateCard(static_cast<int>(i), id, 0, 1, "", "", 0), 0);
    PixelBounds b;
    ASSERT_TRUE(map.CardBounds(*game->GetCardById(id), &b)) << "team " << containers[i]->GetPlayer() << "'s pile off the window";
    others.emplace_back("team " + std::to_string(containers[i]->GetPlayer()) + "'s tricks", b);
  }
  const std::vector<int> played = PlayAFullTrick();
  const ScreenMap afterTrick(&r);
  for (size_t seat = 0; seat < played.size(); ++seat) {
    PixelBounds b;
    ASSERT_TRUE(afterTrick.CardBounds(*game->GetCardById(played[seat]), &b));
    others.emplace_back("seat " + std::to_string(seat) + "'s trick card", b);
  }
  for (const auto& [what, b] : others)
    EXPECT_FALSE(Meet(card, b)) << "the turned card " << Text(card) << " meets " << what << " " << Text(b);
}

// Belote turns a card for the bidding (coinche deals every card before it and turns none).
INSTANTIATE_TEST_SUITE_P(Games, TurnedCardLayout,
                         testing::Values(Case{"belote", 5, 1024, 768}, Case{"belote", 5, 800, 600}), Name);

using ShownRowLayout = LaidTable;

// Where a card face's corner index stands, in card units: its centre this far in from the side,
// the rank's and the suit's centres this far down from the top edge.
constexpr float kIndexIn = 8.8f, kRankDown = 11.2f, kSuitDown = 20.0f;

// Each seat in turn shows a handful on the row as the play begins, the others' cards lying in
// the trick, every hand as dealt; the cards come back to the hand and stay on the row for a
// while. Every card of the row shows its rank and suit in a top corner and lies clear of every
// hand (South's resting and raised), of the trick, of the seats' plates and of every place where
// a seat's tricks or discard may lie.
TEST_P(ShownRowLayout, TheShownCardsLieClearOfTheHandsTheTrickAndThePlates) {
  const Case& c = GetParam();
  LayTheTable();
  if (HasFatalFailure()) return;
  ASSERT_GE(shownRow, 0) << c.game << " has no row in view";
  const auto piles = ReadPilePlaces(c.game);
  ASSERT_FALSE(piles.empty()) << c.game << " names no place for the tricks taken";
  for (size_t round = 0; round < hands.size() * c.shownCounts.size(); ++round) {
    const size_t shower = round % hands.size();
    const int shownCards = c.shownCounts[round / hands.size()];
    SCOPED_TRACE("seat " + std::to_string(shower) + " shows " + std::to_string(shownCards) + " cards");
    // One more card than dealt to each seat, so that the hands hold theirs once each has played.
    for (size_t seat = 0; seat < hands.size(); ++seat)
      ASSERT_EQ(game->CreateCard(hands[seat], 1000 + static_cast<int>(seat), 0, 99, "", "", 1), 0);
    const std::vector<int> played = PlayAFullTrick();
    CContainer* hand = game->GetContainer(hands[shower]);
    std::vector<int> shown;
    for (int k = 0; k < shownCards; ++k) shown.push_back(hand->Cards()[k]->GetId());
    for (int id : shown) ASSERT_EQ(game->MoveCard(id, shownRow, -1, 0, 1, 0), 0);
    Settle();
    // Back to the hand: the hand lays them out while they still lie on the row.
    for (int id : shown) ASSERT_EQ(game->MoveCard(id, hands[shower], -1, 0, 1, 0), 0);
    BeginFrame();
    const ScreenMap map(&r);
    std::vector<PixelBounds> onRow;
    for (int id : shown) {
      PixelBounds b;
      ASSERT_TRUE(map.CardBounds(*game->GetCardById(id), &b)) << "shown card " << id << " off the window";
      onRow.push_back(b);
    }
    // Each shown card's rank and suit at one of its top corners at least are seen before any
    // other card of the row.
    const CVector3 eye = r.GetCamera()->GetPosition();
    for (size_t k = 0; k < shown.size(); ++k) {
      CCard& card = *game->GetCardById(shown[k]);
      const CMatrix pose = PoseMatrix(card.GetPosition(), card.GetOrientation());
      bool readable = false;
      for (const float side : {-1.0f, 1.0f}) {
        bool seen = true;
        for (const float down : {kRankDown, kSuitDown}) {
          const CVector3 local{side * (0.5f * CCard::GetCardWidth() - kIndexIn), 0.0f, down - 0.5f * CCard::GetCardHeight()};
          CVector3 point;
          TransformPoint(&point, &local, &pose);
          for (int other : shown) {
            if (other == shown[k]) continue;
            const float t = RayMeetsCard(eye, point, *game->GetCardById(other));
            if (t >= 0 && t < 1.0f) seen = false;
          }
        }
        readable = readable || seen;
      }
      EXPECT_TRUE(readable) << "shown card " << k << " has both its top indices under other shown cards";
    }
    std::vector<std::pair<std::string, PixelBounds>> others;
    for (const auto& [seat, b] : HandCardBounds(map, shown)) others.emplace_back("a card of seat " + std::to_string(seat) + "'s hand", b);
    for (size_t seat = 0; seat < played.size(); ++seat) {
      if (seat == shower) continue;  // still in its hand while it shows
      PixelBounds b;
      ASSERT_TRUE(map.CardBounds(*game->GetCardById(played[seat]), &b));
      others.emplace_back("seat " + std::to_string(seat) + "'s trick card", b);
    }
    std::vector<CContainer*> containers;
    for (int i = 0; i < game->GetContainerCount(); ++i) containers.push_back(game->GetContainer(i));
    // A card on each place the tricks taken and the discard may lie at.
    for (const auto& [what, at] : piles) {
      CReserve pile(-1, static_cast<float>(at.first), 0.0f, static_cast<float>(at.second), 0.0f, 0.0f, 1.0f, 0.0f, 0);
      CVector3 p;
      CQuaternion q;
      pile.PlacementOf(0, 0, p, q);
      const CMatrix pose = PoseMatrix(p, q);
      CVector3 corners[4];
      for (int k = 0; k < 4; ++k) {
        const CVector3 local{CCard::GetCardWidth() * ((k & 1) - 0.5f), 0.0f, CCard::GetCardHeight() * ((k >> 1) - 0.5f)};
        TransformPoint(&corners[k], &local, &pose);
      }
      PixelBounds b;
      ASSERT_TRUE(map.Bounds(corners, 4, &b)) << what << " off the window";
      others.emplace_back(what, b);
    }
    for (const CPlayer::PlateBadge& badge : CPlayer::PlateBadges(containers)) {
      PixelBounds b;
      ASSERT_TRUE(map.Bounds(badge.corners, 4, &b)) << "seat " << badge.seat << "'s plate off the window";
      others.emplace_back("seat " + std::to_string(badge.seat) + "'s plate", b);
    }
    for (size_t k = 0; k < onRow.size(); ++k)
      for (const auto& [what, b] : others)
        EXPECT_FALSE(Meet(onRow[k], b)) << "shown card " << k << " " << Text(onRow[k]) << " meets " << what << " " << Text(b);
    // The next seat's turn: the table as dealt again.
    game->Reset();
    trick = shownRow = -1;
    hands.clear();
    LayTheTable();
    if (HasFatalFailure()) return;
  }
}

// The three handfuls of each game and the whole hand of a petit sec (shown before the bids, when
// the trick is still empty): 13, 15 and 18 trumps and 24 cards at three seats, 10, 13 and 15
// trumps and 18 cards at four, 8, 10 and 13 trumps and 15 cards at five.
INSTANTIATE_TEST_SUITE_P(Games, ShownRowLayout,
                         testing::Values(Case{"tarot3", 24, 1024, 768, {13, 15, 18, 24}},
                                         Case{"tarot3", 24, 800, 600, {13, 15, 18, 24}},
                                         Case{"tarot", 18, 1024, 768, {10, 13, 15, 18}},
                                         Case{"tarot", 18, 800, 600, {10, 13, 15, 18}},
                                         Case{"tarot5", 15, 1024, 768, {8, 10, 13, 15}},
                                         Case{"tarot5", 15, 800, 600, {8, 10, 13, 15}}),
                         Name);
}  // namespace
