// Input that the X server makes, as a person's keyboard and mouse would: key, pointer-motion and
// button events from the XTEST extension, and the window manager's close request, on the X display
// of the run (DISPLAY, set when the run's display started) and the client's top-level window there.
// Included after the test framework and road.h: Xlib's macros (None, Bool) would rename their names.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

#include "tests/client_e2e/client_run.h"

// The caption of the client's window.
constexpr const char* kClientCaption = "VYX Games - Pelmora v 1.1";

class XInput {
 public:
  XInput() : x_(XOpenDisplay(nullptr)) {}
  ~XInput() {
    if (x_) XCloseDisplay(x_);
  }
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  bool HasXTest() {
    int event, error, major, minor;
    return x_ && XTestQueryExtension(x_, &event, &error, &major, &minor);
  }

  // The window whose name is the caption; false when none is mapped yet.
  bool FindWindow(const std::string& caption) {
    window_ = x_ ? Find(DefaultRootWindow(x_), caption) : 0;
    return window_ != 0;
  }

  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(x_, sym);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XSync(x_, False);
  }

  // Moves the pointer to (x, y) of the window.
  void MoveTo(int x, int y) {
    int rootX = x, rootY = y;
    Window child;
    XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x_, DefaultScreen(x_), rootX, rootY, CurrentTime);
    XSync(x_, False);
  }

  void PressAndRelease(unsigned button) {
    XTestFakeButtonEvent(x_, button, True, CurrentTime);
    XTestFakeButtonEvent(x_, button, False, CurrentTime);
    XSync(x_, False);
  }

  // The window's close button, as a window manager tells it: WM_DELETE_WINDOW sent to the window.
  void Close() {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window_;
    close.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, window_, False, NoEventMask, &close);
    XSync(x_, False);
  }

 private:
  Window Find(Window at, const std::string& caption) {
    char* name = nullptr;
    if (XFetchName(x_, at, &name) && name) {
      const bool match = caption == name;
      XFree(name);
      if (match) return at;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, at, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = Find(children[i], caption);
    if (children) XFree(children);
    return found;
  }

  Display* x_;
  Window window_ = 0;
};

// The client's pointer stands at (x, y) of its window.
inline bool PointerAt(const Snapshot& s, int x, int y) {
  const SnapshotLine* pointer = s.Find("pointer");
  return pointer && pointer->Int("x") == x && pointer->Int("y") == y;
}

// The real pointer onto (x, y) of the window, seen there by the client, then the left button;
// false, with a failure, when the client's pointer does not get there.
inline bool RealClickAt(ClientRun& run, XInput& input, int x, int y) {
  input.MoveTo(x, y);
  if (!run.WaitFor([&](const Snapshot& s) { return PointerAt(s, x, y); }, std::chrono::seconds(5)))
    return ADD_FAILURE() << "the pointer did not reach " << x << "," << y << "\n" << run.Last().text, false;
  input.PressAndRelease(1);
  return true;
}

// The same on the middle of a widget of a snapshot.
inline bool RealClickOn(ClientRun& run, XInput& input, const SnapshotLine& widget) {
  return RealClickAt(run, input, widget.Int("x") + widget.Int("w") / 2, widget.Int("y") + widget.Int("h") / 2);
}
