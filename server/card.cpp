#include "server/card.h"

Card::Card(int id, const char* name, int visible, int group, int value)
    : name(name ? name : ""), visible(visible), id(id), group(group), value(value) {
  if (this->name.size() > CardNameMax) this->name.resize(CardNameMax);
}

int CompareCards(const Card* a, const Card* b) {
  if (a->GetGroup() != b->GetGroup()) return a->GetGroup() < b->GetGroup() ? -1 : 1;
  if (a->GetValue() != b->GetValue()) return a->GetValue() < b->GetValue() ? -1 : 1;
  return 0;
}
