// One connection's thread: reads a message at a time and handles it, a message of the play of its
// game under that game's table lock, until the client leaves, asks the server to quit, or the
// server is quitting. Games have no lock in common: tables play side by side.
#include <SDL.h>
#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "common/message.h"
#include "server/client_record.h"
#include "server/game.h"
#include "common/protocol.h"
#include "server/server.h"
#include "server/server_frame.h"
#include "server/server_lock.h"
#include "server/trace.h"
#include "platform/sys/thread_slice.h"

struct Server::Connection {
  ClientRecord record;
  int seat = -1;
  bool ending = false;
  sockaddr_in peer{};

  void Reply(const Message& m) { ServerWrite(&record, m); }
  // A reply of that type with int parameters.
  void Reply(int type, std::initializer_list<int> values = {}) {
    Message m;
    m.SetType(type);
    for (int v : values) m.AddInt(v);
    Reply(m);
  }
};

namespace {

// Makes m a message of that type with those int parameters.
Message& Set(Message& m, int type, std::initializer_list<int> values = {}) {
  m.SetType(type);
  m.ClearParams();
  for (int v : values) m.AddInt(v);
  return m;
}

// Messages a connection's thread handles in one turn at its table's lock when they have arrived.
constexpr int MessagesPerTurn = 16;

// Messages of the play of the connection's game, handled under the game's table lock. The others
// take the locks they need themselves: the games list first, then a game's table lock.
bool IsPlayMessage(int type) {
  switch (type) {
    case SCRIPT_REQUEST:
    case AD_SCRIPT_REQUEST:
    case LIST_REQUEST:
    case CREATE_REQUEST:
    case JOIN_REQUEST_STATUS:
    case JOIN_REQUEST:
    case DESTROY:
    case QUIT:
    case EXIT:
      return false;
    default:
      return true;
  }
}

bool IsLoopback(const sockaddr_in& peer) { return (ntohl(peer.sin_addr.s_addr) >> 24) == 127; }

}  // namespace

int Server::ClientThread(ClientThreadRecord* thread) {
  Connection c;
  c.record.socket = thread->socket;
  c.peer = thread->peer;
  SDL_SemPost(handshake);  // the connection is taken: the accept loop may accept the next one
  if (!SysAskThreadSlice(ConnectionThreadSliceUs)) Trace(2, "the connection's thread keeps the kernel's slice");

  ServerFrameReader reader(c.record.socket);
  const Message* m = nullptr;  // the reader's, read and not handled yet
  for (;;) {
    if (!m) m = &reader.Read();
    Game* game = c.record.game;
    if (game && IsPlayMessage(m->GetType())) {
      game->tableLock.Lock();
      {
        ServerFrameBatch frames;  // what a message makes the server send leaves once it is handled
        // Frames of the same play that came with it in the same receive are handled in the same turn
        // at the lock, a few at most: a burst of acknowledgements takes the lock once, not once a
        // frame. What each message made leaves before the next is handled, and the thread looks for
        // nothing more in the socket before it sleeps in its next read: an action's move waits for no
        // other frame, and a client woken on this processor by the send runs at once.
        for (int handled = 1;; handled++) {
          Handle(c, *m);
          m = nullptr;
          frames.Flush();
          if (handled == MessagesPerTurn || QuitRequested() || !reader.FrameBuffered()) break;
          m = &reader.Read();
          if (!IsPlayMessage(m->GetType())) break;  // handled in the next turn, without the lock
        }
      }
      game->tableLock.Unlock();
    } else {
      Handle(c, *m);
      m = nullptr;
    }
    if (c.ending || QuitRequested()) {
      Leave(c);  // without a notice: an EXIT has left already, a quit leaves silently
      SDL_LockMutex(clientsMutex);
      closesocket(c.record.socket);
      thread->socket = INVALID_SOCKET;
      thread->finished = true;
      SDL_UnlockMutex(clientsMutex);
      return 0;
    }
  }
}

void Server::Leave(Connection& c) {
  QuitGame(c.record.game, c.seat);
  c.record.game = nullptr;
  c.seat = -1;
}

