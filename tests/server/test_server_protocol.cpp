// The protocol served over real TCP by a server running the "duel" script: script lists,
// creation and the table, the deal, actions, pacing by MOVE_END, hints, dialogs, deals and the
// end of the game, chat, a second client looking and joining, leaving, and refusals.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/thread_slice.h"
#include "server/random.h"
#include "tests/server/duel_script.h"
#include "tests/server/server_harness.h"
#include "tests/sys/tcp_segments.h"

namespace {

// A server with "duel", a script without LOOP ("broken") and one whose init creates no seat
// ("empty").
class Protocol : public ::testing::Test {
 protected:
  Protocol() {
    folder.AddScript("duel", DuelScript());
    folder.AddScript("broken", CrLf({"programInit", "{", "void OPEN()", "{", "AddTeam(\"x\");", "}", "}"}));
    folder.AddScript("empty", CrLf({"programInit", "{", "void OPEN()", "{", "AddContainer(1,0,0,0,0,0,0,0,1);",
                                    "}", "void LOOP()", "{", "}", "}", "programAction", "{", "void LOOP()", "{", "}", "}", "programAI",
                                    "{", "void LOOP()", "{", "}", "}"}));
    server.reset(new TestServer(folder.Path()));
  }

  // Creates a duel game on the client and returns its id; the table messages are checked by
  // the creation test and dropped here.
  std::string Create(TestClient& c) {
    c.Send(CREATE_REQUEST, {"duel", "moi"});
    const std::string reply = c.Next();
    EXPECT_EQ(reply.substr(0, 6), "301|1|");
    c.Until("422|0|7|");  // the table ends with the last card
    return reply.substr(6);
  }

  // Starts the deal and acknowledges its moves; returns the messages up to START_REPLY.
  std::vector<std::string> Start(TestClient& c) {
    c.Send(START_REQUEST);
    c.Send(START_PARAM, {"1000"});
    std::vector<std::string> deal = c.Until("306|");
    return deal;
  }

  // Plays a created duel game from its start to its end as Sud: two deals of four rounds, Sud
  // playing the hinted card and Nord answering once the move is acknowledged. Nord's last card
  // of the first deal ends it and the next deal follows at once (the pot back to the deck, a
  // shuffle, the deal); its last card of the second ends the game.
  void PlayToTheEnd(TestClient& c) {
    std::vector<std::string> pending = Start(c);
    for (int deal = 1; deal <= 2; deal++) {
      for (int round = 1; round <= 4; round++) {
        c.AckMoves(pending);
        std::vector<std::string> turn = c.Until("506|");
        ASSERT_EQ(turn.front(), "9002|0");
        c.Send(ACTION, {"2", "1", turn.back().substr(4)});
        EXPECT_EQ(c.Next(), "9002|0");
        EXPECT_EQ(c.Next().substr(0, 4), "501|");
        c.Send(MOVE_END);
        EXPECT_EQ(c.Next(), "9002|1");
        pending = {c.Next()};
        ASSERT_EQ(pending[0].substr(0, 4), "501|");
      }
      if (deal == 1) {
        EXPECT_EQ(c.Next(), "9002|0");
        std::vector<std::string> redeal = c.Until("504|");
        EXPECT_EQ(OfType(redeal, MOVE_CARD).size(), 8u);
        for (int i = 0; i < 8; i++) redeal.push_back(c.Next());
        EXPECT_EQ(OfType(redeal, MOVE_CARD).size(), 16u);
        pending.insert(pending.end(), redeal.begin(), redeal.end());
      } else {
        EXPECT_EQ(c.Next(), "9003|0");
      }
    }
    // The game is over for the clients; every later step says so again.
    c.AckMoves(pending);
    c.Send(MESSAGE, {"0", "fin"});
    std::vector<std::string> tail = c.Until("502|0|Sud|fin");
    EXPECT_EQ(OfType(tail, END_GAME).size(), 1u);
  }

  GameFolder folder;
  std::unique_ptr<TestServer> server;
};

// The card ids of Sud's hand (container 1) after a deal's MOVE_CARDs: positions as sent.
std::vector<int> HandAfterDeal(const std::vector<std::string>& messages, int container) {
  std::vector<int> hand;
  for (const std::string& m : OfType(messages, MOVE_CARD)) {
    int id, dst, pos, ms, visible, chain;
    sscanf(m.c_str(), "501|%d|%d|%d|%d|%d|%d", &id, &dst, &pos, &ms, &visible, &chain);
    if (dst != container) continue;
    if (pos < 0 || pos > static_cast<int>(hand.size())) pos = 0;
    hand.insert(hand.begin() + pos, id);
  }
  return hand;
}

// LEGAL_CARDS as the server writes it for these card ids.
std::string LegalCards(const std::vector<int>& ids) {
  std::string text = "511|" + std::to_string(ids.size());
  for (int id : ids) text += "|" + std::to_string(id);
  return text;
}

}  // namespace

