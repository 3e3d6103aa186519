// One running card table: instances of the three programs of its rules script with their host records, the
// containers and cards, teams and seats, dialog boxes, score history and the turn engine's state.
// A game is used only under its table lock, by one thread at a time; its built-ins reach it
// through CurrentGame, the running thread's game.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/container.h"
#include "server/dialog.h"
#include "server/random.h"
#include "server/server_lock.h"
#include "server/rules.h"
#include "server/team.h"

class Message;
class ServerFrameBurst;
class ProgramInstance;
struct CompiledScript;
struct ClientRecord;
struct SDL_semaphore;

// One row of the score history, sized for the game's seats and teams when it was made.
struct ScoreRow {
  ScoreRow(int seats, int teams) : seatScores(seats), seatCounted(seats), teamScores(teams) {}
  std::vector<int> seatScores;   // each seat's score at the end of the turn
  std::vector<int> seatCounted;  // 1 when the seat's score of that turn counts
  std::vector<int> teamScores;   // each team's score of the turn
};

// One line of the breakdown of the deal being scored: its text and, for each team, whether the
// line gives it points and how many.
struct ScoreLine {
  std::string text;
  std::vector<int> given;
  std::vector<int> points;
};

// The breakdown of the deal being scored: its lines in the order they were first given. Emptied
// at every deal, it keeps its lines' room (texts and points) for the next deal's.
class ScoreBreakdown {
 public:
  const ScoreLine* begin() const { return lines.data(); }
  const ScoreLine* end() const { return lines.data() + used; }
  size_t Size() const { return used; }
  void Clear() { used = 0; }
  // The line of that text; null when there is none.
  ScoreLine* Find(std::string_view text);
  // A new last line of that text, giving nothing to any of `teams` teams.
  ScoreLine& Add(std::string_view text, int teams);
  // Becomes a copy of the other, in the room it has.
  void CopyFrom(const ScoreBreakdown& other);

 private:
  std::vector<ScoreLine> lines;  // the first `used` are the breakdown's
  size_t used = 0;
};

// A seat's place: its team and its index within that team.
struct SeatEntry {
  int team;
  int index;
};

// The words of the action program's record that every seat's computer program is handed with
// its turn (the contract, the trump or the card called, the taker, the trick's lead and best
// card...): what the table tells every seat.
constexpr int ToldWords = 11;
void ToldOf(const RuleAction& R, int (&told)[ToldWords]);

// One step of a deal as the action program judged it: the seat to play and what the program was
// given (the card by id), with its verdict and what the table told every seat after it. A
// refused move is no step of the deal.
struct DealStep {
  int seat = 0;
  bool computer = false;  // the computer program chose the move
  int type = 0;
  int container = -1;
  int cardId = -1;
  int clic = -1;
  int dialogAnswer = 0;
  int accept = 0;
  int variables[5] = {};
  int accepted = 0;
  bool cardLeft = false;  // the card left its container: a computer's refused card may be replaced
  int told[ToldWords] = {};
};

// What one step of the deal taught a seat: the cards kept out of the places of the unseen cards
// that lay where the move came from, and `whole` once every card was asked about. A card refused
// beside the seen cards of a place that takes the step with those cards alone is refused for what
// it is (a suit the seat had to follow, a trump it had to play), as it would be beside any more
// cards: such lessons are `lasting`, they hold however much more the seat sees of the deal. A step
// refused with the seen cards alone asks for cards the place held; it teaches no card's place and
// is asked again in the seat's next decision.
struct StepLessons {
  size_t step = 0;
  bool lasting = false;
  std::vector<std::pair<int, int>> excluded;  // (card, slot)
  bool whole = false;
};

