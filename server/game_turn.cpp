// The turn engine: feeds clicks and dialog answers into ruleAction, runs the action program for
// the seat to play, lets computer seats play through the AI program, offers hints, passes the
// turn, and starts a new deal or ends the game when the scripts say so.
#include <algorithm>
#include <optional>

#include "common/message.h"
#include "server/card_search.h"
#include "server/game.h"
#include "common/protocol.h"
#include "server/script/program.h"
#include "server/server_frame.h"
#include "server/trace.h"

namespace {

// Computer turns one message may chain; a script that keeps the turn among computers without
// moving cards stops here instead of running for ever.
constexpr int MaxComputerSteps = 10000;
// The computer turns one message sets off share the budget of this many runs, however little
// each turn spends of its own.
constexpr uint64_t ComputerChainRuns = 4;
// Steps a deal's history keeps; a deal that runs longer is not sampled.
constexpr size_t MaxDealSteps = 100000;
// The most card ids one LEGAL_CARDS carries, well within a client's frame; a longer list is sent
// empty, and the client marks nothing.
constexpr size_t MaxLegalCardsSent = 256;
// A computer's decision this short is over before a player could see whose turn it is: the
// players are not sent what waits for them ahead of it.
constexpr std::chrono::microseconds QuickDecision{1000};

}  // namespace

void Game::ShowCurrentPlayer() {
  if (GetHumanCount() == 0) return;  // nobody to tell
  Message m;
  m.SetType(CURRENT_PLAYER);
  m.AddInt(ruleAction->player);
  SendToHumans(m);
}

void Game::ShowLegalCards(int seat, bool evenNone) {
  std::vector<int> legal = LegalCards(*this, seat);
  if (legal.empty() && !evenNone) return;
  if (legal.size() > MaxLegalCardsSent) legal.clear();
  Message m;
  m.SetType(LEGAL_CARDS);
  m.AddInt(static_cast<int>(legal.size()));
  for (int id : legal) m.AddInt(id);
  SendToPlayer(seat, m);
}

void Game::StartDeal() {
  // The last deal's breakdown is no part of the new deal, nor of the copy kept of its start.
  scoreLines.Clear();
  if (!playsOneDeal) {
    // The copy kept of the deal's start deals as the game does, also before the game's first draw.
    random.TakeSeedIfNone();
    if (!KeepsDealHistory()) dealStart.reset();
    else if (dealStart) dealStart->CopyAgain(*this);
    else dealStart = Copy();
    dealSteps.clear();
    dealShown.clear();
    dealsStarted++;
  }
  // A new deal: each seat knows the cards it sees, and no others.
  for (const auto& c : containers)
    for (int i = 0; i < c->GetSize(); i++) c->GetCard(i)->StartKnowledge(c->SeatsShown(*c->GetCard(i), GetNbPlayers()));
  MakeCurrent();
  started = 1;  // acknowledgements still owed for the last deal's moves stay owed
  RuleAction& R = *ruleAction;
  R.action = 8;
  R.accept = 0;
  R.count = 0;
  R.container = R.card = R.clic = -1;
  int* words = R.Words();
  for (int i = 6; i < 29; i++) words[i] = 0;
  *ruleAI = RuleAI();
  ShowCurrentPlayer();
  RunEntry(instanceAction.get(), false, ruleAction->Words());
  Play();
}

void Game::Play() {
  MakeCurrent();
  RunEntry(instanceAction.get(), true, ruleAction->Words());
  // The seat to play is always a seat: a script may leave it out of range.
  // Tested first: the seat is nearly always in range already, and the two divisions are slow.
  const int n = GetNbPlayers();
  int& player = ruleAction->player;
  if (n > 0 && (player < 0 || player >= n)) player = ((player % n) + n) % n;
}

int Game::PlayAI() {
  RuleAction& R = *ruleAction;
  RuleAI& A = *ruleAI;
  A.mode = R.action;
  A.result = -1;
  A.container = -1;
  A.player = R.player;
  A.firstPlayer = R.firstPlayer;
  A.startPlayer = R.startPlayer;
  A.mainPlayer = R.mainPlayer;
  A.atout = R.atout;
  A.contrat = R.contrat;
  A.mainHasPlay = R.mainHasPlay;
  A.bestPlayer = R.bestPlayer;
  A.bestCardGroup = R.bestCardGroup;
  A.bestCardValue = R.bestCardValue;
  A.playGroup = R.playGroup;
  A.playValue = R.playValue;
  A.count = R.count;
  A.variable1 = R.variable1;
  A.variable2 = R.variable2;
  A.variable3 = R.variable3;
  A.variable4 = R.variable4;
  A.variable5 = R.variable5;
  MakeCurrent();
  RunEntry(instanceAI.get(), true, ruleAI->Words());
  R.card = A.result;
  R.container = A.container;
  R.clic = A.clic;
  R.dialogAnswer = 0;
  TakeAIVariables();
  return 1;
}

