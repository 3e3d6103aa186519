#include "tools/headless/table_mirror.h"

#include <algorithm>
#include <vector>

std::string TableMirror::InitContainer(const Frame&) {
  table_.containers.emplace_back();
  return "";
}

std::string TableMirror::InitCard(const Frame& f) {
  int container = f.Int(0), id = f.Int(1);
  if (container < 0 || container >= static_cast<int>(table_.containers.size()))
    return "INIT_CARD into container " + std::to_string(container) + ", which does not exist";
  if (id < 0 || id > 100000) return "INIT_CARD of card id " + std::to_string(id);
  if (table_.HasCard(id) && table_.cards[id].container >= 0) return "INIT_CARD of card " + std::to_string(id) + " twice";
  std::string face = f.params[4];
  const std::string png = ".png";
  if (face.size() <= png.size() || face.compare(face.size() - png.size(), png.size(), png) != 0)
    return "INIT_CARD face \"" + face + "\" is no .png file";
  if (!table_.HasCard(id)) table_.cards.resize(id + 1);
  TableCard& c = table_.cards[id];
  c.name = face.substr(0, face.size() - png.size());
  c.group = f.Int(2);
  c.value = f.Int(3);
  c.visible = f.Int(6);
  c.container = container;
  table_.containers[container].push_back(id);
  return "";
}

std::string TableMirror::MoveCard(const Frame& f) {
  int id = f.Int(0), to = f.Int(1), position = f.Int(2);
  if (!table_.HasCard(id) || table_.cards[id].container < 0) return "MOVE_CARD of unknown card " + std::to_string(id);
  if (to < 0 || to >= static_cast<int>(table_.containers.size()))
    return "MOVE_CARD to container " + std::to_string(to) + ", which does not exist";
  TableCard& c = table_.cards[id];
  std::vector<int>& src = table_.containers[c.container];
  std::vector<int>& dst = table_.containers[to];
  auto at = std::find(src.begin(), src.end(), id);
  if (at == src.end()) return "card " + c.name + " is not where the table has it";
  int from = static_cast<int>(at - src.begin());
  std::string wrong;
  int size = static_cast<int>(dst.size());
  if (position < 0 || position > size)
    wrong = "MOVE_CARD of " + c.name + " to position " + std::to_string(position) + " of a container of " +
            std::to_string(size);
  // The server's insertion: out-of-range positions go to the front; the old entry is removed
  // after the insertion, one place further when the insertion came before it.
  int insert = position < 0 || position > size ? 0 : position;
  dst.insert(dst.begin() + insert, id);
  if (&src == &dst && insert <= from) ++from;
  src.erase(src.begin() + from);
  c.container = to;
  c.visible = f.Int(4);
  return wrong;
}

std::string TableMirror::FlipSelection(const Frame& f) const {
  int container = f.Int(1), id = f.Int(2);
  if (!table_.HasCard(id) || table_.cards[id].container != container)
    return "FLIP_SELECTION of card " + std::to_string(id) + ", which is not in container " + std::to_string(container);
  return "";
}

std::string TableMirror::CheckConservation() const {
  std::vector<int> seen(table_.cards.size(), 0);
  for (size_t c = 0; c < table_.containers.size(); ++c)
    for (int id : table_.containers[c]) {
      if (!table_.HasCard(id)) return "unknown card " + std::to_string(id) + " in container " + std::to_string(c);
      if (++seen[id] > 1) return "card " + table_.cards[id].name + " lies twice on the table";
      if (table_.cards[id].container != static_cast<int>(c)) return "card " + table_.cards[id].name + " misplaced";
    }
  for (size_t id = 0; id < seen.size(); ++id)
    if (seen[id] == 0) return "card " + std::to_string(id) + " is lost";
  return "";
}

std::string TableMirror::Compare(const TableMirror& other) const {
  const Table& a = table_;
  const Table& b = other.table_;
  if (a.containers.size() != b.containers.size()) return "the tables have different numbers of containers";
  if (a.cards.size() != b.cards.size()) return "the tables have different numbers of cards";
  for (size_t c = 0; c < a.containers.size(); ++c)
    if (a.containers[c] != b.containers[c]) return "container " + std::to_string(c) + " differs";
  for (size_t id = 0; id < a.cards.size(); ++id) {
    const TableCard& x = a.cards[id];
    const TableCard& y = b.cards[id];
    if (x.name != y.name || x.group != y.group || x.value != y.value || x.visible != y.visible)
      return "card " + std::to_string(id) + " differs";
  }
  return "";
}
