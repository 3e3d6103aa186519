// Every card face the rules scripts name, and the folders the client reads them from.
// A face file is the card's name followed by ".png". Belote (32 cards) uses the set "classic",
// read from classic/francais/ when the language is "fr" and classic/anglais/ otherwise; tarot
// (78 cards) uses the set "tarot", read from tarot/default/francais/ or tarot/default/anglais/
// (default being the CardTarot setting's default). English courts read K, Q, J and C: the
// Knight keeps the C of the cavalier, as English tarot packs print it.
//   suits: s spades, h hearts, d diamonds, c clubs
//   belote ranks 7 8 9 10 j q k a: "7s", "10h", "jd", "ac"
//   tarot ranks 1 to 10, j (valet), c (cavalier), q (dame), k (roi): "1s", "cd", "kc";
//   trumps "t01" to "t21"; the Excuse "excuse"
#pragma once

#include <string>
#include <vector>

#include "tools/assets/raster/suit_shapes.h"

namespace assets {

enum class CardKind { kPips, kCourt, kTrump, kExcuse };

// Ranks of court cards.
constexpr int kJack = 11, kKnight = 12, kQueen = 13, kKing = 14;

struct CardSpec {
  std::string name;  // without ".png"
  CardKind kind = CardKind::kPips;
  Suit suit = Suit::kSpades;
  int rank = 0;  // pips: 1 to 10; court: kJack..kKing; trump: 1 to 21
  bool ace = false;  // belote's ace: one pip like a 1, indexed "A"
};

std::vector<CardSpec> BeloteCards();
std::vector<CardSpec> TarotCards();

// The letters of the indices, which differ between the French and the English belote faces.
enum class IndexLanguage { kFrench, kEnglish };
// The index text of a card: "7", "10", "R", "K", "21"; the Excuse has none.
std::string IndexText(const CardSpec& card, IndexLanguage language);

}  // namespace assets
