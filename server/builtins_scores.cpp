// Scores and their history, dialog boxes, the belote announcement box, the score table, texts on
// the table, container placement and sounds of the rules scripts. What the players see goes out at
// once to every human (or to the seat to play); a box that opens waits for its answer in ruleAction.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/message.h"
#include "server/builtins.h"
#include "server/game.h"
#include "common/protocol.h"
#include "server/script/program.h"
#include "server/server_frame.h"

namespace {

// The longest frame text, NUL included, that both the server's writer and the client's reader
// take whole: score tables and dialog boxes are fitted to it.
constexpr int kFrameLimit = std::min(ServerFrameBufferSize, kClientFrameKeptSize);

// Script ints wrap like the rules language's own arithmetic.
int WrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

const char* TextArg(const ValueCell* cells, int k) { return cells[k].text ? cells[k].text : ""; }

Player* SeatArg(const ValueCell* cells, int k) { return CurrentGame->GetPlayer(cells[k].intValue); }
Team* TeamArg(const ValueCell* cells, int k) { return CurrentGame->GetTeam(cells[k].intValue); }

// The box with that id now waits for its answer.
void AwaitAnswer(int id) {
  RuleAction& r = *CurrentGame->GetRuleAction();
  r.dialogOn = id;
  r.dialogAnswer = -1;
  r.accept = 0;
}

// DIALOG_BOX {1, title, n, m, n texts, m options}.
void AddDialogBox(Message* box, const std::string& title, const std::vector<std::string>& texts,
                  const std::vector<std::string>& options) {
  box->ClearParams();
  box->SetType(DIALOG_BOX);
  box->AddInt(1);
  box->AddString(title.c_str());
  box->AddInt(static_cast<int>(texts.size()));
  box->AddInt(static_cast<int>(options.size()));
  for (const std::string& t : texts) box->AddString(t.c_str());
  for (const std::string& o : options) box->AddString(o.c_str());
}

// Keeps the leading texts that fit in room bytes of frame (each costs its separator and at least
// one byte); the first that does not fit is shortened into what is left. Returns the room left.
int KeepWhatFits(std::vector<std::string>* texts, int room) {
  for (size_t i = 0; i < texts->size(); i++) {
    const int cost = 1 + std::max(1, static_cast<int>((*texts)[i].size()));
    if (cost <= room) {
      room -= cost;
      continue;
    }
    if (room >= 2) (*texts)[i++].resize(room - 1);
    texts->resize(i);
    return 0;
  }
  return room;
}

int Digits(size_t n) { return static_cast<int>(std::to_string(n).size()); }

// A DIALOG_BOX that reaches the client whole: when the box is too long, the texts are cut (the
// last ones dropped, the last one kept shortened); options are cut the same way only when they
// alone do not fit. Returns the number of options sent.
int BuildDialogBox(Message* box, const std::string& title, std::vector<std::string> texts,
                   std::vector<std::string> options) {
  AddDialogBox(box, title, texts, options);
  if (ServerFrameTextSize(*box) > kFrameLimit) {
    // The room is what the box without texts and options leaves, less what its counts can take
    // beyond one digit each: one pass, whatever the number of texts.
    const int slack = Digits(box->GetCount()) + Digits(texts.size()) + Digits(options.size()) - 3;
    AddDialogBox(box, title, {}, {});
    const int room = kFrameLimit - ServerFrameTextSize(*box) - slack;
    KeepWhatFits(&texts, KeepWhatFits(&options, room));
    AddDialogBox(box, title, texts, options);
  }
  return static_cast<int>(options.size());
}

// The belote announcement box's texts in one language: its first line (%s the seat's name), its
// one option, and the name of each announcement by its type and card code.
struct AnnouncementTexts {
  const char* player;
  const char* option;
  const char* tierce[6];     // codes 1 to 6: to the nine up to the ace
  const char* cinquante[5];  // codes 1 to 5: to the ten up to the ace
  const char* cent[4];       // codes 1 to 4: to the jack up to the ace
  const char* carre[6];      // card values 3 to 8: nines up to aces
};

const AnnouncementTexts kFrenchAnnouncements = {
    "Joueur %s :",
    "Oui",
    {"Tierce au Neuf", "Tierce au Dix", "Tierce au Valet", "Tierce \xE0 la Dame", "Tierce au Roi",
     "Tierce \xE0 l'As"},
    {"Cinquante au Dix", "Cinquante au Valet", "Cinquante \xE0 la Dame", "Cinquante au Roi",
     "Cinquante \xE0 l'As"},
    {"Cent au Valet", "Cent \xE0 la Dame", "Cent au Roi", "Cent \xE0 l'As"},
    {"Carr\xE9 de Neuf", "Carr\xE9 de Dix", "Carr\xE9 de Valets", "Carr\xE9 de Dames", "Carr\xE9 de Rois",
     "Carr\xE9 d'As"},
};

const AnnouncementTexts kEnglishAnnouncements = {
    "Player %s:",
    "Yes",
    {"Tierce to the Nine", "Tierce to the Ten", "Tierce to the Jack", "Tierce to the Queen", "Tierce to the King",
     "Tierce to the Ace"},
    {"Cinquante to the Ten", "Cinquante to the Jack", "Cinquante to the Queen", "Cinquante to the King",
     "Cinquante to the Ace"},
    {"Cent to the Jack", "Cent to the Queen", "Cent to the King", "Cent to the Ace"},
    {"Four Nines", "Four Tens", "Four Jacks", "Four Queens", "Four Kings", "Four Aces"},
};

// The game's language is English or, for any other, French (the language of every script's
// defaults).
const AnnouncementTexts& AnnouncementTextsOf(const std::string& language) {
  return language == "en" ? kEnglishAnnouncements : kFrenchAnnouncements;
}

// The name of an announcement, empty for a type or code that names none.
std::string AnnouncementName(const AnnouncementTexts& texts, int type, int code) {
  struct Row {
    const char* const* names;
    int firstCode;
    int count;
  };
  const Row rows[] = {{texts.tierce, 1, 6}, {texts.cinquante, 1, 5}, {texts.cent, 1, 4}, {texts.carre, 3, 6}};
  if (type < 1 || type > 4) return std::string();
  const Row& row = rows[type - 1];
  const int k = code - row.firstCode;
  return k >= 0 && k < row.count ? row.names[k] : "";
}

// Not sent for a container shown as another: the clients place that one.
void SendContainerVector(int type, int container, int x, int y, int z) {
  if (CurrentGame->ShownIndex(container) != container) return;
  Message m;
  m.SetType(type);
  m.AddInt(container);
  m.AddInt(x);
  m.AddInt(y);
  m.AddInt(z);
  CurrentGame->SendToHumans(m);
}

// The deal's breakdown holds at most this many lines; later ones are dropped.
constexpr size_t kScoreLineLimit = 16;
// A line's text is cut to this many characters.
constexpr size_t kScoreLineTextLimit = 120;

// One SCORE_LINE per line of the deal's breakdown, to every human; the breakdown is then spent.
// With no human seated nobody is told, so no message is built.
void SendScoreLines(Game& game) {
  for (const ScoreLine& line : game.scoreLines) {
    if (game.GetHumanCount() == 0) break;
    Message m;
    m.SetType(SCORE_LINE);
    m.AddString(line.text.c_str());
    m.AddInt(static_cast<int>(line.points.size()));
    for (size_t t = 0; t < line.points.size(); t++) {
      m.AddInt(line.given[t]);
      m.AddInt(line.points[t]);
    }
    game.SendToHumans(m);
  }
  game.scoreLines.Clear();
}

// SCORE_BOX with the last `kept` turns of the history and the totals.
void BuildScoreBox(Message* box, int id, const char* title, const char* msg, int kept) {
  Game& game = *CurrentGame;
  const int turns = static_cast<int>(game.scoreRows.size());
  const int teams = game.GetNbTeams(), seats = game.GetNbPlayers();
  box->ClearParams();
  box->SetType(SCORE_BOX);
  box->AddInt(id);
  box->AddString(title);
  box->AddString(msg);
  box->AddInt(kept);
  box->AddInt(teams);
  box->AddInt(seats);
  for (int i = turns - kept; i < turns; i++) {
    const ScoreRow& row = game.scoreRows[i];
    for (int s = 0; s < seats; s++) {
      Player* player = game.GetPlayer(s);
      box->AddString(player ? player->GetName() : "");
      box->AddInt(game.GetPlayerTeam(s));
    }
    for (int t = 0; t < teams; t++) box->AddInt(t < static_cast<int>(row.teamScores.size()) ? row.teamScores[t] : 0);
  }
  for (int t = 0; t < teams; t++) box->AddInt(game.GetTeam(t)->GetTotal());
}

}  // namespace

