// The test driver: a listening thread that hands each command line to the main thread and waits
// for its reply, and the per-frame hook that serves the commands and writes the snapshot.
#include "client/test_driver.h"

#include <SDL.h>
#include <cxxabi.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "client/client.h"
#include "client/local_server.h"
#include "client/net/event_manager.h"
#include "client/net/local_events.h"
#include "client/net/network.h"
#include "client/net/reply_wait.h"
#include "client/sound_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "client/table/screen_map.h"
#include "client/table/movable.h"
#include "client/table/trick_hold.h"
#include "common/protocol.h"
#include "common/user_folder.h"
#include "lib3d/engine.h"
#include "client/ui/button.h"
#include "client/ui/component.h"
#include "client/ui/console.h"
#include "client/ui/create_dialog.h"
#include "client/ui/dialog.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/label.h"
#include "client/ui/listbox.h"
#include "client/ui/score_dialog_box.h"
#include "client/ui/toolkit.h"
#include "common/message.h"

namespace {
constexpr size_t kSentKept = 32;

struct Driver {
  // Shared with the listening thread, under `lock`.
  std::mutex lock;
  std::condition_variable changed;
  std::string command, reply;
  bool commandReady = false, replyReady = false, stopping = false;
  int listener = -1, connection = -1;
  std::thread thread;
  std::string path;

  // Main thread only.
  bool tried = false, started = false;
  bool waiting = false;
  long frames = 0, waitUntil = 0;
  bool seenLogo = false, seenMain = false;
  uint32_t logoFirst = 0, mainFirst = 0;
  long keyUpAt = -1;  // ticks of the last key release pushed, -1 for none
  // The hold of a finished trick seen frame by frame: whether one is on, the frames it has stood
  // with no card moving, and those of the last hold that ended.
  bool holdOn = false;
  long restFrames = 0, lastRestFrames = 0;
  // The frames drawn while the music fades out over a table that runs with its cards and no
  // dialog over it, counted from the drawn frames seen at each frame's start.
  long drawnSeen = 0, fadeTableFrames = 0;

  // What the client sent, under `sentLock` (sends may come from any thread).
  std::mutex sentLock;
  std::deque<std::string> sent;
  std::map<int, long> sentByType;
  // Where the server has put each card of the game (INIT_CARD, then each MOVE_CARD): its
  // container index and its side up, read from the server's messages as they arrive, under
  // `sentLock` too. Emptied when the client asks for a new game.
  std::map<int, std::pair<int, int>> serverCards;
  // The cards the server's moves sent into each container, in their order, and the seat ringed
  // on the last frame of each trick's hold, since the client last asked for a game (under
  // `sentLock` too): a timed hold, or a whole trick, can pass between two snapshots of a slow build.
  std::map<int, std::vector<int>> arrivals;
  std::vector<int> holdRings;
};

Driver& State() {
  static Driver driver;
  return driver;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Flatten(const Message& message) {
  std::string line = std::to_string(message.GetType());
  for (int i = 0; i < message.GetCount(); ++i) {
    const char* text = message.GetString(i);
    line += "|";
    line += text ? text : "";
  }
  return line;
}

void WatchSend(const Message& message) {
  Driver& d = State();
  std::lock_guard<std::mutex> hold(d.sentLock);
  if (message.GetType() == CREATE_REQUEST) {
    d.serverCards.clear();
    d.arrivals.clear();
    d.holdRings.clear();
  }
  ++d.sentByType[message.GetType()];
  if (message.GetType() == MOVE_END) return;  // counted only: there is one for every move
  d.sent.push_back(Flatten(message));
  while (d.sent.size() > kSentKept) d.sent.pop_front();
}

void WatchReceive(const Message& message) {
  Driver& d = State();
  std::lock_guard<std::mutex> hold(d.sentLock);
  if (message.GetType() == INIT_CARD && message.GetCount() >= 7)
    d.serverCards[message.GetInt(1)] = {message.GetInt(0), message.GetInt(6)};
  if (message.GetType() == MOVE_CARD && message.GetCount() >= 6) {
    d.serverCards[message.GetInt(0)] = {message.GetInt(1), message.GetInt(4)};
    d.arrivals[message.GetInt(1)].push_back(message.GetInt(0));
  }
}

std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Hands the line to the main thread and waits for its reply (or the driver's end).
std::string Ask(Driver& d, const std::string& line) {
  std::unique_lock<std::mutex> hold(d.lock);
  d.command = line;
  d.commandReady = true;
  d.replyReady = false;
  d.changed.wait(hold, [&] { return d.replyReady || d.stopping; });
  d.commandReady = false;
  if (!d.replyReady) return "error the client is ending\n";
  d.replyReady = false;
  return d.reply;
}

// One connection at a time, one command a line.
void Listen(Driver* d) {
  for (;;) {
    const int connection = accept(d->listener, nullptr, nullptr);
    if (connection < 0) {
      if (errno == EINTR) continue;
      return;
    }
    {
      std::lock_guard<std::mutex> hold(d->lock);
      if (d->stopping) {
        close(connection);
        return;
      }
      d->connection = connection;
    }
    std::string buffer;
    char chunk[512];
    bool open = true;
    while (open) {
      const ssize_t n = read(connection, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      size_t end;
      while (open && (end = buffer.find('\n')) != std::string::npos) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        open = WriteAll(connection, Ask(*d, line) + ".\n");
      }
    }
    std::lock_guard<std::mutex> hold(d->lock);
    d->connection = -1;
    close(connection);
    if (d->stopping) return;
  }
}

void Start(Driver& d) {
  const char* path = std::getenv("CARDTABLE_TEST_DRIVER");
  if (!path || !*path) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) {
    std::fprintf(stderr, "test driver: socket path too long: %s\n", path);
    return;
  }
  std::strcpy(address.sun_path, path);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return;
  unlink(path);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 2) != 0) {
    std::fprintf(stderr, "test driver: cannot listen on %s: %s\n", path, std::strerror(errno));
    close(listener);
    return;
  }
  d.listener = listener;
  d.path = path;
  CNetwork::SetSendWatcher(WatchSend);
  CNetwork::SetReceiveWatcher(WatchReceive);
  d.thread = std::thread(Listen, &d);
  d.started = true;
}

