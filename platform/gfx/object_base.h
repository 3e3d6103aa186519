// Reference counting shared by every object the layer hands out: external references (AddRef and
// Release by the program) and internal ones (a device binding a texture, a surface keeping its
// texture). An object dies when both reach zero; the live count lets tests see what is left.
#pragma once

#include <string>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

class RecordingLog;

class ObjectBase {
 public:
  ObjectBase(char kind);
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

  ULONG ExternalRefs() const { return external_; }
  void AddInternal() { ++internal_; }
  void ReleaseInternal();
  // "tex#3": the kind letter word and the creation number, as the recording log names objects.
  const std::string& Name() const { return name_; }

 protected:
  virtual ~ObjectBase();
  ULONG AddExternal() { return ++external_; }
  ULONG ReleaseExternal();
  // AddRef and Release as the interfaces expose them: logged with the count left; a Release
  // without a reference is refused.
  ULONG LoggedAddRef(RecordingLog* log);
  ULONG LoggedRelease(RecordingLog* log);
  // Called when the program's last reference goes (before a possible destruction).
  virtual void OnLastExternalRelease() {}
  // Objects handed out without a first reference (surfaces owned by a container) start at 0.
  void StartWithoutReference() { external_ = 0; }

 private:
  void DestroyIfUnused();
  ULONG external_ = 1;
  ULONG internal_ = 0;
  std::string name_;
};

// Object numbering restarts with each backend selection, so recorded names are reproducible.
void RestartObjectNumbering();

// Records why a call was refused (LastRefusal() reads it).
void SetRefusal(const std::string& why);

}  // namespace d3d8