int Builtin_initPlayerScore(ValueCell* cells) {
  if (Player* player = SeatArg(cells, 0)) player->SetScore(0);
  return 1;
}

int Builtin_addPlayerScore(ValueCell* cells) {
  if (Player* player = SeatArg(cells, 0)) player->SetScore(WrapAdd(player->GetScore(), cells[1].intValue));
  return 1;
}

int Builtin_getPlayerScore(ValueCell* cells) {
  Player* player = SeatArg(cells, 0);
  return player ? player->GetScore() : 0;
}

int Builtin_initTeamScore(ValueCell* cells) {
  if (Team* team = TeamArg(cells, 0)) team->ResetScore();
  return 1;
}

int Builtin_addTeamScore(ValueCell* cells) {
  if (Team* team = TeamArg(cells, 0)) {
    team->SetTotal(WrapAdd(team->GetTotal(), cells[1].intValue));
    team->SetTurnScore(WrapAdd(team->GetTurnScore(), cells[1].intValue));
  }
  return 1;
}

int Builtin_getTeamScore(ValueCell* cells) {
  Team* team = TeamArg(cells, 0);
  return team ? team->GetTotal() : 0;
}

int Builtin_initBonusScore(ValueCell*) {
  CurrentGame->bonusScore = 0;
  return 1;
}

