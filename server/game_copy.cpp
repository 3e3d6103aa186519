// Copies of a game that play on unseen: the computer's search plays the rest of a deal on them
// while the real table waits, untouched.
#include <SDL.h>

#include "server/game.h"
#include "server/owned_copies.h"
#include "server/script/program.h"

Game::Game(const Game& original)
    : ruleInit(new RuleInit), ruleAction(new RuleAction), ruleAI(new RuleAI), playsOneDeal(true) {
  semaphore = SDL_CreateSemaphore(1);
  TakeStateOf(original);
}

namespace {

// The instance becomes a copy of the original's, in its own room when it has one of that program.
void TakeInstance(std::unique_ptr<ProgramInstance>& instance, const ProgramInstance* original) {
  if (!original) instance.reset();
  else if (instance && &instance->program() == &original->program()) instance->CopyFrom(*original);
  else instance.reset(new ProgramInstance(*original));
}

}  // namespace

void Game::TakeStateOf(const Game& original) {
  maxScore = original.maxScore;
  bonusScore = original.bonusScore;
  turnCount = original.turnCount;
  cardWidth = original.cardWidth;
  cardHeight = original.cardHeight;
  CopyListInPlace(scoreRows, original.scoreRows);
  scoreLines.CopyFrom(original.scoreLines);
  random = original.random;
  programsReady = original.programsReady;
  script = original.script;
  ruleInit->CopyFrom(*original.ruleInit);
  *ruleAction = *original.ruleAction;
  *ruleAI = *original.ruleAI;
  started = original.started;
  searchSampleLimit = original.searchSampleLimit;
  CopyText(cardTextureSet, original.cardTextureSet);
  breakCounter = original.breakCounter;
  CopyText(id, original.id);
  CopyText(scriptName, original.scriptName);
  CopyText(language, original.language);
  seats = original.seats;
  shownAs = original.shownAs;
  nextCardId = original.nextCardId;
  dialogPending = original.dialogPending;
  dialogOptions = original.dialogOptions;
  // The box's recipients were human seats: the copy has none.
  dialogRecipients.clear();
  TakeInstance(instanceInit, original.instanceInit.get());
  TakeInstance(instanceAction, original.instanceAction.get());
  TakeInstance(instanceAI, original.instanceAI.get());
  CopyOwnedList(dialogs, original.dialogs, [](Dialog& mine, const Dialog& d) { mine = d; });
  // The cards that moved from one place to another since the last copy move over too.
  for (size_t c = 0; c < containers.size() && c < original.containers.size(); ++c)
    containers[c]->GiveUpCardsPast(original.containers[c]->Cards().size(), &spareCards);
  CopyOwnedList(containers, original.containers,
                [this](Container& mine, const Container& c) { mine.CopyFrom(c, &spareCards); });
  for (Card* card : spareCards) delete card;
  spareCards.clear();
  CopyOwnedList(teams, original.teams, [](Team& mine, const Team& t) { mine.CopyFrom(t); });
  for (const auto& t : teams)
    for (int i = 0; i < t->GetCount(); i++)
      if (t->PlayerAt(i)->GetKind() == PlayerHuman) t->SeatBecomesAI(i);
  CountHumanSeats();
}

std::unique_ptr<Game> Game::Copy() const { return std::unique_ptr<Game>(new Game(*this)); }

Game& Game::TrialCopy() const {
  if (trial) trial->CopyAgain(*this);
  else trial = Copy();
  return *trial;
}

bool Game::PlayOutDeal(int maxSteps) {
  Game* const outer = CurrentGame;
  RuleAction& R = *ruleAction;
  {
    const SeparateRuns separate;
    for (int steps = 0; R.endGame == 0 && steps < maxSteps; steps++) {
      const uint64_t cutBefore = CutRunCount();
      bool computerNext = false;
      R.type = 2;
      if (!GoStep(nullptr, -1, &computerNext)) break;
      if (R.endGame == 0 && CutRunCount() != cutBefore) break;  // it would only be cut again
    }
  }
  CurrentGame = outer;
  return R.endGame != 0;
}

bool Game::PlayMove(int container, int position, int clic, int type) {
  if (!playsOneDeal) return false;
  Game* const outer = CurrentGame;
  RuleAction& R = *ruleAction;
  bool accepted = false;
  const Container* from = GetContainer(container);
  const Card* card = from ? from->GetCard(position) : nullptr;
  const int cardId = card ? card->GetId() : -1;
  {
    const SeparateRuns separate;
    MakeCurrent();
    R.currentPlayer = R.player;
    R.type = type;
    R.container = container;
    R.card = position;
    R.clic = clic;
    R.dialogAnswer = 0;
    if (type == 2) TakeAIVariables();
    Play();
    const Container* after = GetContainer(container);
    accepted = R.accept != 0 || (cardId != -1 && after && !after->CardById(cardId));
    PassTurn();
  }
  CurrentGame = outer;
  return accepted;
}
