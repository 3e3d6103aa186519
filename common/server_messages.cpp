#include "common/server_messages.h"

#include <cstring>

#include "common/protocol.h"

const char* ServerMessageShape(int type) {
  switch (type) {
    case SCRIPT_REPLY_BEGIN: case SCRIPT_REPLY_END: case LIST_REPLY_BEGIN: case LIST_REPLY_END:
    case JOIN_REPLY_STATUS_BEGIN: case JOIN_REPLY_STATUS_END: case AD_SCRIPT_REPLY_BEGIN:
    case AD_SCRIPT_REPLY_END: case CLEAR_TEXT:
      return "";
    case SCRIPT_REPLY: case JOIN_REPLY_STATUS_TEAM: case PLAY_SOUND: case AD_SCRIPT_REPLY:
      return "t";
    case LIST_REPLY: return "ttii";
    case START_REPLY: case JOIN_REPLY: case MIX: case BEST_MOVE: case QUIT: case PLAYER_JOINED:
    case CURRENT_PLAYER: case END_GAME:
      return "i";
    case JOIN_REPLY_STATUS_PLAYER: return "ti";
    case INIT_CONTAINER: return "iiiiiiiii";
    case INIT_PLAYER: return "tiiiiiiii";
    case INIT_CARD: return "iiiittI";
    case CARD_SIZE: return "ii";
    case MOVE_CARD: return "iiiiii";
    case CONTAINER_POSITION: case CONTAINER_ROTATION: return "iiii";
    case FLIP_SELECTION: return "iii";
    case CREATE_TEXT: return "iiit";
    case SET_TEXT: return "it";
    default: return nullptr;
  }
}

int ServerMessageMinimumCount(int type) {
  if (const char* shape = ServerMessageShape(type)) return static_cast<int>(std::strlen(shape));
  switch (type) {
    case CREATE_REPLY: return 1;   // {0} refused, {1, game id} created
    case MESSAGE: return 2;        // {1, notice}, {0, seat name, text}
    case DIALOG_BOX: return 4;     // answer expected, title, n, m
    case SCORE_BOX: return 6;      // id, title, text, T, N, P
    case LEGAL_CARDS: return 1;    // n, then n card ids
    case SCORE_LINE: return 2;     // text, N, then N (given, points)
    default: return -1;
  }
}
