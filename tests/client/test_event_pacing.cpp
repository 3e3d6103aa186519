// The event manager's pace: 10 ms steps with catch-up, at most one message finished per step,
// and card moves that wait for their chain while later messages pass them.
#include <gtest/gtest.h>

#include <thread>

#include "client/net/local_events.h"
#include "common/protocol.h"
#include "tests/client/client_fixture.h"

namespace {
void PostText(int id) { CEventManager::Post(Make(CREATE_TEXT, {std::to_string(id), "0", "0", "t"})); }

// A server move of card `card` to container 0 in that chain.
void PostMove(int card, int chain) {
  CEventManager::PostFromServer(Make(MOVE_CARD, {std::to_string(card), "0", "0", "300", "1", std::to_string(chain)}));
}

void PostMoveDone(int chain) { CEventManager::Post(Make(MOVE_DONE, {std::to_string(chain)})); }
}  // namespace

using EventPacing = EventManagerTest;

TEST_F(EventPacing, StepsOfTenMillisecondsWithCatchUp) {
  struct Case {
    uint32_t frameMs;
    size_t applied;  // messages applied by that frame
    const char* why;
  };
  const Case cases[] = {
      {10, 0, "10 ms is no step yet"},
      {1, 1, "11 ms in all: one step, 1 ms carried"},
      {5, 0, "6 ms carried"},
      {35, 4, "41 ms: four steps"},
      {0, 0, "no time, no step"},
      {9, 0, "10 ms carried: still no step"},
      {1, 1, "11 ms"},
      {1000, 14, "a stall: one message per 10 ms of it, as many as are queued"},
  };
  for (int i = 0; i < 20; ++i) PostText(i);
  size_t total = 0;
  for (const Case& c : cases) {
    target.calls.clear();
    EXPECT_EQ(Frame(c.frameMs), 1);
    EXPECT_EQ(target.calls.size(), c.applied) << c.why;
    total += target.calls.size();
  }
  EXPECT_EQ(total, 20u);
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  EXPECT_EQ(target.calls.back(), "AddTableText 19 0 0 t");  // in posting order
}

TEST_F(EventPacing, AMoveWaitsForItsChainWhileLaterMessagesPassIt) {
  target.containers = 1;
  PostMove(1, 5);
  PostMove(2, 5);
  PostText(9);
  EXPECT_EQ(Frame(11), 1);
  EXPECT_EQ(target.Take(), "MoveCard 1 0 0 300 1 5");
  EXPECT_TRUE(CEventManager::IsChainBusy(5));
  EXPECT_EQ(Frame(11), 1);
  EXPECT_EQ(target.Take(), "AddTableText 9 0 0 t");  // passed the waiting move
  EXPECT_EQ(Frame(500), 1);
  EXPECT_EQ(target.Take(), "");  // every queued message waits: nothing is removed
  EXPECT_EQ(CEventManager::GetQueueLength(), 1);

  PostMoveDone(5);  // the first move has ended
  EXPECT_EQ(Frame(11), 1);
  EXPECT_FALSE(CEventManager::IsChainBusy(5));
  EXPECT_EQ(target.Take(), "");  // that step applied the MOVE_DONE behind the waiting move
  EXPECT_EQ(Frame(11), 1);
  EXPECT_EQ(target.Take(), "MoveCard 2 0 0 300 1 5");
}

TEST_F(EventPacing, ChainsRunSideBySideAndShareEntriesOnlyModuloTheTable) {
  target.containers = 1;
  struct Case {
    int first, second;
    bool serialised;
    const char* why;
  };
  const Case cases[] = {
      {3, 4, false, "two chains run side by side"},
      {1, 1025, true, "1025 maps onto the entry of 1"},
      {65535, 1023, true, "65535 = 63 x 1024 + 1023"},
      {-1, 1023, true, "a negative chain maps into the table too"},
      {0, 0, false, "chain 0 is never marked busy"},
  };
  for (const Case& c : cases) {
    CEventManager::Clear();
    target.calls.clear();
    PostMove(1, c.first);
    PostMove(2, c.second);
    Frame(11);
    Frame(11);
    EXPECT_EQ(target.calls.size(), c.serialised ? 1u : 2u) << c.why;
    PostMoveDone(c.first);
    Frame(11);
    Frame(11);
    EXPECT_EQ(target.calls.size(), 2u) << c.why << ": the MOVE_DONE of the first frees the second";
  }
}

TEST_F(EventPacing, AMoveThatDoesNotStartFreesItsChainAtOnce) {
  target.containers = 1;
  target.moveResult = -1;  // no such card
  PostMove(1, 8);
  PostMove(2, 8);
  Frame(11);
  Frame(11);
  EXPECT_EQ(target.Take(), "MoveCard 1 0 0 300 1 8; MoveCard 2 0 0 300 1 8");
  EXPECT_FALSE(CEventManager::IsChainBusy(8));
}

TEST_F(EventPacing, ClearEmptiesTheQueueAndTheBusyTable) {
  target.containers = 1;
  PostMove(1, 6);
  PostMove(2, 6);
  Frame(11);
  ASSERT_TRUE(CEventManager::IsChainBusy(6));
  CEventManager::Clear();
  EXPECT_FALSE(CEventManager::IsChainBusy(6));
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
}

TEST_F(EventPacing, PostsFromAnotherThreadArriveWhole) {
  std::thread poster([] {
    for (int i = 0; i < 2000; ++i) PostText(i);
  });
  size_t applied = 0;
  while (applied < 2000) {
    Frame(1000);
    applied += target.calls.size();
    target.calls.clear();
  }
  poster.join();
  EXPECT_EQ(applied, 2000u);
}