int Builtin_addBonusScore(ValueCell* cells) {
  CurrentGame->bonusScore = WrapAdd(CurrentGame->bonusScore, cells[0].intValue);
  return 1;
}

int Builtin_setBonusScoreTeam(ValueCell* cells) {
  Game& game = *CurrentGame;
  if (Team* team = TeamArg(cells, 0)) {
    team->SetTotal(WrapAdd(team->GetTotal(), game.bonusScore));
    team->SetTurnScore(WrapAdd(team->GetTurnScore(), game.bonusScore));
    game.bonusScore = 0;
  }
  return 1;
}

int Builtin_unsetTeamScore(ValueCell* cells) {
  CurrentGame->UnsetTeamScore(cells[0].intValue);
  return 1;
}

// A line of the breakdown of the deal being scored, shown under the next score table: the line
// with that text gives the team those points more (a line is made the first time its text comes);
// with a team that is none of the game's, the line is its text alone.
int Builtin_addScoreLine(ValueCell* cells) {
  Game& game = *CurrentGame;
  const char* given = TextArg(cells, 0);
  const std::string_view text(given, strnlen(given, kScoreLineTextLimit));
  const int team = cells[1].intValue, teams = game.GetNbTeams();
  ScoreLine* line = game.scoreLines.Find(text);
  if (!line) {
    if (game.scoreLines.Size() == kScoreLineLimit) return 0;
    line = &game.scoreLines.Add(text, teams);
  }
  if (team < 0 || team >= teams || team >= static_cast<int>(line->points.size())) return 1;
  line->given[team] = 1;
  line->points[team] = WrapAdd(line->points[team], cells[2].intValue);
  return 1;
}

// A new series: the history is emptied and every human's camera goes back to its seat.
int Builtin_initTurn(ValueCell*) {
  Game& game = *CurrentGame;
  game.scoreRows.clear();
  game.turnCount = 0;
  for (int s = 0; s < game.GetNbPlayers(); s++) {
    Player* player = game.GetPlayer(s);
    if (!player || player->GetKind() != PlayerHuman) continue;
    Message init;
    BuildInitPlayer(&init, *player);
    game.SendToPlayer(s, init);
  }
  return 1;
}