// Card-local probes over the face: across the width and along the height, kept inside the
// rounded corners.
constexpr int kProbesAcross = 5, kProbesAlong = 9;
constexpr float kProbeSpanAcross = 0.8f, kProbeSpanAlong = 0.84f;

// A pixel where the table's picking finds the card: of the probes over its face where the
// hover's pick, with no card raised before, gives the card (a card under others shows only part
// of itself), the one nearest their middle. False when none does.
bool FindCardPick(CGame* game, const ScreenMap& map, CCard& card, Pixel* out) {
  const CMatrix pose = PoseMatrix(card.GetPosition(), card.GetOrientation());
  const float width = CCard::GetCardWidth(), height = CCard::GetCardHeight();
  std::vector<Pixel> hits;
  double sx = 0, sy = 0;
  for (int i = 0; i < kProbesAcross; ++i) {
    for (int j = 0; j < kProbesAlong; ++j) {
      const CVector3 local{width * kProbeSpanAcross * (float(i) / (kProbesAcross - 1) - 0.5f),
                           CCard::GetCardThickness() * 0.5f,
                           height * kProbeSpanAlong * (float(j) / (kProbesAlong - 1) - 0.5f)};
      CVector3 world;
      TransformPoint(&world, &local, &pose);
      Pixel p;
      if (!map.Project(world, &p)) continue;
      // The pointer coming there with no card raised: the hover's pick is the card, as the
      // click after it then meets.
      CCard::SetHovered(nullptr);
      if (game->PickCardAsDrawn(p.x, p.y) != card.GetId() || game->PickCard(p.x, p.y) != card.GetId()) continue;
      hits.push_back(p);
      sx += p.x, sy += p.y;
    }
  }
  if (hits.empty()) return false;
  const double mx = sx / hits.size(), my = sy / hits.size();
  double best = 1e300;
  for (const Pixel& p : hits) {
    const double dist = (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my);
    if (dist < best) best = dist, *out = p;
  }
  return true;
}

