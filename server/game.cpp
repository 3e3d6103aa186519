#include "server/game.h"

#include <SDL.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "common/message.h"
#include "server/client_record.h"
#include "common/protocol.h"
#include "server/server_frame.h"
#include "server/trace.h"

__thread Game* CurrentGame = nullptr;

void Game::MakeCurrent() { CurrentGame = this; }

int Game::join(int seat, ClientRecord* client, const char* name) {
  Player* p = GetPlayer(seat);
  if (!p || p->GetKind() != PlayerComputer) return 1;
  teams[seats[seat].team]->SeatBecomesHuman(seats[seat].index, client);
  CountHumanSeats();
  SendTable(client, seat);
  return 0;
}

void Game::CountHumanSeats() {
  humanSeats = 0;
  for (const auto& t : teams) humanSeats += t->GetHumanCount();
}

void Game::SendTable(ClientRecord* client, int seat) {
  Message m;
  for (int ci = 0; ci < GetNbContainers(); ci++) {
    // A container shown as another takes that one's place and draws no marker of its own, so that
    // its message tells nothing of it.
    const int shown = ShownIndex(ci);
    const Container* c = containers[static_cast<size_t>(shown)].get();
    m.SetType(INIT_CONTAINER);
    m.ClearParams();
    const Vec3i pos = c->GetPosition(), rot = c->GetRotation();
    for (int v : {c->GetType(), c->GetPlayer(), pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, shown == ci ? c->GetVisible() : 0})
      m.AddInt(v);
    ServerWrite(client, m);
  }
  BuildInitPlayer(&m, *GetPlayer(seat));
  ServerWrite(client, m);
  m.SetType(CARD_SIZE);
  m.ClearParams();
  m.AddInt(cardWidth);
  m.AddInt(cardHeight);
  ServerWrite(client, m);
  const std::vector<std::string>& names = ruleInit->cardNames;
  std::vector<const Card*> cards;
  // The cards of containers shown as another go with that one's, in the order of their ids: the
  // order within each container would tell them apart.
  for (int ci = 0; ci < GetNbContainers(); ci++) {
    if (ShownIndex(ci) != ci) continue;
    const std::vector<Card*>& own = containers[static_cast<size_t>(ci)]->Cards();
    cards.assign(own.begin(), own.end());
    if (IsShownWithOthers(ci)) {
      for (int other = 0; other < GetNbContainers(); other++)
        if (other != ci && ShownIndex(other) == ci)
          for (const Card* card : containers[static_cast<size_t>(other)]->Cards()) cards.push_back(card);
      std::sort(cards.begin(), cards.end(), [](const Card* a, const Card* b) { return a->GetId() < b->GetId(); });
    }
    for (const Card* card : cards) {
      const int cardId = card->GetId();
      const std::string face =
          (cardId >= 0 && cardId < static_cast<int>(names.size()) ? names[cardId] : std::string(card->GetName())) +
          ".png";
      m.SetType(INIT_CARD);
      m.ClearParams();
      m.AddInt(ci);
      m.AddInt(cardId);
      m.AddInt(card->GetGroup());
      m.AddInt(card->GetValue());
      m.AddString(face.c_str());
      m.AddString(cardTextureSet.c_str());
      m.AddInt(card->GetVisible());
      ServerWrite(client, m);
    }
  }
}

void BuildInitPlayer(Message* m, const Player& p) {
  m->SetType(INIT_PLAYER);
  m->ClearParams();
  m->AddString(p.GetName());
  const Vec3i eye = p.GetEye(), target = p.GetTarget();
  for (int v : {eye.x, eye.y, eye.z, target.x, target.y, target.z, p.GetAngle(), p.GetContainer()}) m->AddInt(v);
}

int Game::PlayerLeaves(int seat) {
  if (seat >= 0 && seat < GetNbPlayers()) teams[seats[seat].team]->SeatBecomesAI(seats[seat].index);
  CountHumanSeats();
  return 1;
}