// Closes the turn into a new row of the history: every seat's score, every team's turn score,
// which then starts again from 0.
int Builtin_nextTurn(ValueCell*) {
  Game& game = *CurrentGame;
  ScoreRow& row = game.AddScoreRow();
  for (int s = 0; s < game.GetNbPlayers(); s++)
    if (Player* player = game.GetPlayer(s)) game.SetScoreCell(game.turnCount - 1, s, player->GetScore());
  for (int t = 0; t < game.GetNbTeams(); t++) {
    Team* team = game.GetTeam(t);
    if (t < static_cast<int>(row.teamScores.size())) row.teamScores[t] = team->GetTurnScore();
    team->SetTurnScore(0);
  }
  return 1;
}

// The score table to every human: the most recent turns that fit in one frame, then the totals,
// which always go out complete.
int Builtin_ShowDialogScore(ValueCell* cells) {
  Game& game = *CurrentGame;
  const int id = cells[0].intValue;
  const char* title = TextArg(cells, 1);
  const char* msg = TextArg(cells, 2);
  // The frame grows with every turn kept: keep the most that fit. A turn takes at least two bytes
  // per field, which bounds the search however long the history.
  const int fieldsPerTurn = 2 * game.GetNbPlayers() + game.GetNbTeams();
  int low = 0, high = static_cast<int>(game.scoreRows.size());
  if (fieldsPerTurn > 0) high = std::min(high, kFrameLimit / (2 * fieldsPerTurn));
  // With no human seated nobody sees the table: it is not built, and the run is charged the
  // fields of the longest table it could have been.
  if (game.GetHumanCount() == 0) {
    ChargeRunInstructions(6 + int64_t{high} * fieldsPerTurn + game.GetNbTeams());
  } else {
    Message box;
    while (low < high) {
      const int mid = low + (high - low + 1) / 2;
      BuildScoreBox(&box, id, title, msg, mid);
      ChargeRunInstructions(box.GetCount());
      if (ServerFrameTextSize(box) <= kFrameLimit)
        low = mid;
      else
        high = mid - 1;
    }
    BuildScoreBox(&box, id, title, msg, low);
    ChargeRunInstructions(box.GetCount());
    SendScoreLines(game);
    game.SendToHumans(box);
  }
  game.scoreLines.Clear();
  game.OpenDialogToHumans(1);
  AwaitAnswer(id);
  return 1;
}

int Builtin_messageBox(ValueCell* cells) {
  Game& game = *CurrentGame;
  Message box;
  const int options = BuildDialogBox(&box, TextArg(cells, 1), {TextArg(cells, 2)}, {TextArg(cells, 3)});
  game.SendToHumans(box);
  game.OpenDialogToHumans(options);
  AwaitAnswer(cells[0].intValue);
  return 1;
}

// A box of the script, with its visible options only, to the seat to play.
int Builtin_ShowDialogBox(ValueCell* cells) {
  Game& game = *CurrentGame;
  const int id = cells[0].intValue;
  Dialog* dialog = game.FindDialog(id);
  if (!dialog) return 0;
  const int seat = game.GetRuleAction()->player;
  const Player* player = game.GetPlayer(seat);
  if (!player || player->GetKind() != PlayerHuman) {
    // A computer seat answers through the scripts: nobody is sent a box, nobody can answer it.
    game.OpenDialogToSeat(seat, 0);
    AwaitAnswer(id);
    return 1;
  }
  std::vector<std::string> texts, options;
  for (int i = 0; i < dialog->GetTextCount(); i++) texts.push_back(dialog->GetText(i));
  for (int i = 0; i < dialog->GetOptionCount(); i++)
    if (dialog->GetOptionVisible(i)) options.push_back(dialog->GetOption(i));
  Message box;
  const int sent = BuildDialogBox(&box, dialog->GetTitle(), texts, options);
  game.SendToPlayer(seat, box);
  game.OpenDialogToSeat(seat, sent);
  AwaitAnswer(id);
  return 1;
}