void Game::TakeAIVariables() {
  RuleAction& R = *ruleAction;
  const RuleAI& A = *ruleAI;
  R.variable1 = A.variable1;
  R.variable2 = A.variable2;
  R.variable3 = A.variable3;
  R.variable4 = A.variable4;
  R.variable5 = A.variable5;
}

int Game::Go(const Message* message, int seat, int unused) {
  bool computerNext = false;
  const int result = GoStep(message, seat, &computerNext);
  const uint64_t spentBefore = SpentRunInstructions();
  const uint64_t chainBudget = ComputerChainRuns * static_cast<uint64_t>(RunInstructionBudget());
  for (int steps = 0; computerNext; steps++) {
    if (steps == MaxComputerSteps) {
      Trace(1, "game %s: %d computer turns in a row, stopped", GetId(), steps);
      break;
    }
    if (SpentRunInstructions() - spentBefore > chainBudget) {
      Trace(1, "game %s: computer turns spent their budget after %d turns, stopped", GetId(), steps);
      break;
    }
    computerNext = false;
    const uint64_t cutBefore = CutRunCount();
    GoStep(nullptr, -1, &computerNext);
    // A computer whose run was cut loops for ever: its next turns would only loop again.
    if (computerNext && CutRunCount() != cutBefore) {
      Trace(1, "game %s: a computer turn was cut short, the computers stop", GetId());
      break;
    }
  }
  return result;
}

