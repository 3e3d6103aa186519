// The card table of a client connected to the project's real server, which runs in the test
// process on a free loopback port: the test makes the new-game exchange itself, then plays the
// client's frames (the event queue, the move manager, the pulse) on a clock it drives, and
// checks that every card rests where its container places it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "client/net/network.h"
#include "client/table/placement.h"
#include "common/protocol.h"
#include "tests/client/client_fixture.h"
#include "tests/client_table/gl_table_fixture.h"
#include "tests/client_table/table_target.h"
#include "tests/server/server_harness.h"
#include "tests/server/shipped_server_folder.h"

class TableOnServer : public TableOnGl {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    SetUpIn(DataFolder().c_str());  // the client's data paths are relative to this folder
    target = std::make_unique<TableTarget>(*game);
    CEventManager::Init(target.get());
  }
  void TearDown() override {
    if (!renderer) return;
    CNetwork::Disconnect();
    TableOnGl::TearDown();
  }
  // The folder whose data/ tree the client reads.
  virtual std::string DataFolder() { return GAME_FOLDER; }

  // The new-game exchange of the new-game dialog, then the receive thread.
  void StartGame(const std::string& script) {
    ASSERT_TRUE(CNetwork::Connect(""));
    CNetwork::Send(Make(CREATE_REQUEST, {script, "Joueur"}));
    std::unique_ptr<Message> reply(ReceiveWithin(5000));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->GetType(), CREATE_REPLY);
    ASSERT_EQ(reply->GetInt(0), 1);
    CNetwork::Send(Make(START_REQUEST));
    CNetwork::Send(Make(START_PARAM, {"1000"}));
    CNetwork::StartThread();
    game->SetRunning(1);
  }

  // One frame of the main loop, 20 ms of the client's time: the queue, the moves, the pulse.
  void Frame() {
    Now() += 20;
    SeatPulseAngle() += 20 * 0.2f;
    ASSERT_EQ(CEventManager::Process(), 1);
    CMoveManager::Update();
  }

  // Frames until `done` holds once the moves have all ended and the queue is empty, or the
  // connection ends, or 20 s of real time have passed. The client's clock runs faster than the
  // real one, so between frames with nothing to do the server is given a moment.
  template <class Done>
  void PlayUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto settled = [] { return !CMoveManager::IsBusy() && CEventManager::GetQueueLength() == 0; };
    while (!(settled() && done()) && std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
      Frame();
      if (settled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Frames until the deal's first question reaches seat 0. Belote and coinche first ask the
  // game's length, before any card moves: it is answered with its first option, the usual one.
  void PlayUntilTheDealsFirstQuestion() {
    PlayUntil([&] { return target->boxSerial != 0; });
    if (target->boxSerial == 0 || target->moveCards != 0) return;
    CNetwork::Send(Make(DIALOG_RESULT, {"1"}));
    target->KillGameDialog();
    PlayUntil([&] { return target->boxSerial != 0; });
  }

  // Every card rests on the placement of its position in its container. A hand was fanned
  // with its count before the last insertion, so its cards are checked as a fan: at one card
  // height from the hand's point, each turned 1/8 radian further than the one before.
  void ExpectEveryCardAtItsPlacement() {
    int cards = 0;
    for (int c = 0; c < game->GetContainerCount(); ++c) {
      CContainer* container = game->GetContainer(c);
      if (container->GetType() == CONTAINER_PLAYER) continue;
      for (int i = 0; i < static_cast<int>(container->Cards().size()); ++i, ++cards) {
        CCard* card = container->Cards()[i];
        EXPECT_EQ(card->GetContainerIndex(), c);
        if (container->GetType() == CONTAINER_HAND) {
          ExpectInFan(*container, i);
          continue;
        }
        CVector3 p;
        CQuaternion q;
        container->PlacementOf(i, card->IsFaceUp(), p, q);
        const CVector3& at = card->GetPosition();
        EXPECT_NEAR(at.x, p.x, 0.05f) << "card " << card->GetId() << " in " << c << " at " << i;
        EXPECT_NEAR(at.y, p.y, 0.05f) << "card " << card->GetId();
        EXPECT_NEAR(at.z, p.z, 0.05f) << "card " << card->GetId();
        EXPECT_NEAR(std::fabs(CQuaternion::Dot(card->GetOrientation(), q)), 1.0f, 1e-3f) << card->GetId();
      }
    }
    EXPECT_EQ(cards, static_cast<int>(CCard::GetList().size()));
  }

  void ExpectInFan(CContainer& hand, int i) {
    CCard* card = hand.Cards()[i];
    const CVector3 offset = Difference(card->GetPosition(), hand.GetPosition());
    EXPECT_NEAR(std::sqrt(DotProduct(offset, offset)), CCard::GetCardHeight(), 0.05f) << card->GetId();
    if (i == 0) return;
    // The azimuth of the card's long axis, in the hand's own frame.
    const auto turn = [&](CCard* c) {
      const CVector3 z = LocalZ(c->GetOrientation());
      return std::atan2(DotProduct(z, LocalX(hand.GetOrientation())), DotProduct(z, LocalZ(hand.GetOrientation())));
    };
    float step = turn(card) - turn(hand.Cards()[i - 1]);
    if (step > 3.1415927f) step -= 2 * 3.1415927f;
    if (step < -3.1415927f) step += 2 * 3.1415927f;
    EXPECT_NEAR(step, 0.125f, 1e-3f) << card->GetId();
  }

  // The cards of each container of the client's table, in their order, each with its side up.
  std::vector<std::vector<std::pair<int, bool>>> ClientsTable() {
    std::vector<std::vector<std::pair<int, bool>>> table(game->GetContainerCount());
    for (int c = 0; c < game->GetContainerCount(); ++c)
      for (CCard* card : game->GetContainer(c)->Cards()) table[c].emplace_back(card->GetId(), card->IsFaceUp() != 0);
    return table;
  }

  // The same as the server has it, and the face file of each card: a second connection joins
  // that seat, which a computer holds, and receives the server's table (the seat then waits for
  // that connection).
  struct ServerTable {
    std::vector<std::vector<std::pair<int, bool>>> containers;
    std::map<int, std::string> faces;
  };
  static ServerTable ServersTable(int port, int seat) {
    const auto fields = [](const std::string& flat) {
      std::vector<std::string> out;
      std::stringstream in(flat);
      for (std::string f; std::getline(in, f, '|');) out.push_back(f);
      return out;
    };
    ServerTable server;
    TestClient joiner(port);
    joiner.Send(LIST_REQUEST);
    const std::vector<std::string> list = OfType(joiner.Until("203"), LIST_REPLY);
    if (list.size() != 1u) return ADD_FAILURE() << list.size() << " games listed", server;
    joiner.Send(JOIN_REQUEST, {fields(list[0])[1], std::to_string(seat), "Temoin"});
    const std::vector<std::string> table = joiner.Until("406|");
    server.containers.resize(OfType(table, INIT_CONTAINER).size());
    for (const std::string& m : OfType(table, INIT_CARD)) {
      const std::vector<std::string> f = fields(m);
      const int c = f.size() == 8u ? std::stoi(f[1]) : -1;
      if (c < 0 || c >= static_cast<int>(server.containers.size())) return ADD_FAILURE() << m, server;
      server.containers[c].emplace_back(std::stoi(f[2]), f[7] != "0");
      server.faces[std::stoi(f[2])] = f[5];
    }
    return server;
  }

  // The client's table is the server's, container for container; the client's containers past
  // the server's (none in the games) are empty.
  void ExpectTheServersTable(const ServerTable& server) {
    const std::vector<std::vector<std::pair<int, bool>>> client = ClientsTable();
    ASSERT_GE(client.size(), server.containers.size());
    const std::vector<std::pair<int, bool>> none;
    for (size_t c = 0; c < client.size(); ++c)
      EXPECT_EQ(client[c], c < server.containers.size() ? server.containers[c] : none) << "container " << c;
  }

  std::unique_ptr<TableTarget> target;
};