// Window pixels where the table's picking finds the cards asked for (every card when none is
// named), with the pixels round each card found, and each container whose marker the picking
// finds under its middle. Each probe is confirmed by the picking itself; the hovered card and
// container are put back as they were.
void FindPicks(CClient* client, const std::vector<int>& wanted, std::map<int, Pixel>* cards,
               std::map<int, std::pair<Pixel, Pixel>>* bounds, std::map<int, Pixel>* containers) {
  CGame* game = client->GetGame();
  CEngine* renderer = client->GetRender();
  if (!game || !renderer) return;
  CCard* hoveredCard = CCard::GetHovered();
  CContainer* hoveredContainer = CContainer::GetHovered();
  const ScreenMap map(renderer);
  for (CCard* card : CCard::GetList()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), card->GetId()) == wanted.end()) continue;
    Pixel p;
    PixelBounds around;
    if (!FindCardPick(game, map, *card, &p)) continue;
    (*cards)[card->GetId()] = p;
    if (map.CardBounds(*card, &around)) (*bounds)[card->GetId()] = {around.low, around.high};
  }
  for (int i = 0; i < game->GetContainerCount(); ++i) {
    CContainer* c = game->GetContainer(i);
    Pixel p;
    if (c && map.Project(c->GetPosition(), &p) && game->PickContainer(p.x, p.y) == i) (*containers)[i] = p;
  }
  CCard::SetHovered(hoveredCard);
  CContainer::SetHovered(hoveredContainer);
}

std::string PixelRect(const CComponent& c) {
  const float s = ScreenScale();
  char text[160];
  std::snprintf(text, sizeof text, "x=%ld y=%ld w=%ld h=%ld", std::lround(c.GetAbsX() * s),
                std::lround(c.GetAbsY() * s), std::lround(c.width * s), std::lround(c.height * s));
  return text;
}

void DescribeWidgets(std::ostringstream& out, const CDialog& dialog, const char* where) {
  for (const CComponent* c : dialog.Components()) {
    out << "widget in=" << where << " class=" << ClassName(typeid(*c)) << " id=" << c->GetId() << " "
        << PixelRect(*c);
    if (auto* b = dynamic_cast<const CButton*>(c)) {
      out << " active=" << b->active << " hover=" << int(b->hover) << " text=" << Quote(b->text);
    } else if (auto* o = dynamic_cast<const CButtonOption*>(c)) {
      const bool valid = o->current >= 0 && o->current < static_cast<int>(o->values.size());
      out << " hover=" << int(o->hover) << " values=" << o->values.size() << " code=" << o->CurrentCode()
          << " text=" << Quote(valid ? o->values[o->current].text : "");
    } else if (auto* bb = dynamic_cast<const CButtonBitmap*>(c)) {
      out << " active=" << bb->active << " hover=" << int(bb->hover);
    } else if (auto* l = dynamic_cast<const CLabel*>(c)) {
      out << " text=" << Quote(l->text);
    } else if (auto* lb = dynamic_cast<const CListbox*>(c)) {
      out << " rows=" << lb->visibleRows << " items=" << lb->items.size() << " selected=" << lb->selected
          << " top=" << lb->top << " text=" << Quote(lb->text) << "\n";
      auto* games = dynamic_cast<const CCreateListbox*>(lb);
      for (size_t i = 0; i < lb->items.size(); ++i) {
        out << "item in=" << where << " list=" << c->GetId() << " index=" << i << " text=" << Quote(lb->items[i]);
        if (games && i < games->Scripts().size()) out << " script=" << Quote(games->Scripts()[i]);
        out << "\n";
      }
      continue;
    }
    out << "\n";
  }
}

void DescribeDialog(std::ostringstream& out, const CDialog& dialog, const char* keyword) {
  const float s = ScreenScale();
  char rect[160];
  std::snprintf(rect, sizeof rect, "x=%ld y=%ld w=%ld h=%ld", std::lround(dialog.x * s), std::lround(dialog.y * s),
                std::lround(dialog.width * s), std::lround(dialog.height * s));
  out << keyword << " id=" << dialog.GetId() << " class=" << ClassName(typeid(dialog))
      << " style=" << dialog.style << " " << rect << " title=" << Quote(dialog.title);
}

