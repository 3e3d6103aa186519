// The event manager's pace: 10 ms steps with catch-up, at most one message applied per step, in
// the order of their posting, card moves of every chain included.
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

// The card moves of every chain reach the table in the order the server sent them, one a step,
// like any other message (the move manager shows each chain's moves one after another): the
// table's containers are the server's, move for move.
TEST_F(EventPacing, MovesOfEveryChainReachTheTableInTheServersOrder) {
  target.containers = 1;
  PostMove(1, 53);
  PostMove(2, 53);
  PostText(9);
  PostMove(1, 2);
  PostMove(3, 0);
  const char* const expected[] = {"MoveCard 1 0 0 300 1 53", "MoveCard 2 0 0 300 1 53", "AddTableText 9 0 0 t",
                                  "MoveCard 1 0 0 300 1 2", "MoveCard 3 0 0 300 1 0"};
  for (const char* call : expected) {
    EXPECT_EQ(Frame(11), 1);
    EXPECT_EQ(target.Take(), call);
  }
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
}

TEST_F(EventPacing, AMoveThatDoesNotStartHoldsNothingBack) {
  target.containers = 1;
  target.moveResult = -1;  // no such card
  PostMove(1, 8);
  PostMove(2, 8);
  Frame(11);
  Frame(11);
  EXPECT_EQ(target.Take(), "MoveCard 1 0 0 300 1 8; MoveCard 2 0 0 300 1 8");
}

TEST_F(EventPacing, ClearEmptiesTheQueue) {
  target.containers = 1;
  PostMove(1, 6);
  PostMove(2, 6);
  PostText(1);
  Frame(11);
  CEventManager::Clear();
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  Frame(100);
  EXPECT_EQ(target.Take(), "MoveCard 1 0 0 300 1 6");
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