int Game::GoStep(const Message* message, int seat, bool* computerNext) {
  RuleAction& R = *ruleAction;
  if (!started) return 0;
  if (GetMoveCards() != 0 && !(message && message->GetType() == DIALOG_RESULT)) return 0;
  MakeCurrent();
  const int n = GetNbPlayers();
  if (seat == -1) {
    R.currentPlayer = R.player;
  } else {
    if (seat < 0 || seat >= n) return 0;
    R.currentPlayer = seat;
  }
  ShowCurrentPlayer();
  R.container = R.card = R.clic = -1;

  if (message && R.player == R.currentPlayer && message->GetType() == ACTION && R.dialogOn == 0 &&
      R.action != 10) {
    R.clic = message->GetInt(0);
    const int containerIndex = message->GetInt(1), cardId = message->GetInt(2);
    // The clients name containers as they know them: a card of theirs may lie in a container
    // shown as the one named, and a container shown as another is no container of theirs.
    if (GetContainer(containerIndex) && ShownIndex(containerIndex) == containerIndex) {
      if (cardId == -1) R.container = containerIndex;
      for (int c = 0; c < GetNbContainers() && cardId != -1 && R.container == -1; c++) {
        const Container* held = GetContainer(c);
        if (ShownIndex(c) != containerIndex || !held->CardById(cardId)) continue;
        R.container = c;
        R.card = held->IndexOfId(cardId);
      }
    }
  }

  const Player* toPlay = GetPlayer(R.player);
  const bool computerMoves =
      R.player == R.currentPlayer && !message && toPlay && toPlay->GetKind() == PlayerComputer;
  if (computerMoves) {
    // The players learn whose turn it is before the computer thinks, not once all of it is done;
    // unless the seat's last decision was quick: its turn then goes with its move, one send and
    // one wake-up of each client instead of two. A search sends what waits before it starts.
    const size_t decider = static_cast<size_t>(R.player);
    if (decider >= quickDeciders.size() || !quickDeciders[decider]) ServerFlushOpenBatch();
    if (computerDecisionWatch) computerDecisionWatch(R.player, false);
    // Only a decision that a player waits for is timed: with nobody seated it counts as a slow one.
    const bool timed = !playsOneDeal && GetHumanCount() > 0;
    const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    PlayAI();
    if (!playsOneDeal) {
      if (decider >= quickDeciders.size()) quickDeciders.resize(decider + 1, false);
      quickDeciders[decider] = timed && std::chrono::steady_clock::now() - start < QuickDecision;
    }
    if (computerDecisionWatch) computerDecisionWatch(R.player, true);
  }

  int chosen = -1;
  if (R.player == R.currentPlayer) {
    chosen = R.card;
    // The step as the action program is given it, for the deal's history when one is kept (and
    // made only then: a step is a few dozen words to clear).
    std::optional<DealStep> step;
    if (!playsOneDeal && dealStart) step.emplace();
    const Container* from = step ? GetContainer(R.container) : nullptr;
    const Card* card = from ? from->GetCard(R.card) : nullptr;
    if (step) {
      step->seat = R.player;
      step->computer = computerMoves;
      step->type = R.type;
      step->container = R.container;
      step->cardId = card ? card->GetId() : -1;
      step->clic = R.clic;
      step->dialogAnswer = R.dialogAnswer;
      step->accept = R.accept;
      const int fifth[5] = {R.variable1, R.variable2, R.variable3, R.variable4, R.variable5};
      std::copy(fifth, fifth + 5, step->variables);
    }
    const int playing = R.player;
    Play();
    // The action program handed the turn to another seat itself (a trick's winner leads the next
    // one): the players learn it with the moves, while the trick still lies there, not once the
    // moves that gather it have been shown and acknowledged.
    if (R.player != playing && !R.accept && R.endGame == 0) ShowCurrentPlayer();
    if (step) {
      step->accepted = R.accept;
      step->cardLeft = card && from->IndexOfId(step->cardId) == -1;
      ToldOf(R, step->told);
      NoteStep(*step);
    }
  }

  // The cards the human to play may play, and in action mode 1 the hint: what the computer would
  // play, offered to him. In another mode the cards go only while a click may play one (no box
  // open, clicks not ignored) and only when the action program takes some.
  toPlay = GetPlayer(R.player);
  const bool humanAsked = R.player == R.currentPlayer && chosen == -1 && toPlay && toPlay->GetKind() == PlayerHuman;
  if (humanAsked && R.action != 1 && R.action != 10 && R.dialogOn == 0) ShowLegalCards(R.player, false);
  if (humanAsked && R.action == 1) {
    ShowLegalCards(R.player, true);
    const int mode = R.action;
    PlayAI();
    R.action = mode;
    const Container* own = GetContainer(toPlay->GetContainer());
    const Card* best = own && ruleAI->result != -1 ? own->GetCard(ruleAI->result) : nullptr;
    if (best) {
      Message m;
      m.SetType(BEST_MOVE);
      m.AddInt(best->GetId());
      SendToPlayer(R.player, m);
    }
  }

  const bool passed = PassTurn();

  if (R.endGame == 1) {
    if (!playsOneDeal) {
      // The deal's last move leaves before the next deal is set up: the players see it at once, and
      // their acknowledgements are on their way while the cards are dealt.
      ServerFlushOpenBatch();
      StartDeal();
    }
    return 1;
  }
  if (R.endGame != 0) {
    Message m;
    m.SetType(END_GAME);
    m.AddInt(0);
    SendToHumans(m);
    return 1;
  }
  const Player* next = GetPlayer(R.currentPlayer);
  if (passed && next && next->GetKind() == PlayerComputer) {
    R.type = 2;
    *computerNext = true;
  }
  return 1;
}

bool Game::PassTurn() {
  RuleAction& R = *ruleAction;
  const int n = GetNbPlayers();
  bool passed = false;
  if (R.player == R.currentPlayer) {
    if (R.accept && R.count < n) {
      R.count++;
      R.player++;
      if (R.player >= n) R.player -= n;
      R.currentPlayer = R.player;
      passed = true;
    }
    R.accept = 0;
  } else {
    R.currentPlayer = R.player;
    passed = true;
  }
  R.dialogAnswer = R.card = R.container = -1;
  return passed;
}

void Game::NoteStep(DealStep step) {
  if (playsOneDeal || !dealStart) return;
  // A human's refused click changes nothing of the deal, and only that human saw it; a click whose
  // card was played without accepting (the last card of a trick hands the turn to its winner) is
  // a move. A computer's step is kept even when refused: the scripts read a computer's bid through
  // its variables and may move on without accepting.
  if (!step.computer && !step.accepted && !step.cardLeft && (step.container != -1 || step.cardId != -1)) return;
  if (dealSteps.size() == MaxDealSteps) {
    dealStart.reset();
    dealSteps.clear();
    dealShown.clear();
    return;
  }
  dealSteps.push_back(step);
}

void Game::ResumeAfterMoveEnds(int seat) {
  RuleAction& R = *ruleAction;
  const Player* toPlay = GetPlayer(R.player);
  if (toPlay && toPlay->GetKind() == PlayerComputer) {
    R.type = 2;
    Go(nullptr, -1);
  } else {
    R.type = 1;
    Message m;
    m.SetType(MOVE_END);
    Go(&m, seat);
  }
}