std::string Snapshot(CClient* client, TestDriverPhase phase, bool withPicks, const std::vector<int>& pickCards) {
  Driver& d = State();
  std::ostringstream out;
  out << "state frame=" << d.frames << " drawn=" << client->DrawnFrames() << " phase=" << (phase == DRIVER_LOGO ? "logo" : "main")
      << " ticks=" << SDL_GetTicks() << " logo_first=" << (d.seenLogo ? long(d.logoFirst) : -1)
      << " main_first=" << (d.seenMain ? long(d.mainFirst) : -1) << " key_up_at=" << d.keyUpAt
      << " running=" << client->IsRunning() << " awaiting_reply=" << ReplyAwaited()
      << " server_start_waits=" << LocalServerStartWaits() << "\n";
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  out << "pointer x=" << mx << " y=" << my << "\n";
  out << "settings Width=" << client->Width << " Height=" << client->Height << " FullScreen=" << client->FullScreen
      << " Sound=" << client->Sound << " Music=" << client->Music;
  CGame* game = phase == DRIVER_MAIN ? client->GetGame() : nullptr;
  if (game)
    out << " SpeedCard=" << game->GetSpeedCard() << " ShowBestMove=" << game->GetShowBestMove()
        << " PlayableMarks=" << game->GetPlayableMarksAlways();
  out << " TrickClick=" << CTrickHold::GetUntilClick();
  out << "\n";
  SoundManager* sound = SoundManager::Get();
  out << "music current=" << sound->HasCurrentMusic() << " fading_out=" << sound->IsFadingOut()
      << " fade_table_frames=" << d.fadeTableFrames << "\n";
  out << "components count=" << ComponentCount << "\n";
  if (const CConsole* console = client->GetConsole()) {
    for (const std::string& line : console->Messages()) out << "console text=" << Quote(line) << "\n";
    if (!console->Status().empty()) out << "console_status text=" << Quote(console->Status()) << "\n";
  }

  if (CDialog* dialog = client->GetCurrentDialog()) {
    DescribeDialog(out, *dialog, "dialog");
    out << " depth=" << client->GetDialogDepth() << "\n";
    DescribeWidgets(out, *dialog, "dialog");
  } else {
    out << "dialog none depth=" << client->GetDialogDepth() << "\n";
  }
  if (CDialog* box = client->GetGameDialog()) {
    DescribeDialog(out, *box, "box");
    out << " serial=" << client->GetGameDialogSerial();
    if (auto* question = dynamic_cast<const GameDialogBox*>(box)) out << " answered=" << question->answered;
    if (auto* scores = dynamic_cast<const ScoreDialogBox*>(box)) out << " answered=" << scores->answered;
    out << "\n";
    DescribeWidgets(out, *box, "box");
  } else {
    out << "box none\n";
  }

  if (phase == DRIVER_MAIN && game) {
    out << "game running=" << game->IsRunning() << " id=" << Quote(game->GetGameId())
        << " containers=" << game->GetContainerCount() << "\n";
    out << "seat to_play=" << CEventManager::GetCurrentPlayer() << " players=" << CEventManager::GetNbPlayer() << "\n";
    out << "moves busy=" << CMoveManager::IsBusy() << " queue=" << CEventManager::GetQueueLength() << "\n";
    std::map<int, Pixel> cardPicks, containerPicks;
    std::map<int, std::pair<Pixel, Pixel>> cardBounds;
    if (withPicks) FindPicks(client, pickCards, &cardPicks, &cardBounds, &containerPicks);
    for (int i = 0; i < game->GetContainerCount(); ++i) {
      const CContainer* c = game->GetContainer(i);
      if (!c) continue;
      out << "container index=" << i << " type=" << c->GetType() << " player=" << c->GetPlayer()
          << " visible=" << c->IsVisible() << " cards=" << c->Cards().size();
      auto pick = containerPicks.find(i);
      if (pick != containerPicks.end()) out << " pick=" << pick->second.x << "," << pick->second.y;
      out << "\n";
      int position = 0;
      for (const CCard* card : c->Cards()) {
        out << "card id=" << card->GetId() << " container=" << i << " pos=" << position++
            << " group=" << card->GetGroup() << " value=" << card->GetValue() << " up=" << card->IsFaceUp()
            << " moving=" << card->IsMoving() << " selected=" << card->IsSelected()
            << " playable=" << card->IsPlayable() << " dimmed=" << card->IsMarkedUnplayable();
        auto cardPick = cardPicks.find(card->GetId());
        if (cardPick != cardPicks.end()) out << " pick=" << cardPick->second.x << "," << cardPick->second.y;
        auto bound = cardBounds.find(card->GetId());
        if (bound != cardBounds.end())
          out << " bounds=" << bound->second.first.x << "," << bound->second.first.y << ","
              << bound->second.second.x << "," << bound->second.second.y;
        out << "\n";
      }
    }
    // Each seat plate's name badge, the window's pixels round it.
    std::vector<CContainer*> containers;
    for (int i = 0; i < game->GetContainerCount(); ++i) containers.push_back(game->GetContainer(i));
    const ScreenMap map(client->GetRender());
    for (const CPlayer::PlateBadge& badge : CPlayer::PlateBadges(containers)) {
      PixelBounds around;
      if (map.Bounds(badge.corners, 4, &around))
        out << "plate seat=" << badge.seat << " x=" << around.low.x << " y=" << around.low.y
            << " w=" << around.high.x - around.low.x << " h=" << around.high.y - around.low.y << "\n";
    }
    out << "last_trick shown=" << game->IsLastTrickShown() << " holding=" << CTrickHold::Holding()
        << " waits_click=" << CTrickHold::WaitsForClick() << " holds_ended=" << CTrickHold::HoldsEnded()
        << " last_rest_ms=" << CTrickHold::LastRestMs() << " last_rest_frames=" << d.lastRestFrames
        << " cards=";
    const std::vector<int> lastTrick = game->LastTrickCards();
    for (size_t i = 0; i < lastTrick.size(); ++i) out << (i ? "," : "") << lastTrick[i];
    out << "\n";
    PixelBounds cue;
    if (game->ClickCueBounds(&cue))
      out << "click_cue shown=1 x=" << cue.low.x << " y=" << cue.low.y << " w=" << cue.high.x - cue.low.x
          << " h=" << cue.high.y - cue.low.y << "\n";
    else
      out << "click_cue shown=0\n";
    const CCard* best = CCard::GetBestMove();
    out << "best_move card=" << (best ? best->GetId() : -1) << "\n";
    // Each table text with its place and, once drawn, its window pixels across.
    for (const TableText& t : game->Texts()) {
      const FontSprite* sprite = game->Font().FindSprite(t.sprite);
      out << "text id=" << t.id << " x=" << t.x << " y=" << t.y << " w="
          << (sprite ? std::lround(sprite->width * game->Font().scale) : -1) << " text=" << Quote(t.text) << "\n";
    }
  }
  {
    std::lock_guard<std::mutex> hold(d.sentLock);
    out << "sent_counts";
    for (const auto& [type, count] : d.sentByType) out << " " << type << "=" << count;
    out << "\n";
    for (const std::string& line : d.sent) out << "sent " << Quote(line) << "\n";
    for (const auto& [card, place] : d.serverCards)
      out << "server_card id=" << card << " container=" << place.first << " up=" << place.second << "\n";
    for (const auto& [container, cards] : d.arrivals) {
      out << "server_arrivals container=" << container << " cards=";
      for (size_t i = 0; i < cards.size(); ++i) out << (i ? "," : "") << cards[i];
      out << "\n";
    }
    out << "hold_rings seats=";
    for (size_t i = 0; i < d.holdRings.size(); ++i) out << (i ? "," : "") << d.holdRings[i];
    out << "\n";
  }
  return out.str();
}

