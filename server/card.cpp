#include "server/card.h"

Card::Card(int id, const char* name, int visible, int group, int value)
    : name(name ? name : ""), visible(visible), id(id), group(group), value(value) {
  if (this->name.size() > CardNameMax) this->name.resize(CardNameMax);
}