TEST_F(Protocol, ScriptListsInListOrder) {
  TestClient c(server->port);
  c.Send(SCRIPT_REQUEST);
  EXPECT_EQ(c.Until("103"), (std::vector<std::string>{"101", "102|duel", "102|broken", "102|empty", "103"}));
  c.Send(AD_SCRIPT_REQUEST);
  EXPECT_EQ(c.Until("1030"), (std::vector<std::string>{"1010", "1020|duel", "1020|broken", "1020|empty", "1030"}));
}

// A reply of many frames leaves in one send: one segment and one wake-up of the client, not one a
// frame. Joining is two: the table with the news of the join (sent while the table is held),
// then the reply.
TEST_F(Protocol, RepliesOfManyFramesLeaveInOneSend) {
  TestClient a(server->port), b(server->port);
  std::string id;
  struct Step {
    const char* why;
    TestClient* client;
    std::function<void()> request;
    std::string last;  // the reply's last frame starts so
    long sends;
  } steps[] = {
      {"script list", &a, [&] { a.Send(SCRIPT_REQUEST); }, "103", 1},
      {"creation and table", &a, [&] { a.Send(CREATE_REQUEST, {"duel", "moi"}); }, "422|0|7|", 1},
      {"games list", &b, [&] { b.Send(LIST_REQUEST); }, "203", 1},
      {"seats of a game", &b, [&] { b.Send(JOIN_REQUEST_STATUS, {id}); }, "404", 1},
      {"join", &b, [&] { b.Send(JOIN_REQUEST, {id, "1", "b"}); }, "406|1", 2},
  };
  for (const Step& step : steps) {
    const long before = TcpDataSegmentsIn(step.client->s);
    ASSERT_GE(before, 0) << "the kernel counts no segments";
    step.request();
    const std::vector<std::string> reply = step.client->Until(step.last);
    if (id.empty() && !reply.empty() && reply.front().compare(0, 6, "301|1|") == 0) id = reply.front().substr(6);
    EXPECT_EQ(TcpDataSegmentsIn(step.client->s) - before, step.sends) << step.why;
  }
  EXPECT_EQ(a.Next(), "9000|1");
}

TEST_F(Protocol, CreateSendsTheReplyThenTheTable) {
  TestClient c(server->port);
  // Refusals: a name not in the list (a path included), a script that does not link, one
  // without a seat 0. Nothing follows the refusal.
  for (const char* name : {"nothere", "../fr/duel", "broken", "empty"}) {
    c.Send(CREATE_REQUEST, {name, "moi"});
    EXPECT_EQ(c.Next(), "301|0") << name;
  }
  c.Send(LIST_REQUEST);
  EXPECT_EQ(c.Until("203"), (std::vector<std::string>{"201", "203"}));

  c.Send(CREATE_REQUEST, {"duel", "moi"});
  const std::string reply = c.Next();
  ASSERT_EQ(reply.substr(0, 6), "301|1|");
  EXPECT_EQ(reply.size(), 6u + 14u);  // a 14-character id
  std::vector<std::string> table = c.Until("422|0|7|");
  const std::vector<std::string> expected = {
      "420|3|-1|0|0|0|0|0|0|0",    "420|1|0|0|0|10|0|0|0|1", "420|1|1|0|0|-10|0|180|0|1",
      "420|2|-1|1|2|3|4|5|6|1",    "421|Sud|0|20|30|0|0|0|0|1", "450|64|96",
      "422|0|0|0|7|7s.png|classic|0", "422|0|1|0|8|8s.png|classic|0", "422|0|2|0|9|9s.png|classic|0",
      "422|0|3|0|10|10s.png|classic|0", "422|0|4|1|7|7h.png|classic|0", "422|0|5|1|8|8h.png|classic|0",
      "422|0|6|1|9|9h.png|classic|0", "422|0|7|1|10|10h.png|classic|0"};
  EXPECT_EQ(table, expected);

  // A second creation leaves the first game, which has no human left and goes.
  c.Send(CREATE_REQUEST, {"duel", "moi"});
  const std::string second = c.Next();
  ASSERT_EQ(second.substr(0, 6), "301|1|");
  EXPECT_NE(second, reply);
  c.Until("422|0|7|");
  c.Send(LIST_REQUEST);
  EXPECT_EQ(c.Until("203"), (std::vector<std::string>{"201", "202|" + second.substr(6) + "|duel|2|1", "203"}));
}

