// What the card table sent out during a test: sounds, music, queued events and messages to the
// server, each in order; and the clock and pointer the table reads, driven by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/table/table_outlets.h"
#include "common/message.h"

struct OutletEvent {
  int type;
  int count;
  int p0;
  bool operator==(const OutletEvent& o) const { return type == o.type && count == o.count && p0 == o.p0; }
};

struct OutletsRecorder {
  OutletsRecorder() {
    Current() = this;
    TableOutlets& o = Outlets();
    o.playSound = [](int id) { Current()->sounds.push_back(id); };
    o.playMusic = [](int id) { Current()->music.push_back("play " + std::to_string(id)); };
    o.stopMusic = [] { Current()->music.push_back("stop"); };
    o.post = [](Message* m) { Current()->posted.push_back(Take(m)); };
    o.send = [](Message* m) { Current()->sent.push_back(Take(m)); };
    o.mouseState = [](int* x, int* y) {
      *x = Current()->pointerX;
      *y = Current()->pointerY;
    };
    o.ticks = [] { return Current()->now; };
  }
  ~OutletsRecorder() {
    ResetOutlets();
    Current() = nullptr;
  }

  static OutletsRecorder*& Current() {
    static OutletsRecorder* current = nullptr;
    return current;
  }
  static OutletEvent Take(Message* m) {
    OutletEvent e{m->GetType(), m->GetCount(), m->GetInt(0)};
    delete m;
    return e;
  }
  void Forget() {
    sounds.clear();
    music.clear();
    posted.clear();
    sent.clear();
  }

  std::vector<int> sounds;
  std::vector<std::string> music;
  std::vector<OutletEvent> posted;
  std::vector<OutletEvent> sent;
  int pointerX = 0, pointerY = 0;
  uint32_t now = 0;
};