void PushKey(bool down, int sym, int character) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = static_cast<SDLKey>(sym);
  e.key.keysym.unicode = static_cast<Uint16>(character);
  SDL_PushEvent(&e);
}

void PushButton(bool down, int button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.type = e.type;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.button = static_cast<Uint8>(button);
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  SDL_PushEvent(&e);
}

// Serves one command; false when its reply comes on a later frame.
bool Execute(CClient* client, TestDriverPhase phase, const std::string& line, std::string* reply) {
  Driver& d = State();
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  *reply = "ok\n";
  if (verb == "ping") return true;
  if (verb == "warp") {
    int x = -1, y = -1;
    if (!(words >> x >> y) || x < 0 || y < 0 || x > 65535 || y > 65535) return *reply = "error warp X Y\n", true;
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    return true;
  }
  if (verb == "button") {
    std::string way;
    int button = 0, x = -1, y = -1;
    if (!(words >> way >> button >> x >> y) || (way != "down" && way != "up") || button < 1 || button > 255 ||
        x < 0 || y < 0 || x > 65535 || y > 65535)
      return *reply = "error button down|up B X Y\n", true;
    PushButton(way == "down", button, x, y);
    return true;
  }
  if (verb == "key") {
    std::string way;
    int sym = 0, character = 0;
    if (!(words >> way >> sym) || (way != "down" && way != "up") || sym < 0 || sym > 65535)
      return *reply = "error key down|up SYM [CHAR]\n", true;
    words >> character;
    PushKey(way == "down", sym, character);
    if (way == "up") d.keyUpAt = SDL_GetTicks();
    return true;
  }
  if (verb == "wait") {
    long n = 0;
    if (!(words >> n) || n < 0 || n > 100000) return *reply = "error wait N\n", true;
    d.waitUntil = d.frames + n;
    d.waiting = true;
    return false;
  }
  if (verb == "shot") {
    // The intro's loop serves no events: its last frame is taken at once, as the main loop's
    // SCREEN_CAPTURE takes the last frame drawn before it.
    if (phase == DRIVER_LOGO) {
      client->Screenshot((std::string(GamePath) + "captures/intro_").c_str());
      return true;
    }
    CEventManager::Post(new Message(SCREEN_CAPTURE, 0));
    return true;
  }
  if (verb == "quit") {
    client->Quit();
    return true;
  }
  if (verb == "snapshot") {
    std::string option;
    words >> option;
    if (!option.empty() && option != "picks") return *reply = "error snapshot [picks [CARD...]]\n", true;
    std::vector<int> pickCards;
    for (int id; words >> id;) pickCards.push_back(id);
    if (!words.eof()) return *reply = "error snapshot [picks [CARD...]]\n", true;
    *reply = Snapshot(client, phase, option == "picks", pickCards);
    return true;
  }
  *reply = "error unknown command " + Quote(verb) + "\n";
  return true;
}