TEST_F(Protocol, RequestsThatNeedAGameAreIgnoredWithoutOne) {
  TestClient c(server->port);
  c.Send(START_REQUEST);
  c.Send(ACTION, {"2", "1", "0"});
  c.Send(MOVE_END);
  c.Send(DIALOG_RESULT, {"1"});
  c.Send(MESSAGE, {"0", "hello"});
  c.Send(DESTROY);
  c.Send(INFO);
  c.Send(CAMERA_INFO, {"1.5"});
  c.Send(START_PARAM, {"1000"});
  c.Send(RECEIVE_ERROR);
  c.Send(12345);
  c.Send(SCRIPT_REQUEST);
  EXPECT_EQ(c.Next(), "101");  // nothing came before the script list
}

TEST_F(Protocol, DealTurnsHintsAndPacing) {
  TestClient c(server->port);
  Create(c);
  RandomSeed(5);
  std::vector<std::string> deal = Start(c);
  // CURRENT_PLAYER first, then the deal's table messages, START_REPLY last.
  ASSERT_GE(deal.size(), 11u);
  EXPECT_EQ(deal[0], "9002|0");
  EXPECT_EQ(deal[1], "504|0");
  EXPECT_EQ(OfType(deal, MOVE_CARD).size(), 8u);
  EXPECT_EQ(deal.back(), "306|2");
  std::vector<int> hand = HandAfterDeal(deal, 1);
  ASSERT_EQ(hand.size(), 4u);

  // While the deal's moves are being animated, a click is ignored; so is a second START.
  c.Send(ACTION, {"2", "1", std::to_string(hand[0])});
  c.Send(START_REQUEST);
  for (int i = 0; i < 7; i++) c.Send(MOVE_END);
  c.Send(MESSAGE, {"0", "ping"});
  EXPECT_EQ(c.Next(), "502|0|Sud|ping");
  // The last acknowledgement lets the human to play act: the action program runs without a
  // selection, Sud is told the cards it may play (any of its hand) and the hint names the
  // computer's choice, the first card of Sud's hand.
  c.Send(MOVE_END);
  EXPECT_EQ(c.Next(), "9002|0");
  EXPECT_EQ(c.Next(), LegalCards(hand));
  EXPECT_EQ(c.Next(), "506|" + std::to_string(hand[0]));
  // A MOVE_END owed by nobody is ignored.
  c.Send(MOVE_END);

  // A refused action (a card named in a container that does not hold it selects nothing): the
  // turn stays, and the hint comes again.
  c.Send(ACTION, {"2", "3", std::to_string(hand[1])});
  EXPECT_EQ(c.Next(), "9002|0");
  EXPECT_EQ(c.Next(), LegalCards(hand));
  EXPECT_EQ(c.Next(), "506|" + std::to_string(hand[0]));
  c.Send(MESSAGE, {"0", "still mine"});
  EXPECT_EQ(c.Next(), "502|0|Sud|still mine");

  // An accepted action: the card goes to the pot and the turn passes to Nord, who plays once
  // the move is acknowledged.
  c.Send(ACTION, {"2", "1", std::to_string(hand[1])});
  EXPECT_EQ(c.Next(), "9002|0");
  const std::string move = c.Next();
  int id, dst, pos, ms, visible, chain;
  ASSERT_EQ(sscanf(move.c_str(), "501|%d|%d|%d|%d|%d|%d", &id, &dst, &pos, &ms, &visible, &chain), 6) << move;
  EXPECT_EQ(id, hand[1]);
  EXPECT_EQ(dst, 3);
  EXPECT_EQ(ms, 800);
  EXPECT_EQ(visible, 1);
  c.Send(MOVE_END);
  EXPECT_EQ(c.Next(), "9002|1");
  EXPECT_EQ(c.Next().substr(0, 4), "501|");
  c.Send(MOVE_END);
  EXPECT_EQ(c.Next(), "9002|0");
  EXPECT_EQ(c.Next(), LegalCards({hand[0], hand[2], hand[3]}));
  EXPECT_EQ(c.Next(), "506|" + std::to_string(hand[0]));
}

