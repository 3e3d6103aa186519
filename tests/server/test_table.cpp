// Cards, containers, seats and teams of the server's table, and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "server/container.h"
#include "server/random.h"
#include "server/team.h"

namespace {

// The ids of a container's cards in order.
std::vector<int> Ids(const Container& c) {
  std::vector<int> ids;
  for (int i = 0; i < c.GetSize(); i++) ids.push_back(c.GetCard(i)->GetId());
  return ids;
}

// A container holding cards 0..n-1 in id order.
std::unique_ptr<Container> MakeContainer(int n) {
  std::unique_ptr<Container> c(new Container(1, 0, 0, 0, 0, 0, 0, 0, 1));
  for (int i = 0; i < n; i++) c->AddCard("7s", i, 0, i / 8, i % 8);
  return c;
}

}  // namespace

TEST(Card, OrderAndName) {
  Card a(0, "a", 0, 2, 5), b(1, "b", 0, 2, 5), c(2, "c", 0, 1, 14), d(3, "d", 0, 2, 1);
  EXPECT_EQ(CompareCards(&a, &b), 0);
  EXPECT_EQ(CompareCards(&c, &d), -1);  // group first
  EXPECT_EQ(CompareCards(&d, &c), 1);
  EXPECT_EQ(CompareCards(&d, &a), -1);  // then value
  // A script may number groups and values as it likes: the order holds over every int.
  Card lowest(5, "l", 0, INT_MIN, INT_MIN), low(6, "m", 0, INT_MIN, INT_MAX), high(7, "h", 0, -1, INT_MIN),
      highest(8, "x", 0, INT_MAX, INT_MAX);
  const Card* ordered[] = {&lowest, &low, &high, &c, &d, &highest};
  for (const Card* x : ordered)
    for (const Card* y : ordered) {
      const int expected = x->GetGroup() != y->GetGroup() ? (x->GetGroup() < y->GetGroup() ? -1 : 1)
                           : x->GetValue() != y->GetValue() ? (x->GetValue() < y->GetValue() ? -1 : 1)
                                                            : 0;
      EXPECT_EQ(CompareCards(x, y), expected) << x->GetName() << " against " << y->GetName();
    }
  EXPECT_EQ(a.GetSelected(), 0);
  const std::string longName(200, 'x');
  Card e(4, longName.c_str(), 1, 0, 0);
  EXPECT_EQ(std::string(e.GetName()), std::string(CardNameMax, 'x'));
}

TEST(Container, InsertRemoveLookup) {
  struct Case {
    int position;
    std::vector<int> expected;  // ids after inserting card 9 into cards 0,1,2
  } cases[] = {
      {-1, {9, 0, 1, 2}}, {0, {9, 0, 1, 2}}, {1, {0, 9, 1, 2}},
      {3, {0, 1, 2, 9}},  {4, {9, 0, 1, 2}}, {100, {9, 0, 1, 2}},
  };
  for (const Case& k : cases) {
    auto c = MakeContainer(3);
    c->InsertCard(k.position, new Card(9, "x", 0, 0, 0));
    EXPECT_EQ(Ids(*c), k.expected) << "position " << k.position;
  }
  auto owner = MakeContainer(3);
  Container& c = *owner;
  c.InsertCard(1, nullptr);
  EXPECT_EQ(c.GetSize(), 3);
  Card* taken = c.GetCard(1);
  c.RemoveAt(-1);
  c.RemoveAt(3);
  EXPECT_EQ(Ids(c), (std::vector<int>{0, 1, 2}));
  c.RemoveAt(1);
  EXPECT_EQ(Ids(c), (std::vector<int>{0, 2}));
  delete taken;  // RemoveAt does not delete
  EXPECT_EQ(c.IndexOfId(2), 1);
  EXPECT_EQ(c.IndexOfId(1), -1);
  EXPECT_EQ(c.CardById(2), c.GetCard(1));
  EXPECT_EQ(c.CardById(7), nullptr);
  EXPECT_EQ(c.GetCard(-1), nullptr);
  EXPECT_EQ(c.GetCard(2), nullptr);
  c.DeleteAll();
  EXPECT_EQ(c.GetSize(), 0);
}

TEST(Container, SortedInsertionKeepsDescendingOrder) {
  Container c(1, 0, 0, 0, 0, 0, 0, 0, 1);
  Card probe(99, "p", 0, 2, 5);
  EXPECT_EQ(c.SortedPosition(&probe), 0);  // empty
  // Insert a mixed sequence by sorted position: the container stays greatest first, and among
  // equal cards the newest comes first.
  const int gv[][2] = {{1, 3}, {2, 5}, {0, 9}, {2, 5}, {1, 7}, {3, 0}, {1, 3}};
  int id = 0;
  for (const auto& x : gv) {
    Card* card = new Card(id++, "c", 0, x[0], x[1]);
    c.InsertCard(c.SortedPosition(card), card);
  }
  EXPECT_EQ(Ids(c), (std::vector<int>{5, 3, 1, 4, 6, 0, 2}));
  Card top(50, "t", 0, 9, 9), bottom(51, "b", 0, -1, 0);
  EXPECT_EQ(c.SortedPosition(&top), 0);
  EXPECT_EQ(c.SortedPosition(&bottom), c.GetSize());
}