// What the deal's history teaches a seat about where the cards it has not seen cannot lie, asked of
// the action program at each step that a drawn deal failed to replay: each unseen card is put
// alone beside the seen cards of the place the move came from (or, when the moved card itself was
// unseen, in its stead), and a card with which the program refuses the move is kept out of the
// places of the unseen cards that lay there. Learnt on drawn deals only, so from what the seat
// knows; it holds for one seat and one deal.
struct SampleLessons {
  std::vector<StepLessons> steps;  // the steps whose lessons are learnt, in the order asked
  int cards = 0;
  std::vector<char> excluded;  // cards x cards: [card * cards + slot], card never lies where slot lies
  // The answers the other seats' computers gave (their bids, takes and calls, each a move without
  // a card) teach the hands they hold, since every seat knows how the computer program answers:
  // a draw that replays the deal is kept at once when the program, given the drawn hands, gives
  // each of those answers again, else the draw that gives most of them again, and of those the
  // one whose other answers lie nearest the ones heard, among up to `answerDraws` further draws
  // that replay the deal. answerDraws is spent across the draws of a
  // search; once spent, or when zero, the first draw that replays the deal is kept.
  int answerDraws = 0;
  uint64_t judgedDraws = 0;    // the draws that replayed the deal and were judged by the answers
  uint64_t agreeingDraws = 0;  // those of them that gave every answer again
  uint64_t shownOtherwise = 0;  // the draws whose replay showed the seat a card it did not see there
  bool Excludes(int card, int slot) const;
  // Keeps the card out of the slot, a lesson of the step asked last.
  void Exclude(int card, int slot);
  bool Asked(size_t step) const;
  std::vector<size_t> AskedSteps() const;
  // Forgets the lessons of the steps asked in part or not lasting.
  void KeepLasting();
  // A search's own counts start again; the lessons stay.
  void StartSearch(int draws) {
    answerDraws = draws;
    judgedDraws = agreeingDraws = shownOtherwise = 0;
  }
};

// What a seat's last search of the deal learnt, and what it started from: a search at the same
// point of the deal as the last, knowing the same, starts from what that one started from, so that
// a seed gives the same choice; one further on starts from what it learnt, less what no longer
// holds.
struct SeatLessons {
  uint64_t deal = 0;
  size_t steps = 0;
  std::vector<int> pool;  // the ids the seat had not seen
  SampleLessons startedFrom, learnt;
};

// A card that a move of a real game's deal showed to seats: the steps of the deal noted before
// the move, the card's id and the seats that saw it land.
struct CardShown {
  size_t step = 0;
  int card = -1;
  uint64_t seats = 0;
};

// What the replay of a deal drawn for a seat must show that seat, step by step: the cards it saw
// land in the deal as it went, in their order, each as its id, or -1 for a card the seat has lost
// sight of since (a pack shuffled out of its sight), which any card it has not seen may stand for,
// and after each step what the table told every seat (DealStep::told). A replay that shows the
// seat another card, or more or fewer cards in a step, or that tells it otherwise (a computer
// taker calling another king from the hand drawn for him), is another deal than the one the seat
// saw.
struct ShownToSeat {
  uint64_t seat = 0;  // the seat's bit
  std::vector<std::pair<size_t, int>> expected;  // (step, card)
  const std::vector<int>* unseen = nullptr;      // the ids the seat has not seen, sorted
  size_t next = 0;     // the next card of `expected` the replay is to show
  size_t step = 0;     // the step the replay is at
  bool differs = false;
  int from = -1;         // where the first card shown otherwise came from
  bool refused = false;  // a step the action program took ended the replay for what it showed
  // The replay showed the seat what it saw up to the end of the step.
  bool AsSeenThrough(size_t at) const { return !differs && (next == expected.size() || expected[next].first > at); }
};

// The answers heard judged on a replay: the seat drawing (its own answers teach it nothing), the
// answers given otherwise by the program on the drawn hands and how many of them end the replay,
// and how far those answers lay from the ones heard (the sum of their differences: a bid one
// level off is nearer than one three levels off).
struct HeardAnswers {
  int listener = -1;
  int missLimit = 0;
  int missed = 0;
  int64_t distance = 0;
};

class Game {
 public:
  // Builds the game on the programs of "<folder>/games/<lang>/<scriptName>.pl", compiled when
  // no game has compiled that script as it now lies on disk.
  Game(const char* scriptName, const char* lang, const std::string& folder = ".");
  ~Game();
  Game& operator=(const Game&) = delete;