TEST_F(Protocol, DialogAnswersAreTakenOnceFromTheRecipient) {
  TestClient c(server->port);
  Create(c);
  std::vector<std::string> deal = Start(c);
  c.AckMoves(deal);
  c.Until("506|");
  // A right click opens the box; an answer before it, out of range, or a second one is dropped.
  c.Send(ACTION, {"4", "1", "-1"});
  EXPECT_EQ(c.Next(), "9002|0");
  EXPECT_EQ(c.Next(), "5004|1|Titre|1|1|Texte|Ok");
  c.Until("506|");
  c.Send(DIALOG_RESULT, {"2"});
  c.Send(DIALOG_RESULT, {"0"});
  c.Send(DIALOG_RESULT, {"1"});
  EXPECT_EQ(c.Next(), "9002|0");
  EXPECT_EQ(c.Next(), "6000|1|10|10|reponse");
  c.Until("506|");
  c.Send(DIALOG_RESULT, {"1"});
  c.Send(MESSAGE, {"0", "after"});
  EXPECT_EQ(c.Next(), "502|0|Sud|after");
}

TEST_F(Protocol, DealsEndAndTheGameEnds) {
  TestClient c(server->port);
  Create(c);
  PlayToTheEnd(c);
}

// Tables play side by side: clients on threads of their own each play a whole game at once, and
// each receives the stream of its own game and nothing of the others'.
TEST_F(Protocol, GamesPlayedAtOnceEachPlayToTheirEnd) {
  constexpr int kGames = 8;
  // Connected one after the other, each served before the next connects.
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int k = 0; k < kGames; k++) {
    clients.emplace_back(new TestClient(server->port));
    clients.back()->Send(SCRIPT_REQUEST);
    clients.back()->Until(std::to_string(SCRIPT_REPLY_END));
  }
  std::vector<std::thread> players;
  for (int k = 0; k < kGames; k++)
    players.emplace_back([this, &clients, k] {
      Create(*clients[k]);
      PlayToTheEnd(*clients[k]);
    });
  for (std::thread& t : players) t.join();
}

TEST_F(Protocol, SecondClientLooksJoinsChatsAndLeaves) {
  TestClient a(server->port);
  const std::string id = Create(a);
  TestClient b(server->port);
  b.Send(LIST_REQUEST);
  EXPECT_EQ(b.Until("203"), (std::vector<std::string>{"201", "202|" + id + "|duel|2|1", "203"}));
  b.Send(JOIN_REQUEST_STATUS, {"nosuchgame"});
  EXPECT_EQ(b.Until("404"), (std::vector<std::string>{"401", "404"}));
  b.Send(JOIN_REQUEST_STATUS, {id});
  EXPECT_EQ(b.Until("404"),
            (std::vector<std::string>{"401", "402|Nous", "403|Sud|1", "402|Eux", "403|Nord|2", "404"}));
  // Refused: a human seat, a seat out of range, an unknown game.
  b.Send(JOIN_REQUEST, {id, "0", "b"});
  EXPECT_EQ(b.Next(), "406|0");
  b.Send(JOIN_REQUEST, {id, "2", "b"});
  EXPECT_EQ(b.Next(), "406|0");
  b.Send(JOIN_REQUEST, {"nosuchgame", "1", "b"});
  EXPECT_EQ(b.Next(), "406|0");
  // Nord is a computer seat: the joiner gets the table with its own camera, everybody hears of it.
  b.Send(JOIN_REQUEST, {id, "1", "b"});
  std::vector<std::string> table = b.Until("406|");
  ASSERT_EQ(table.size(), 4u + 1 + 1 + 8 + 2);
  EXPECT_EQ(table[4], "421|Nord|0|20|-30|0|0|0|180|2");
  EXPECT_EQ(table[5], "450|64|96");
  EXPECT_EQ(table[14], "9000|1");
  EXPECT_EQ(table[15], "406|1");
  EXPECT_EQ(a.Next(), "9000|1");

  b.Send(MESSAGE, {"0", "salut"});
  EXPECT_EQ(a.Next(), "502|0|Nord|salut");
  EXPECT_EQ(b.Next(), "502|0|Nord|salut");

  // Leaving: every human hears it, the leaver included, and the seat is a computer's again.
  b.Send(EXIT);
  EXPECT_EQ(a.Next(), "502|1|Nord a quitt\xe9 la partie !");
  EXPECT_EQ(b.Next(), "502|1|Nord a quitt\xe9 la partie !");
  EXPECT_TRUE(b.Closed());
  a.Send(JOIN_REQUEST_STATUS, {id});
  EXPECT_EQ(a.Until("404")[4], "403|Nord|2");

  // A broken connection reads as leaving; the last human gone, the game is deleted.
  TestClient watcher(server->port);
  a.Close();
  watcher.Send(LIST_REQUEST);
  std::vector<std::string> list = watcher.Until("203");
  for (int i = 0; i < 50 && list.size() != 2; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    watcher.Send(LIST_REQUEST);
    list = watcher.Until("203");
  }
  EXPECT_EQ(list, (std::vector<std::string>{"201", "203"}));
}