int Server::QuitGame(Game* game, int seat) {
  if (!game) return 1;
  // The games list, then the table: whoever finds the game in the list may take its table lock,
  // and nobody else can reach a game whose last human leaves here.
  SDL_LockMutex(gamesMutex);
  game->tableLock.Lock();
  const int owed = game->GetMoveCards();
  game->PlayerLeaves(seat);
  if (game->GetHumanCount() == 0) {
    for (size_t i = 0; i < games.size();)
      if (games[i] == game) games.erase(games.begin() + i);
      else i++;
    game->tableLock.Unlock();
    delete game;
  } else {
    // The leaver's acknowledgements are dropped; if they were the last ones owed, the game goes
    // on as on the last MOVE_END.
    if (owed > 0 && game->GetMoveCards() == 0) {
      ServerFrameBatch frames;
      GameSemaphore hold(game);
      game->ResumeAfterMoveEnds(game->GetRuleAction()->player);
    }
    game->tableLock.Unlock();
  }
  SDL_UnlockMutex(gamesMutex);
  return 0;
}

void Server::SendScriptList(Connection& c, int begin, int item, int end) {
  ServerFrameBatch frames;  // the list in one send
  c.Reply(begin);
  for (const std::string& name : scripts) {
    Message m;
    Set(m, item).AddString(name.c_str());
    c.Reply(m);
  }
  c.Reply(end);
}

void Server::HandleList(Connection& c) {
  ServerFrameBatch frames;  // the list in one send
  c.Reply(LIST_REPLY_BEGIN);
  SDL_LockMutex(gamesMutex);
  for (Game* g : games) {
    Message m;
    Set(m, LIST_REPLY).AddString(g->GetId());
    m.AddString(g->GetScriptName());
    g->tableLock.Lock();
    m.AddInt(g->GetNbPlayers());
    m.AddInt(g->GetHumanCount());
    g->tableLock.Unlock();
    c.Reply(m);
  }
  SDL_UnlockMutex(gamesMutex);
  c.Reply(LIST_REPLY_END);
}

void Server::HandleCreate(Connection& c, const Message& m) {
  Leave(c);
  const char* name = m.GetString(0);
  if (!name || !IsListed(name)) {
    c.Reply(CREATE_REPLY, {0});
    return;
  }
  // The game is built and seated before it joins the list: until then nobody else can reach it.
  Game* game = new Game(name, lang.c_str(), folder);
  if (game->IsReady()) game->Init();
  // Refused unless its programs are ready and seat 0 is there to take: nothing of it has run,
  // or it is deleted before the client hears of it.
  const Player* first = game->GetPlayer(0);
  if (!game->IsReady() || !first || first->GetKind() != PlayerComputer) {
    Trace(1, "game %s refused", name);
    delete game;
    c.Reply(CREATE_REPLY, {0});
    return;
  }
  // Its creator hears of it, takes seat 0 and gets its table while the list is held, and it is
  // listed before the list is let go: a client told of the game by its creator finds it to join
  // (waiting on the list meanwhile), however late this thread runs.
  // The reply and the table leave in one send once the game is listed.
  ServerFrameBatch frames;
  Message reply;
  Set(reply, CREATE_REPLY, {1}).AddString(game->GetId());
  SDL_LockMutex(gamesMutex);
  c.Reply(reply);
  game->join(0, &c.record, m.GetString(1));
  c.record.game = game;
  c.seat = 0;
  games.push_back(game);
  SDL_UnlockMutex(gamesMutex);
}

void Server::HandleJoinStatus(Connection& c, const Message& m) {
  ServerFrameBatch frames;  // the teams and seats in one send
  c.Reply(JOIN_REPLY_STATUS_BEGIN);
  const char* id = m.GetString(0);
  SDL_LockMutex(gamesMutex);
  for (Game* g : games) {
    if (!id || std::strcmp(g->GetId(), id) != 0) continue;
    g->tableLock.Lock();
    for (int t = 0; t < g->GetNbTeams(); t++) {
      const Team* team = g->GetTeam(t);
      Message tm;
      Set(tm, JOIN_REPLY_STATUS_TEAM).AddString(team->GetName());
      c.Reply(tm);
      for (int i = 0; i < team->GetCount(); i++) {
        const Player* p = team->PlayerAt(i);
        Message pm;
        Set(pm, JOIN_REPLY_STATUS_PLAYER).AddString(p->GetName());
        pm.AddInt(p->GetKind() == PlayerHuman ? 1 : 2);
        c.Reply(pm);
      }
    }
    g->tableLock.Unlock();
    break;
  }
  SDL_UnlockMutex(gamesMutex);
  c.Reply(JOIN_REPLY_STATUS_END);
}

