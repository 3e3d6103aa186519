// The client's own event types, queued beside the server's messages in the protocol's number
// space and never sent to the server as such.
#pragma once

enum LocalEventType {
  CAMERA_YAW_MINUS = 1,        // {radians}
  CAMERA_YAW_PLUS = 2,         // {radians}
  CAMERA_PITCH_MINUS = 3,      // {radians}
  CAMERA_PITCH_PLUS = 4,       // {radians}
  CAMERA_ZOOM_MINUS = 5,       // {distance}
  CAMERA_ZOOM_PLUS = 6,        // {distance}
  RELAYOUT_CONTAINERS = 7,     // -
  TOP_VIEW_ON = 8000,          // -
  TOP_VIEW_OFF = 8001,         // -
  OPEN_OPTIONS = 9005,         // -
  OPEN_RULES = 9006,           // -
  OPEN_LEAVE_GAME = 9007,      // -
  SCREEN_CAPTURE = 12345,      // -
};

// True for the types that only the client itself may queue or send: camera and view events,
// the dialogs it opens, the requests and answers it passes on to the server, its plays, the
// acknowledgements of its moves and its screenshots. The same types coming from the server are
// refused.
bool IsLocalOnlyType(int type);