TEST(Container, MixIsAFairReplayableShuffle) {
  // Same seed, same permutation; every card kept.
  auto a = MakeContainer(32), b = MakeContainer(32);
  RandomSeed(1234);
  a->Mix();
  RandomSeed(1234);
  b->Mix();
  EXPECT_EQ(Ids(*a), Ids(*b));
  std::vector<int> sorted = Ids(*a);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Ids(*MakeContainer(32)));
  EXPECT_NE(Ids(*a), Ids(*MakeContainer(32)));

  // 0 and 1 card: nothing changes.
  auto empty = MakeContainer(0), one = MakeContainer(1);
  EXPECT_EQ(empty->Mix(), 1);
  one->Mix();
  EXPECT_EQ(Ids(*one), (std::vector<int>{0}));

  // Every order of 3 cards comes up about equally often, and the bottom card (dealt first) moves
  // as often as any other; two cards are exchanged about half the time.
  RandomSeed(42);
  std::map<std::vector<int>, int> orders;
  int bottomMoved = 0;
  const int rounds = 6000;
  for (int i = 0; i < rounds; i++) {
    auto c = MakeContainer(3);
    c->Mix();
    orders[Ids(*c)]++;
    bottomMoved += c->GetCard(2)->GetId() != 2;
  }
  EXPECT_EQ(orders.size(), 6u);
  for (const auto& o : orders) EXPECT_NEAR(o.second, rounds / 6, rounds / 30);
  EXPECT_NEAR(bottomMoved, rounds * 2 / 3, rounds / 20);
  int swapped = 0;
  for (int i = 0; i < 1000; i++) {
    auto c = MakeContainer(2);
    c->Mix();
    swapped += c->GetCard(0)->GetId() == 1;
  }
  EXPECT_NEAR(swapped, 500, 60);
}

TEST(Random, FifteenBitsAndBounds) {
  RandomSeed(7);
  int lo = RandomMax, hi = 0;
  for (int i = 0; i < 100000; i++) {
    const int r = RandomNext();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, RandomMax);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_LT(lo, 10);
  EXPECT_GT(hi, RandomMax - 10);
  for (int bound : {1, 2, 6, 32768, 40000, 1 << 30}) {
    for (int i = 0; i < 1000; i++) {
      const int r = RandomBelow(bound);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, std::max(bound, 1));
    }
  }
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-5), 0);
}

TEST(Seats, KindsAndTeams) {
  Team t("Nord-Sud");
  t.AddPlayer("Nord", 1, 2, 3, 4, 5, 6, 7, 3);
  t.AddPlayer("Sud", 0, 0, 0, 0, 0, 0, 0, 4);
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.PlayerAt(-1), nullptr);
  EXPECT_EQ(t.PlayerAt(2), nullptr);
  Player* p = t.PlayerAt(0);
  EXPECT_EQ(p->GetKind(), PlayerComputer);
  EXPECT_STREQ(p->GetName(), "Nord");
  EXPECT_STREQ(p->GetInterface()->TypeName(), "ai");
  EXPECT_EQ(p->GetEye().z, 3);
  EXPECT_EQ(p->GetTarget().x, 4);
  EXPECT_EQ(p->GetAngle(), 7);
  EXPECT_EQ(p->GetContainer(), 3);

  ClientRecord* client = reinterpret_cast<ClientRecord*>(&t);  // only compared, never used
  EXPECT_EQ(t.GetHumanCount(), 0);
  t.SeatBecomesHuman(0, client);
  EXPECT_EQ(t.GetHumanCount(), 1);
  t.SeatBecomesHuman(0, client);
  EXPECT_EQ(t.GetHumanCount(), 1) << "a seat taken again is one human";
  EXPECT_EQ(Team(t).GetHumanCount(), 1) << "a copy has the same seats";
  EXPECT_EQ(p->GetKind(), PlayerHuman);
  EXPECT_STREQ(p->GetInterface()->TypeName(), "human");
  EXPECT_EQ(p->GetClient(), client);
  p->SetOwedMoveEnds(3);
  t.SeatBecomesAI(0);
  EXPECT_EQ(p->GetKind(), PlayerComputer);
  EXPECT_STREQ(p->GetInterface()->TypeName(), "ai");
  EXPECT_STREQ(p->GetName(), "Nord");
  EXPECT_EQ(p->GetClient(), nullptr);
  EXPECT_EQ(p->GetOwedMoveEnds(), 0);  // a leaver's debt is dropped
  t.SeatBecomesAI(0);
  EXPECT_EQ(t.GetHumanCount(), 0) << "a computer seat left again is no human less";
  t.SeatBecomesHuman(5, client);  // out of range: nothing
  t.SeatBecomesAI(-1);
  EXPECT_EQ(t.GetHumanCount(), 0);

  p->AddCoupe(2);
  p->AddCoupe(2);
  EXPECT_EQ(p->HasCoupe(2), 1);
  EXPECT_EQ(p->HasCoupe(3), 0);
  p->ResetCoupes();
  EXPECT_EQ(p->HasCoupe(2), 0);
}