// Counts the frames a hold stands with no card moving and keeps the seat ringed on its last
// frame: a snapshot comes too late to see a hold that began and ended between two of them.
void NoteHold(Driver& d) {
  if (CTrickHold::Holding()) {
    {
      std::lock_guard<std::mutex> hold(d.sentLock);
      if (!d.holdOn || d.holdRings.empty()) d.holdRings.push_back(-1);
      d.holdRings.back() = CEventManager::GetCurrentPlayer();
    }
    if (!d.holdOn) d.holdOn = true, d.restFrames = 0;
    const std::vector<CCard*> cards = CCard::GetList();
    if (std::none_of(cards.begin(), cards.end(), [](const CCard* c) { return c->IsMoving(); })) ++d.restFrames;
  } else if (d.holdOn) {
    d.holdOn = false;
    d.lastRestFrames = d.restFrames;
  }
}

// Counts the frame drawn since the last one's start when the music fades out behind a running
// table with its cards: a fade of a second may end before a loaded machine serves the snapshot
// after it began.
void NoteFade(Driver& d, CClient* client) {
  const long drawn = client->DrawnFrames();
  CGame* game = client->GetGame();
  if (drawn > d.drawnSeen && SoundManager::Get()->IsFadingOut() && game && game->IsRunning() &&
      !client->GetCurrentDialog() && !CCard::GetList().empty())
    ++d.fadeTableFrames;
  d.drawnSeen = drawn;
}
}  // namespace

void TestDriverFrame(CClient* client, TestDriverPhase phase) {
  Driver& d = State();
  if (!d.tried) {
    d.tried = true;
    Start(d);
  }
  if (!d.started) return;
  ++d.frames;
  if (phase == DRIVER_LOGO && !d.seenLogo) d.seenLogo = true, d.logoFirst = SDL_GetTicks();
  if (phase == DRIVER_MAIN && !d.seenMain) d.seenMain = true, d.mainFirst = SDL_GetTicks();
  if (phase == DRIVER_MAIN && client->GetGame()) NoteHold(d);
  if (phase == DRIVER_MAIN) NoteFade(d, client);

  std::string line;
  {
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.commandReady || d.replyReady) return;
    if (d.waiting) {
      if (d.frames < d.waitUntil) return;
      d.waiting = false;
      d.reply = "ok\n";
      d.replyReady = true;
      d.changed.notify_all();
      return;
    }
    line = d.command;
  }
  std::string reply;
  if (!Execute(client, phase, line, &reply)) return;
  std::lock_guard<std::mutex> hold(d.lock);
  d.reply = reply;
  d.replyReady = true;
  d.changed.notify_all();
}

bool TestDriverCommandWaiting() {
  Driver& d = State();
  if (!d.started) return false;
  std::lock_guard<std::mutex> hold(d.lock);
  return d.commandReady && !d.replyReady;
}

void TestDriverStop() {
  Driver& d = State();
  if (!d.started) return;
  CNetwork::SetSendWatcher(nullptr);
  CNetwork::SetReceiveWatcher(nullptr);
  {
    std::lock_guard<std::mutex> hold(d.lock);
    d.stopping = true;
    shutdown(d.listener, SHUT_RDWR);
    if (d.connection >= 0) shutdown(d.connection, SHUT_RDWR);
    d.changed.notify_all();
  }
  d.thread.join();
  close(d.listener);
  d.listener = -1;
  unlink(d.path.c_str());
  d.started = false;
}