  // A copy to play on unseen, made between runs or by a built-in during one of the game's runs.
  // It shares the compiled programs and copies everything else: the data of the three program
  // instances, the containers and cards (ids kept), teams and seats, dialogs and the box waiting
  // for an answer, score history, the three records, the chain and move counters and the
  // generator. Every seat of the copy is a computer with no connection, so it sends nothing to any
  // client; it has its own locks, and nothing it does reaches this game.
  std::unique_ptr<Game> Copy() const;
  // The copy plays on by itself, one computer step after another, until the scripts end the deal
  // or the game (the next deal is not started), at most maxSteps steps, or until a run is cut
  // short. Its runs have budgets of their own and are not counted for a run under way; the
  // calling thread's current game is the same afterwards. True when the deal ended.
  bool PlayOutDeal(int maxSteps = 10000);
  // A copy of the game as the seat might find it: the cards it does not know are dealt again at
  // random, by `draw`, among the places that hold them, each place keeping its count, and the deal
  // is played again from its start on that table with the moves made so far. A draw in which the
  // action program refuses one of those moves, or that does not bring the cards to the places
  // drawn, is drawn again, `tries` times in all; null when none held, or when the game kept no
  // history of its deal. The copy stands where the game stands, with its programs' data as that
  // deal would have made it; the game, its clients and the thread's current game stay as they were.
  // With lessons, the draws place each card where they do not exclude it, and a step that a
  // draw fails teaches them that step's lessons before the next try. No try starts after the
  // deadline, when one is given. With lessons that hold answer draws, the other seats'
  // computers' answers judge the draws that replay the deal (SampleLessons::answerDraws). A draw
  // whose replay shows the seat, at any step, another card than the seat saw there (a handful, a
  // card turned face up, an announcement's cards) is refused as one the action program refuses.
  std::unique_ptr<Game> SampleForSeat(int seat, RandomGenerator& draw, int tries, SampleLessons* lessons = nullptr,
                                      const std::chrono::steady_clock::time_point* deadline = nullptr) const;
  // The lessons a seat's search starts from: those the seat's searches of this deal learnt, less
  // what no longer holds (none on a copy, in a new deal, when the seat knows less than it did, or
  // when the history went back), and KeepLessons, the ones it ends with. Only a real game keeps them.
  SampleLessons LessonsOfSeat(int seat) const;
  void KeepLessons(int seat, const SampleLessons& startedFrom, const SampleLessons& learnt) const;
  // True for a copy (Copy, SampleForSeat).
  bool IsCopy() const { return playsOneDeal; }
  // A copy becomes a copy of the original again, as Copy makes one, in the room it already has
  // (its cards and program cells reused); a game that is no copy stays as it is.
  void CopyAgain(const Game& original) {
    if (playsOneDeal) TakeStateOf(original);
  }
  // A copy of the game, as Copy makes one, that the game keeps and makes again in the same room
  // at each call: for trials that need a copy for a moment. Valid until the next call, used under
  // the game's lock as the game itself is.
  Game& TrialCopy() const;
  // On a copy: the seat to play makes that move, as a human's click (type 1) or as a computer's
  // move (type 2, the computer program's five variables handed over with it); the action program
  // judges it and an accepted move passes the turn. True when accepted, or when the card left the
  // container: a script that ends a trick with the move may hand the turn to the winner itself
  // and leave the move unaccepted. Runs and current game as for PlayOutDeal.
  bool PlayMove(int container, int position, int clic, int type);

  // 1 when all three programs compiled and linked; a game that is not ready runs nothing.
  int IsReady() const { return programsReady; }
  // Runs the init program's OPEN.
  void Init();
  // Seats a connection at a computer seat and sends it the table. 0 seated, 1 refused.
  int join(int seat, ClientRecord* client, const char* name);
  // The seat becomes a computer seat again. 1.
  int PlayerLeaves(int seat);

  // Writes the message to every human seat: teams in order, seats in order. 0.
  int SendToHumans(const Message& m);
  void SendToHumans(const ServerFrameBurst& frames);
  // Writes the message to that seat if it is human. 0.
  int SendToPlayer(int seat, const Message& m);