namespace {
template <typename Frames>
void WriteToHumans(const std::vector<std::unique_ptr<Team>>& teams, const Frames& frames) {
  for (const auto& t : teams) {
    if (t->GetHumanCount() == 0) continue;
    for (int i = 0; i < t->GetCount(); i++) {
      const Player* p = t->PlayerAt(i);
      if (p->GetKind() == PlayerHuman) ServerWrite(p->GetClient(), frames);
    }
  }
}
}  // namespace

int Game::SendToHumans(const Message& m) {
  WriteToHumans(teams, m);
  return 0;
}

void Game::SendToHumans(const ServerFrameBurst& frames) {
  if (!frames.Empty()) WriteToHumans(teams, frames);
}

int Game::SendToPlayer(int seat, const Message& m) {
  const Player* p = GetPlayer(seat);
  if (p && p->GetKind() == PlayerHuman) ServerWrite(p->GetClient(), m);
  return 0;
}

int Game::AddContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ, int visible) {
  containers.emplace_back(new Container(type, player, x, y, z, angleX, angleY, angleZ, visible));
  return 0;
}

int Game::ShowContainerAs(int container, int shown) {
  if (GetHumanCount() > 0 || container == shown || !GetContainer(container) || !GetContainer(shown)) return 0;
  if (ShownIndex(shown) != shown || IsShownWithOthers(container)) return 0;
  if (shownAs.size() < containers.size()) {
    const size_t from = shownAs.size();
    shownAs.resize(containers.size());
    for (size_t c = from; c < shownAs.size(); c++) shownAs[c] = static_cast<int>(c);
  }
  shownAs[static_cast<size_t>(container)] = shown;
  return 1;
}

bool Game::IsShownWithOthers(int container) const {
  for (size_t c = 0; c < shownAs.size(); c++)
    if (shownAs[c] == container && static_cast<int>(c) != container) return true;
  return false;
}

int Game::ShownSize(int container) const {
  int n = 0;
  for (int c = 0; c < GetNbContainers(); c++)
    if (ShownIndex(c) == container) n += containers[static_cast<size_t>(c)]->GetSize();
  return n;
}

int Game::AddTeam(const char* name) {
  teams.emplace_back(new Team(name));
  return 0;
}

int Game::AddPlayer(int team, const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY,
                    int targetZ, int angle, int container) {
  if (teams.empty()) {
    Trace(1, "AddPlayer: no team");
    return 0;
  }
  if (team < 0 || team >= GetNbTeams()) team = GetNbTeams() - 1;
  Team* t = teams[team].get();
  t->AddPlayer(name, eyeX, eyeY, eyeZ, targetX, targetY, targetZ, angle, container);
  seats.push_back({team, t->GetCount() - 1});
  return 0;
}

int Game::AddCard(int container, const char* name, int visible, int group, int value) {
  if (containers.empty()) {
    Trace(1, "AddCard: no container");
    return 1;
  }
  if (container < 0 || container >= GetNbContainers()) container = GetNbContainers() - 1;
  Container* c = containers[container].get();
  c->AddCard(name, nextCardId, visible, group, value);
  ruleInit->AddCardName(c->GetCard(c->GetSize() - 1)->GetName());
  nextCardId++;
  return 1;
}

Team* Game::GetTeam(int index) const { return index >= 0 && index < GetNbTeams() ? teams[index].get() : nullptr; }

int Game::SubtractBreak(int n) {
  breakCounter -= n;
  return 0;
}

void Game::AddMoveCards() {
  for (const auto& t : teams)
    for (int i = 0; i < t->GetCount(); i++) {
      Player* p = t->PlayerAt(i);
      if (p->GetKind() == PlayerHuman) p->SetOwedMoveEnds(p->GetOwedMoveEnds() + 1);
    }
}

int Game::GetMoveCards() const {
  // Only a human seat owes acknowledgements: a seat that becomes a computer owes none.
  if (GetHumanCount() == 0) return 0;
  int n = 0;
  for (const auto& t : teams)
    for (int i = 0; i < t->GetCount(); i++) n += t->PlayerAt(i)->GetOwedMoveEnds();
  return n;
}