int Builtin_SetDialogBoxItemVisible(ValueCell* cells) {
  if (Dialog* dialog = CurrentGame->FindDialog(cells[0].intValue)) dialog->SetOptionVisible(cells[1].intValue, cells[2].intValue);
  return 1;
}

// The belote announcement to every human: "Joueur <seat> :" and the announcement, with "Oui".
int Builtin_ShowDialogBeloteAnnonce(ValueCell* cells) {
  Game& game = *CurrentGame;
  // Its one short option always fits; with no human seated the box is not built.
  int options = 1;
  if (game.GetHumanCount() > 0) {
    const AnnouncementTexts& texts = AnnouncementTextsOf(game.GetLanguage());
    Player* player = SeatArg(cells, 2);
    char first[kFrameLimit];
    std::snprintf(first, sizeof first, texts.player, player ? player->GetName() : "");
    const std::string second = AnnouncementName(texts, cells[3].intValue, cells[4].intValue);
    Message box;
    options = BuildDialogBox(&box, TextArg(cells, 1), {first, second}, {texts.option});
    game.SendToHumans(box);
  }
  game.OpenDialogToHumans(options);
  AwaitAnswer(cells[0].intValue);
  return 1;
}

int Builtin_createText(ValueCell* cells) {
  if (CurrentGame->GetHumanCount() == 0) return 1;  // nobody to tell
  Message m;
  m.SetType(CREATE_TEXT);
  m.AddInt(cells[0].intValue);
  m.AddInt(cells[1].intValue);
  m.AddInt(cells[2].intValue);
  m.AddString(TextArg(cells, 3));
  CurrentGame->SendToHumans(m);
  return 1;
}

int Builtin_setText(ValueCell* cells) {
  if (CurrentGame->GetHumanCount() == 0) return 1;  // nobody to tell
  Message m;
  m.SetType(SET_TEXT);
  m.AddInt(cells[0].intValue);
  m.AddString(TextArg(cells, 1));
  CurrentGame->SendToHumans(m);
  return 1;
}

int Builtin_setTextNum(ValueCell* cells) {
  if (CurrentGame->GetHumanCount() == 0) return 1;  // nobody to tell
  Message m;
  m.SetType(SET_TEXT);
  m.AddInt(cells[0].intValue);
  // French typography sets a space before the colon, English none.
  const char* colon = CurrentGame->GetLanguage() == "en" ? ": " : " : ";
  m.AddString((std::string(TextArg(cells, 1)) + colon + std::to_string(cells[2].intValue)).c_str());
  CurrentGame->SendToHumans(m);
  return 1;
}

int Builtin_clearText(ValueCell*) {
  if (CurrentGame->GetHumanCount() == 0) return 1;  // nobody to tell
  Message m;
  m.SetType(CLEAR_TEXT);
  CurrentGame->SendToHumans(m);
  return 1;
}

// The position is kept, so that a client seated later places the container there too.
int Builtin_setContainerPosition(ValueCell* cells) {
  const int index = cells[0].intValue, x = cells[1].intValue, y = cells[2].intValue, z = cells[3].intValue;
  Container* container = CurrentGame->GetContainer(index);
  if (!container) return 1;
  container->SetPosition(x, y, z);
  SendContainerVector(CONTAINER_POSITION, index, x, y, z);
  return 1;
}

// Only the clients turn the container: a client seated later gets the rotation of its creation.
int Builtin_setContainerRotation(ValueCell* cells) {
  const int index = cells[0].intValue;
  if (!CurrentGame->GetContainer(index)) return 1;
  SendContainerVector(CONTAINER_ROTATION, index, cells[1].intValue, cells[2].intValue, cells[3].intValue);
  return 1;
}

int Builtin_playSound(ValueCell* cells) {
  Message m;
  m.SetType(PLAY_SOUND);
  m.AddString(TextArg(cells, 0));
  CurrentGame->SendToHumans(m);
  return 1;
}
