// Reference counts, the live-object count, object names and the last refusal text.
#include "platform/gfx/object_base.h"

#include <map>

#include "platform/gfx/backend.h"

namespace d3d8 {
namespace {
// Keeps an object alive while its external or its internal count is above zero, and deletes it
// inside the release that empties both. Construction and destruction move the live count, and
// construction also draws a name from a counter per kind. Refused calls leave their reason in one
// shared string, where a new reason replaces the one before.
int g_live = 0;
std::map<char, int> g_numbers;
std::string g_refusal;

const char* KindWord(char kind) {
  switch (kind) {
    case 'f': return "d3d";
    case 'd': return "dev";
    case 't': return "tex";
    case 's': return "surf";
    case 'v': return "vb";
    case 'i': return "ib";
  }
  return "obj";
}
}  // namespace

ObjectBase::ObjectBase(char kind) {
  ++g_live;
  name_ = std::string(KindWord(kind)) + "#" + std::to_string(++g_numbers[kind]);
}

ObjectBase::~ObjectBase() { --g_live; }

void ObjectBase::ReleaseInternal() {
  if (internal_ > 0) --internal_;
  DestroyIfUnused();
}

ULONG ObjectBase::ReleaseExternal() {
  if (external_ == 0) return 0;
  // The count is kept in a local because the object may be deleted before the return.
  ULONG left = --external_;
  if (left == 0) {
    ++internal_;  // keep this object alive through its own clean-up
    OnLastExternalRelease();
    --internal_;
    DestroyIfUnused();
  }
  return left;
}

ULONG ObjectBase::LoggedAddRef(RecordingLog* log) {
  ULONG n = AddExternal();
  if (log) log->calls.push_back({name_ + ".AddRef() -> " + std::to_string(n), {}});
  return n;
}

ULONG ObjectBase::LoggedRelease(RecordingLog* log) {
  std::string name = name_;  // this object may be gone once its count drops
  if (external_ == 0) {
    if (log) log->calls.push_back({name + ".Release() -> D3DERR_INVALIDCALL", {}});
    SetRefusal(name + " released more often than referenced");
    return 0;
  }
  ULONG n = ReleaseExternal();
  if (log) log->calls.push_back({name + ".Release() -> " + std::to_string(n), {}});
  return n;
}

void ObjectBase::DestroyIfUnused() {
  if (external_ == 0 && internal_ == 0) delete this;
}

// Names restart at #1 for each kind, while the live count keeps running.
void RestartObjectNumbering() { g_numbers.clear(); }

void SetRefusal(const std::string& why) { g_refusal = why; }

int LiveObjectCount() { return g_live; }

// The pointer reads g_refusal's own storage, so it holds only until the next SetRefusal.
const char* LastRefusal() { return g_refusal.c_str(); }

}  // namespace d3d8