TEST_F(Protocol, ALeaversDebtOfAcknowledgementsIsDropped) {
  TestClient a(server->port);
  const std::string id = Create(a);
  TestClient b(server->port);
  b.Send(JOIN_REQUEST, {id, "1", "b"});
  b.Until("406|");
  a.Next();  // 9000
  std::vector<std::string> deal = Start(a);
  b.Until("306|");
  // Both humans owe one MOVE_END per MOVE_CARD. Sud pays, Nord never does: the game waits.
  EXPECT_EQ(a.AckMoves(deal), 8);
  a.Send(ACTION, {"2", "1", "0"});
  a.Send(MESSAGE, {"0", "waiting"});
  EXPECT_EQ(a.Next(), "502|0|Sud|waiting");
  b.Next();
  // Nord leaves owing eight: the debt goes with it and the game goes on for Sud.
  b.Send(EXIT);
  EXPECT_EQ(a.Next(), "502|1|Nord a quitt\xe9 la partie !");
  EXPECT_EQ(a.Next(), "9002|0");
  EXPECT_EQ(a.Next().substr(0, 4), "511|");
  EXPECT_EQ(a.Next().substr(0, 4), "506|");
}

// A game is listed before its creator hears of it: a second client told the id as soon as the
// create reply arrives joins it every time, however the server's threads are scheduled.
TEST_F(Protocol, AGameIsJoinableAsSoonAsItsCreatorHearsOfIt) {
  TestClient b(server->port);
  for (int round = 0; round < 40; round++) {
    TestClient a(server->port);
    a.Send(CREATE_REQUEST, {"duel", "moi"});
    const std::string reply = a.Next();
    ASSERT_EQ(reply.substr(0, 6), "301|1|");
    b.Send(JOIN_REQUEST, {reply.substr(6), "1", "b"});
    EXPECT_EQ(b.Until("406|").back(), "406|1") << "round " << round;
    a.Until("422|0|7|");
  }
}

TEST_F(Protocol, DestroyEndsTheGameForAll) {
  TestClient a(server->port);
  const std::string id = Create(a);
  TestClient b(server->port);
  b.Send(JOIN_REQUEST, {id, "1", "b"});
  b.Until("406|");
  a.Next();
  b.Send(DESTROY);
  EXPECT_EQ(a.Next(), "502|1|Server end game !!!");
  EXPECT_EQ(a.Next(), "9003|0");
  EXPECT_EQ(b.Next(), "502|1|Server end game !!!");
  EXPECT_EQ(b.Next(), "9003|0");
  // The requester has left (its connection stays); Sud is still seated.
  b.Send(JOIN_REQUEST_STATUS, {id});
  EXPECT_EQ(b.Until("404"),
            (std::vector<std::string>{"401", "402|Nous", "403|Sud|1", "402|Eux", "403|Nord|2", "404"}));
}

namespace {

// The slices, in nanoseconds, of the process's threads that the kernel reports.
std::vector<long long> ThreadSlices() {
  std::vector<long long> slices;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return slices;
  while (const dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream sched(std::string("/proc/self/task/") + e->d_name + "/sched");
    std::string line;
    while (std::getline(sched, line))
      if (line.rfind("se.slice", 0) == 0) slices.push_back(std::atoll(line.c_str() + line.find(':') + 1));
  }
  closedir(tasks);
  return slices;
}

}  // namespace

// A connection's thread asks the short slice, so that on a busy machine a player's message does
// not wait for another program's slice to end; the other threads keep theirs.
TEST_F(Protocol, AConnectionsThreadRunsWithTheShortSlice) {
  const auto shortOnes = [] {
    int n = 0;
    for (long long s : ThreadSlices()) n += s == ConnectionThreadSliceUs * 1000LL;
    return n;
  };
  bool taken = false;  // asked on a thread of the test's own, gone before the count
  std::thread([&taken] { taken = SysAskThreadSlice(ConnectionThreadSliceUs); }).join();
  if (ThreadSlices().empty() || !taken) GTEST_SKIP() << "this kernel does not report or take the threads' slices";
  const int before = shortOnes();
  TestClient a(server->port), b(server->port);
  for (TestClient* c : {&a, &b}) {
    c->Send(SCRIPT_REQUEST);
    c->Until("103");  // the connection's thread is up and answering
  }
  EXPECT_EQ(shortOnes(), before + 2) << "one thread with the short slice per connection";
}