Dialog* Game::CreateDialog(int id, const char* title) {
  dialogs.emplace_back(new Dialog(id, title));
  return dialogs.back().get();
}

Dialog* Game::FindDialog(int id) const {
  for (const auto& d : dialogs)
    if (d->GetId() == id) return d.get();
  return nullptr;
}

void Game::OpenDialogToHumans(int optionCount) {
  dialogPending = true;
  dialogOptions = optionCount;
  dialogRecipients.clear();
  for (int s = 0; s < GetNbPlayers(); s++)
    if (GetPlayer(s)->GetKind() == PlayerHuman) dialogRecipients.push_back(s);
}

void Game::OpenDialogToSeat(int seat, int optionCount) {
  dialogPending = true;
  dialogOptions = optionCount;
  dialogRecipients.clear();
  const Player* p = GetPlayer(seat);
  if (p && p->GetKind() == PlayerHuman) dialogRecipients.push_back(seat);
}

bool Game::TakeDialogAnswer(int seat, int answer) {
  if (!dialogPending || answer < 1 || answer > dialogOptions) return false;
  bool recipient = false;
  for (int s : dialogRecipients) recipient |= s == seat;
  if (!recipient) return false;
  dialogPending = false;
  return true;
}

void Game::SetScoreCell(int row, int seat, int value) {
  if (row < 0 || row >= static_cast<int>(scoreRows.size())) return;
  ScoreRow& r = scoreRows[row];
  if (seat < 0 || seat >= static_cast<int>(r.seatScores.size())) return;
  r.seatScores[seat] = value;
  r.seatCounted[seat] = 1;
}

void Game::UnsetTeamScore(int team) {
  if (scoreRows.empty()) return;
  ScoreRow& r = scoreRows.back();
  for (int s = 0; s < GetNbPlayers() && s < static_cast<int>(r.seatCounted.size()); s++)
    if (seats[s].team == team) r.seatCounted[s] = 0;
}

ScoreRow& Game::AddScoreRow() {
  scoreRows.emplace_back(GetNbPlayers(), GetNbTeams());
  turnCount++;
  return scoreRows.back();
}

GameSemaphore::GameSemaphore(Game* g) : game(g) { SDL_SemWait(game->semaphore); }

GameSemaphore::~GameSemaphore() { SDL_SemPost(game->semaphore); }

std::string MakeGameId() {
  // The last stamp given, in milliseconds since the epoch: a game made in the same millisecond
  // as the one before takes the next millisecond, so that ids differ without waiting.
  static std::mutex guard;
  static int64_t lastStamp = 0;
  timeval now;
  gettimeofday(&now, nullptr);
  int64_t stamp = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
  {
    std::lock_guard<std::mutex> hold(guard);
    if (stamp <= lastStamp) stamp = lastStamp + 1;
    lastStamp = stamp;
  }
  const time_t seconds = static_cast<time_t>(stamp / 1000);
  tm local;
  localtime_r(&seconds, &local);
  char text[32];
  const size_t n = strftime(text, sizeof text, "%y%j%H%M%S", &local);
  snprintf(text + n, sizeof text - n, "%03u", static_cast<unsigned>(stamp % 1000));
  return text;
}

ScoreLine* ScoreBreakdown::Find(std::string_view text) {
  for (size_t i = 0; i < used; i++)
    if (lines[i].text == text) return &lines[i];
  return nullptr;
}

ScoreLine& ScoreBreakdown::Add(std::string_view text, int teams) {
  if (used == lines.size()) lines.emplace_back();
  ScoreLine& line = lines[used++];
  line.text.assign(text.data(), text.size());
  line.given.assign(static_cast<size_t>(std::max(teams, 0)), 0);
  line.points.assign(static_cast<size_t>(std::max(teams, 0)), 0);
  return line;
}

void ScoreBreakdown::CopyFrom(const ScoreBreakdown& other) {
  if (&other == this) return;
  Clear();
  for (const ScoreLine& line : other) {
    ScoreLine& mine = Add(line.text, 0);
    mine.given = line.given;
    mine.points = line.points;
  }
}