  // Table building (the init program's built-ins).
  int AddContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ, int visible);
  int AddTeam(const char* name);
  // Out-of-range team: the last team; no team at all: nothing is created. 0.
  int AddPlayer(int team, const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY,
                int targetZ, int angle, int container);
  // Out-of-range container: the last container; no container at all: nothing is created. 1.
  int AddCard(int container, const char* name, int visible, int group, int value);
  // The clients see the container as another that stands on its spot (a pile whose owner must
  // not show, laid on the pile it looks like): for them its cards lie in that one, a single stack,
  // in the order they arrived; a move between the two is no move, and the container's own place
  // is never sent. Refused (0) once a human is seated, for a container out of range, shown as
  // itself, as one shown as another, or that others are shown as; 1 done.
  int ShowContainerAs(int container, int shownAs);
  // The index by which the clients know the container.
  int ShownIndex(int container) const {
    return container >= 0 && container < static_cast<int>(shownAs.size()) ? shownAs[static_cast<size_t>(container)]
                                                                            : container;
  }
  // True when another container is shown as this one.
  bool IsShownWithOthers(int container) const;
  // The cards the clients see in the container: its own and those of the containers shown as it.
  int ShownSize(int container) const;

  // Lookups: null out of range.
  Container* GetContainer(int index) const {
    // One unsigned compare also turns a negative index away.
    return static_cast<size_t>(index) < containers.size() ? containers[static_cast<size_t>(index)].get() : nullptr;
  }
  int GetNbContainers() const { return static_cast<int>(containers.size()); }
  Team* GetTeam(int index) const;
  int GetNbTeams() const { return static_cast<int>(teams.size()); }
  Player* GetPlayer(int seat) const {
    if (seat < 0 || seat >= GetNbPlayers()) return nullptr;
    const SeatEntry& entry = seats[static_cast<size_t>(seat)];
    return teams[static_cast<size_t>(entry.team)]->PlayerAt(entry.index);
  }
  // The seat's team index, -1 for a seat out of range.
  int GetPlayerTeam(int seat) const {
    return seat >= 0 && seat < GetNbPlayers() ? seats[static_cast<size_t>(seat)].team : -1;
  }
  int GetNbPlayers() const { return static_cast<int>(seats.size()); }
  // The human seats (every card move and step asks).
  int GetHumanCount() const { return humanSeats; }
  const char* GetId() const { return id.c_str(); }
  const char* GetScriptName() const { return scriptName.c_str(); }
  // The language of the game's script ("fr", "en"), in which the built-ins write their texts.
  const std::string& GetLanguage() const { return language; }
  RuleInit* GetRuleInit() { return ruleInit.get(); }
  RuleAction* GetRuleAction() { return ruleAction.get(); }
  const RuleAction* GetRuleAction() const { return ruleAction.get(); }
  RuleAI* GetRuleAI() { return ruleAI.get(); }
  const RuleAI* GetRuleAI() const { return ruleAI.get(); }
  int IsStarted() const { return started; }
  // The most deals the computer programs' searches may draw (SearchSampleLimit), read from the
  // environment when the game is made; a copy keeps its game's.
  int GetSearchSampleLimit() const { return searchSampleLimit; }
  // A test's cap in place of the environment's, for the game and the copies made after.
  void SetSearchSampleLimit(int limit) { searchSampleLimit = limit; }
  // The deal's history (a copy of its start and the steps judged since), which SampleForSeat and
  // the seats' lessons need, is kept for a deal that starts while the search may draw deals (a
  // limit other than 0); a deal started with the search off has none, and its searches draw no
  // deal. KeepDealHistory keeps it from the next deal on whatever the limit, for whoever draws
  // deals of the game itself.
  void KeepDealHistory() { keepsDealHistory = true; }
  bool KeepsDealHistory() const { return !playsOneDeal && (keepsDealHistory || searchSampleLimit != 0); }

  void SetCardTextureSet(const char* name) { cardTextureSet = name ? name : ""; }
  const char* GetCardTextureSet() const { return cardTextureSet.c_str(); }

  // A card move showed the card to those seats: a real game keeps it in its deal's history, and a
  // drawn deal's replay checks it against what the seat drawing saw (ShownToSeat).
  // `from` is the container the card left.
  void NoteShown(int card, uint64_t seats, int from);

  // Chain numbers of MOVE_CARD: NextBreak keeps the counter within 1..65535 (0 only right after a
  // break lowered it to -1).
  int NextBreak() {
    breakCounter++;
    if (static_cast<unsigned>(breakCounter) > 65535u) breakCounter = 1;
    return 0;
  }
  int GetBreak() const { return breakCounter; }
  int SubtractBreak(int n);
  void SetBreak(int b) { breakCounter = b; }

  // Move acknowledgements are owed per human seat: a MOVE_CARD sent to every human makes each of
  // them owe one MOVE_END more (moveCards grows by GetHumanCount()); GetMoveCards is their sum.
  void AddMoveCards();
  int GetMoveCards() const;

  Dialog* CreateDialog(int id, const char* title);
  Dialog* FindDialog(int id) const;  // the first dialog with that id

  // The box waiting for an answer: the dialog built-ins open it for every human seat or for one
  // seat, with the number of options sent. TakeDialogAnswer accepts the first answer from a
  // recipient with 1 <= answer <= options, and closes the box; it refuses every other answer.
  void OpenDialogToHumans(int optionCount);
  void OpenDialogToSeat(int seat, int optionCount);
  bool TakeDialogAnswer(int seat, int answer);

  // Score history. Cells outside the row are ignored; UnsetTeamScore does nothing without a row.
  void SetScoreCell(int row, int seat, int value);
  void UnsetTeamScore(int team);
  // Appends a row sized for the game's seats and teams; turnCount + 1.
  ScoreRow& AddScoreRow();

  // Turn engine.
  void StartDeal();
  // One step of play for a message from a seat, or a computer's turn (no message, seat -1); the
  // computer seats that follow play in a bounded loop. 1 when the engine ran, 0 when ignored.
  int Go(const Message* message, int seat, int unused = 0);
  void Play();
  int PlayAI();
  void ShowCurrentPlayer();
  // LEGAL_CARDS to the seat: the cards of its own container the action program accepts now;
  // with `evenNone` false nothing is sent when it accepts none.
  void ShowLegalCards(int seat, bool evenNone);
  // Runs the engine as on the last MOVE_END once nobody owes one any more (after a MOVE_END, or
  // after a leaver's debt was dropped): the computer to play plays, or the human to play gets the
  // action program without a selection. 'seat' is the seat on whose behalf a human step runs.
  void ResumeAfterMoveEnds(int seat);

  // Score settings and history used by the built-ins.
  int maxScore = 0;
  int bonusScore = 0;
  int turnCount = 0;
  int cardWidth = 0;
  int cardHeight = 0;
  std::vector<ScoreRow> scoreRows;
  // The breakdown of the deal being scored, sent with the next score table.
  ScoreBreakdown scoreLines;
  // The game's own generator: the shuffles, cuts and getRand of its programs.
  RandomGenerator random;
  // When set, told each decision of the game's computer seats (a copy tells none), to measure
  // them: called with the seat before its computer program runs, and with done set after.
  std::function<void(int seat, bool done)> computerDecisionWatch;
  // When set, told each card search of the game's computer seats (a copy tells none), to study
  // where the search overrules their rules: the seat, the rules' card and the search's (-1 when
  // the rules' card stands), each its position in the seat's container.
  std::function<void(int seat, int rulesCard, int searchedCard)> cardSearchWatch;
  // Held by the thread that handles a message of the game or reads its table: whoever finds the
  // game in the server's list may take it.
  ServerMutex tableLock;

 private:
  Game(const Game& original);
  // This copy becomes a copy of the original as Copy makes one (no history, every seat a
  // computer), reusing what it holds.
  void TakeStateOf(const Game& original);
  void MakeCurrent();
  // The computer program's five variables go to the action program with its move.
  void TakeAIVariables();
  // The end of a step that the action program judged: an accepted move passes the turn. True
  // when the turn passed.
  bool PassTurn();
  // Keeps the step judged in the deal's history (a real game's, while the history has room).
  void NoteStep(DealStep step);
  // A copy made at a deal's start plays that deal again with its first `upTo` steps, each card id
  // read through faceOf, up to the first step judged otherwise than it was; the number of steps
  // replayed.
  // With `heard`, each answer of another seat's computer that its program gives otherwise on this
  // table is counted in heard->missed, and the replay stops once more than heard->missLimit are.
  // With `shown`, a step after which the seat has been shown other cards than it saw is judged
  // otherwise.
  size_t ReplayDeal(const std::vector<DealStep>& steps, const std::vector<int>& faceOf, size_t upTo,
                    HeardAnswers* heard = nullptr, ShownToSeat* shown = nullptr);
  // One step again; the computer program runs first as it did, unless `judgeOnly`.
  bool ReplayStep(const DealStep& step, const std::vector<int>& faceOf, bool judgeOnly = false,
                  HeardAnswers* heard = nullptr);
  // Asks the action program the lessons of step `at` of the deal for the unseen cards `pool`
  // (ids), on a copy of the deal's start dealt through faceOf; slotOf gives the id each card was
  // drawn for. No card is asked about after the deadline, when one is given. A probe is judged
  // as the action program takes the step and as it shows the seat what it saw (`shown`, the
  // seat's); when the draw's replay showed the seat another card than it saw, `shownFrom` is the
  // container it came from, whose cards are asked about in place of those the move came from.
  void LearnStep(size_t at, const std::vector<int>& pool, const std::vector<int>& faceOf,
                 const std::vector<int>& slotOf, const std::vector<const Card*>& cardOf, SampleLessons& lessons,
                 const std::chrono::steady_clock::time_point* deadline, ShownToSeat& shown, int shownFrom) const;
  int GoStep(const Message* message, int seat, bool* computerNext);
  // Runs the program's LOOP (or OPEN) with the record when the game is ready and the program has it.
  void RunEntry(ProgramInstance* instance, bool loop, int* record);
  void SendTable(ClientRecord* client, int seat);
  void CountHumanSeats();

  int programsReady = 0;
  std::shared_ptr<const CompiledScript> script;  // the programs, shared with the script's other games
  std::unique_ptr<ProgramInstance> instanceInit;  // this game's data of each program
  std::unique_ptr<ProgramInstance> instanceAction;
  std::unique_ptr<ProgramInstance> instanceAI;
  std::unique_ptr<RuleInit> ruleInit;
  std::unique_ptr<RuleAction> ruleAction;
  std::unique_ptr<RuleAI> ruleAI;
  int started = 0;
  int searchSampleLimit = -1;
  std::string cardTextureSet = "classic";
  std::vector<std::unique_ptr<Dialog>> dialogs;
  int breakCounter = 1;
  std::string id;
  std::string scriptName;
  std::string language;
  std::vector<std::unique_ptr<Container>> containers;
  std::vector<Card*> spareCards;  // a copy's cards between two places while it is made again (owned)
  std::vector<int> shownAs;  // ShowContainerAs's index per container; empty while none is set
  std::vector<std::unique_ptr<Team>> teams;
  // The teams' human seats, counted again whenever a seat changes hands (CountHumanSeats).
  int humanSeats = 0;
  std::vector<SeatEntry> seats;
  int nextCardId = 0;
  SDL_semaphore* semaphore = nullptr;
  bool dialogPending = false;
  int dialogOptions = 0;
  std::vector<int> dialogRecipients;
  bool playsOneDeal = false;  // a copy: the end of the deal ends its play
  // A real game's deal so far: a copy made as it started and the steps judged since. No history
  // (dealStart null) once the steps outgrow their room, nor for a deal started while none was
  // wanted (KeepsDealHistory).
  std::unique_ptr<Game> dealStart;
  bool keepsDealHistory = false;  // KeepDealHistory asked
  // The copy TrialCopy lends, kept between trials so that its room is reused.
  mutable std::unique_ptr<Game> trial;
  std::vector<DealStep> dealSteps;
  // The cards the deal's moves showed to seats so far, in their order (a real game's).
  std::vector<CardShown> dealShown;
  // A replay's check of the cards shown to the seat it was drawn for, while it runs.
  ShownToSeat* shownCheck = nullptr;
  uint64_t dealsStarted = 0;  // a real game's deals, counted as they start
  mutable std::vector<SeatLessons> seatLessons;
  // The ids of the cards the seat has not seen this deal, sorted.
  std::vector<int> UnseenBy(int seat) const;
  // A real game's seats whose computer's last decision was quick (a seat is none until it has
  // decided once): what waits for the players goes with such a seat's move, not before it.
  std::vector<bool> quickDeciders;

  friend class GameSemaphore;
};

// The game whose programs the calling thread runs; the built-ins reach their table, and the
// records ruleInit, ruleAction and ruleAI, through it. A plain pointer of each thread, set before
// any run (`__thread`, which takes no initialisation at run time, where `thread_local` would
// have every built-in ask first whether the variable needs one).
extern __thread Game* CurrentGame;

// INIT_PLAYER of a seat: its name, eye, target, angle and container. A seat gets it when it is
// joined, and every human seat again when the scripts start a new series of turns.
void BuildInitPlayer(Message* m, const Player& p);

// Holds a game's semaphore for a scope (the handlers of ACTION, MOVE_END and DIALOG_RESULT).
class GameSemaphore {
 public:
  explicit GameSemaphore(Game* g);
  ~GameSemaphore();
  GameSemaphore(const GameSemaphore&) = delete;
  GameSemaphore& operator=(const GameSemaphore&) = delete;

 private:
  Game* game;
};

// The game id: local "%y%j%H%M%S" and the milliseconds "%03u", 14 characters. Two ids made in
// the same millisecond differ: the later one takes the millisecond after the earlier's.
std::string MakeGameId();