void Server::HandleJoin(Connection& c, const Message& m) {
  Leave(c);
  // The table in one send to the joiner, the news of it in one to each other human. Those go
  // before the table lock is let go: only under it are the other humans' connections sure to be
  // there.
  ServerFrameBatch frames;
  const char* id = m.GetString(0);
  const int seat = m.GetInt(1);
  Game* joined = nullptr;
  SDL_LockMutex(gamesMutex);
  for (Game* g : games) {
    if (!id || std::strcmp(g->GetId(), id) != 0) continue;
    g->tableLock.Lock();
    if (seat >= 0 && seat < g->GetNbPlayers() && g->join(seat, &c.record, m.GetString(2)) == 0) {
      joined = g;
      c.record.game = joined;
      c.seat = seat;
      Message m9000;
      joined->SendToHumans(Set(m9000, PLAYER_JOINED, {seat}));
    }
    frames.Flush();
    g->tableLock.Unlock();
    break;
  }
  SDL_UnlockMutex(gamesMutex);
  c.Reply(JOIN_REPLY, {joined ? 1 : 0});
}

void Server::Handle(Connection& c, const Message& m) {
  Game* game = c.record.game;
  switch (m.GetType()) {
    case SCRIPT_REQUEST:
      SendScriptList(c, SCRIPT_REPLY_BEGIN, SCRIPT_REPLY, SCRIPT_REPLY_END);
      break;
    case AD_SCRIPT_REQUEST:
      SendScriptList(c, AD_SCRIPT_REPLY_BEGIN, AD_SCRIPT_REPLY, AD_SCRIPT_REPLY_END);
      break;
    case LIST_REQUEST:
      HandleList(c);
      break;
    case CREATE_REQUEST:
      HandleCreate(c, m);
      break;
    case START_REQUEST:
      // Deals once: a second request would restart the game in the middle of play.
    {
      if (!game || game->IsStarted()) break;
      game->StartDeal();
      Message reply;
      game->SendToHumans(Set(reply, START_REPLY, {game->GetNbPlayers()}));
      break;
    }
    case JOIN_REQUEST_STATUS:
      HandleJoinStatus(c, m);
      break;
    case JOIN_REQUEST:
      HandleJoin(c, m);
      break;
    case ACTION: {
      if (!game) break;
      GameSemaphore hold(game);
      game->GetRuleAction()->type = 1;
      game->Go(&m, c.seat);
      break;
    }
    case MESSAGE: {
      if (!game) break;
      const Player* p = game->GetPlayer(c.seat);
      Message chat;
      Set(chat, MESSAGE, {0}).AddString(p ? p->GetName() : "");
      chat.AddString(m.GetString(1));
      game->SendToHumans(chat);
      break;
    }
    case MOVE_END: {
      if (!game) break;
      GameSemaphore hold(game);
      // Only a connection that owes an acknowledgement pays one.
      Player* p = game->GetPlayer(c.seat);
      if (!p || p->GetOwedMoveEnds() == 0) break;
      p->SetOwedMoveEnds(p->GetOwedMoveEnds() - 1);
      if (game->GetMoveCards() == 0) game->ResumeAfterMoveEnds(c.seat);
      break;
    }
    case DESTROY: {
      if (!game) break;
      Message notice;
      Set(notice, MESSAGE, {1}).AddString("Server end game !!!");
      game->tableLock.Lock();
      game->SendToHumans(notice);
      game->SendToHumans(Set(notice, END_GAME, {0}));
      game->tableLock.Unlock();
      Leave(c);
      break;
    }
    case QUIT:
      // Only a client of this machine may stop the server.
      if (!IsLoopback(c.peer)) break;
      c.Reply(QUIT, {0});
      Leave(c);
      quit = 1;
      // The quitter's own wake-up connection may have been accepted before the flag rose.
      WakeAcceptLoop();
      c.ending = true;
      break;
    case EXIT:
      if (game) {
        game->tableLock.Lock();
        const Player* p = game->GetPlayer(c.seat);
        const std::string text = std::string(p ? p->GetName() : "") + " a quitt\xe9 la partie !";
        Message notice;
        Set(notice, MESSAGE, {1}).AddString(text.c_str());
        game->SendToHumans(notice);
        game->tableLock.Unlock();
        Leave(c);
      }
      c.ending = true;
      break;
    case DIALOG_RESULT: {
      if (!game) break;
      GameSemaphore hold(game);
      const int answer = m.GetInt(0);
      if (!game->TakeDialogAnswer(c.seat, answer)) break;
      RuleAction* R = game->GetRuleAction();
      R->type = 1;
      R->dialogAnswer = answer;
      R->accept = 1;
      game->Go(&m, c.seat);
      break;
    }
    case INFO:
    case CAMERA_INFO:
    case START_PARAM:
    case RECEIVE_ERROR:
      break;
    default:
      Trace(1, "unknown message %d", m.GetType());
      break;
  }
}
