// A game made from a rules script that the test writes, with its human seats on real loopback TCP
// connections: the test reads what each human receives exactly as a client reads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/message.h"
#include "platform/sys/sockets.h"
#include "server/client_record.h"
#include "server/game.h"
#include "tests/server/server_harness.h"
#include "tests/sys/temp_folder.h"

// The bytes the frame text of a flat message took, its NUL included: "type|count|p1|...|pn".
inline int FrameSize(const std::string& flat) {
  const int count = static_cast<int>(std::count(flat.begin(), flat.end(), '|'));
  return static_cast<int>(flat.size() + 1 + std::to_string(count).size() + 1);
}

// Field k of a flat message: 0 is the type, 1 the first parameter.
inline std::string Field(const std::string& flat, int k) {
  size_t from = 0;
  for (int i = 0; i < k; i++) from = flat.find('|', from) + 1;
  return flat.substr(from, flat.find('|', from) - from);
}

// Script statements that call a built-in and report its result as SET_TEXT {0, "r : <result>"}
// (the calling function declares int r).
inline std::string Report(const std::string& call) { return "r=" + call + ";\r\nsetTextNum(0,\"r\",r);\r\n"; }

// The results reported by Report, in order.
inline std::vector<int> Results(const std::vector<std::string>& all) {
  std::vector<int> results;
  for (const std::string& s : OfType(all, 6001)) results.push_back(std::stoi(s.substr(s.rfind(' ') + 1)));
  return results;
}

// The init program of the test table: containers 0 to 3 (0 a deck of `cards` cards of groups 0..3
// and values 0..7, face down, named "c<id>"), teams "Nous" and "Eux", four seats alternating
// between them, each with its own container.
inline std::string StandardInit(int cards = 32) {
  return "AddContainer(3,-1,0,0,0,0,0,0,1);\r\n"
         "AddContainer(1,0,0,0,-10,0,0,0,1);\r\n"
         "AddContainer(1,1,10,0,0,0,90,0,1);\r\n"
         "AddContainer(1,2,0,0,10,0,180,0,1);\r\n"
         "AddContainer(1,3,-10,0,0,0,270,0,1);\r\n"
         "AddContainer(2,-1,0,0,0,0,0,0,1);\r\n"
         "AddTeam(\"Nous\");\r\n"
         "AddTeam(\"Eux\");\r\n"
         "AddPlayer(0,\"Sud\",0,20,-30,0,0,0,0,1);\r\n"
         "AddPlayer(1,\"Ouest\",-30,20,0,0,0,0,90,2);\r\n"
         "AddPlayer(0,\"Nord\",0,20,30,0,0,0,180,3);\r\n"
         "AddPlayer(1,\"Est\",30,20,0,0,0,0,270,4);\r\n"
         "for (k=0;k<" + std::to_string(cards) + ";k++)\r\n"
         "InitCard(0,\"c\",0,k/8,k%8);\r\n";
}

class ScriptTable {
 public:
  // Writes the script, builds the game, runs its init program and seats `humans` humans at seats
  // 0, 1, ... Each body is the text of one entry function; globals go before the functions. The
  // script lies in the folder of `language`, which the game then plays in.
  ScriptTable(const std::string& initOpen, const std::string& actionOpen, const std::string& actionLoop,
              int humans, const std::string& actionGlobals = "", const std::string& aiLoop = "",
              const std::string& language = "test") {
    WriteScript(initOpen, actionOpen, actionLoop, actionGlobals, aiLoop, language);
    Start(humans, language);
  }

  // A game of a whole script's text, its init program run and `humans` humans seated.
  ScriptTable(const std::string& script, int humans) {
    WriteScriptText(script, "test");
    Start(humans, "test");
  }

  // Seats one more human at that seat over a new connection; its index for Read.
  int AddHuman(int seat) {
    Seat s;
    s.client = ConnectLoopback(SocketLocalPort(listener));
    timeval wait{2, 0};  // a read that gets nothing fails the test instead of hanging it
    setsockopt(s.client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    s.record.reset(new ClientRecord);
    s.record->socket = accept(listener, nullptr, nullptr);
    EXPECT_NE(s.record->socket, INVALID_SOCKET);
    EXPECT_EQ(game->join(seat, s.record.get(), "test"), 0);
    s.seat = seat;
    seats.push_back(std::move(s));
    return static_cast<int>(seats.size()) - 1;
  }

  ~ScriptTable() {
    game.reset();
    for (Seat& s : seats) {
      closesocket(s.client);
      closesocket(s.record->socket);
    }
    closesocket(listener);
  }

  // Everything human h has received since the last read, in order. A marker message sent after
  // the others ends the read, so nothing waits on a timeout.
  std::vector<std::string> Read(int h) {
    Message marker;
    marker.SetType(kMarker);
    game->SendToPlayer(seats[h].seat, marker);
    std::vector<std::string> got;
    for (;;) {
      std::unique_ptr<Message> m(Message::Read(seats[h].client));
      if (!m) {
        ADD_FAILURE() << "connection of human " << h << " lost";
        break;
      }
      if (m->GetType() == kMarker) break;
      got.push_back(Flat(*m));
    }
    return got;
  }

  // Only the messages of one type.
  std::vector<std::string> Read(int h, int type) { return OfType(Read(h), type); }

  // The ids of a container's cards in order.
  std::vector<int> Ids(int container) const {
    std::vector<int> ids;
    const Container* c = game->GetContainer(container);
    for (int i = 0; c && i < c->GetSize(); i++) ids.push_back(c->GetCard(i)->GetId());
    return ids;
  }

  SOCKET ClientSocket(int h) const { return seats[h].client; }
  RuleAction& R() { return *game->GetRuleAction(); }

  std::unique_ptr<Game> game;

 private:
  static constexpr int kMarker = 12345;  // a number the protocol never sends

  struct Seat {
    SOCKET client = INVALID_SOCKET;
    std::unique_ptr<ClientRecord> record;
    int seat = 0;
  };

  void Start(int humans, const std::string& language) {
    game.reset(new Game("table", language.c_str(), folder.Path()));
    EXPECT_TRUE(game->IsReady()) << "the test script did not compile";
    game->KeepDealHistory();  // the tests draw deals themselves, with the scripts' searches off
    game->Init();
    listener = ListenLoopback(0, 8);
    for (int h = 0; h < humans; h++) Read(AddHuman(h));  // the table sent at joining is dropped
  }

  void WriteScriptText(const std::string& text, const std::string& language) {
    EXPECT_EQ(system(("mkdir -p '" + folder.Path() + "/games/" + language + "'").c_str()), 0);
    WriteFileText(folder / ("games/" + language + "/table.pl"), text);
  }

  void WriteScript(const std::string& initOpen, const std::string& actionOpen, const std::string& actionLoop,
                   const std::string& actionGlobals, const std::string& aiLoop, const std::string& language) {
    const std::string text = "programInit\r\n{\r\nvoid OPEN()\r\n{\r\nint k;\r\n" + initOpen +
                             "}\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n"
                             "programAction\r\n{\r\n" + actionGlobals + "void OPEN()\r\n{\r\n" + actionOpen +
                             "}\r\nvoid LOOP()\r\n{\r\n" + actionLoop + "}\r\n}\r\n"
                             "programAI\r\n{\r\nvoid LOOP()\r\n{\r\n" + aiLoop + "}\r\n}\r\n";
    WriteScriptText(text, language);
  }

  TempFolder folder;
  SOCKET listener = INVALID_SOCKET;
  std::vector<Seat> seats;
};
