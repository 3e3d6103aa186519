// The protocol's message types: one number space for requests, replies and table messages.
// C = client, S = server; parameters in order.
#pragma once

enum MessageType {
  SCRIPT_REQUEST = 100,            // C>S -
  SCRIPT_REPLY_BEGIN = 101,        // S>C -
  SCRIPT_REPLY = 102,              // S>C script name
  SCRIPT_REPLY_END = 103,          // S>C -
  LIST_REQUEST = 200,              // C>S -
  LIST_REPLY_BEGIN = 201,          // S>C -
  LIST_REPLY = 202,                // S>C game id, script name, seats, human seats
  LIST_REPLY_END = 203,            // S>C -
  CREATE_REQUEST = 300,            // C>S script name, player name (unused)
  CREATE_REPLY = 301,              // S>C 1, game id; or 0 refused
  START_REQUEST = 305,             // C>S -
  START_REPLY = 306,               // S>all seats
  JOIN_REQUEST_STATUS = 400,       // C>S game id
  JOIN_REPLY_STATUS_BEGIN = 401,   // S>C -
  JOIN_REPLY_STATUS_TEAM = 402,    // S>C team name
  JOIN_REPLY_STATUS_PLAYER = 403,  // S>C seat name, kind (1 human, 2 computer)
  JOIN_REPLY_STATUS_END = 404,     // S>C -
  JOIN_REQUEST = 405,              // C>S game id, seat, player name (unused)
  JOIN_REPLY = 406,                // S>C 1 joined, 0 refused
  INIT_CONTAINER = 420,            // S>joiner type, player, x, y, z, ax, ay, az, visible
  INIT_PLAYER = 421,               // S>seat name, eye x y z, target x y z, angle, container
  INIT_CARD = 422,                 // S>joiner container, id, group, value, face, set, visible
  CARD_SIZE = 450,                 // S>joiner width, height
  ACTION = 500,                    // C>S click (2 left, 4 right), container or -1, card id or -1
  MOVE_CARD = 501,                 // S>all card id, container, position, ms, visible, chain
  MESSAGE = 502,                   // C>S 0, text; S>all 0, seat name, text or 1, notice
  MOVE_END = 503,                  // C>S - (one per MOVE_CARD once animated)
  MIX = 504,                       // S>all container
  BEST_MOVE = 506,                 // S>seat to play card id
  CONTAINER_POSITION = 507,        // S>all container, x, y, z
  CONTAINER_ROTATION = 508,        // S>all container, x, y, z (degrees)
  FLIP_SELECTION = 510,            // S>seat seat, container, card id
  LEGAL_CARDS = 511,               // S>seat to play n, n card ids of its own hand it may play
  PLAY_SOUND = 550,                // S>all sound name
  INFO = 600,                      // C>S - (ignored)
  DESTROY = 700,                   // C>S -
  QUIT = 800,                      // C>S -; reply S>C 0
  EXIT = 850,                      // C>S - (also what a broken connection reads as)
  CAMERA_INFO = 900,               // C>S float (ignored)
  AD_SCRIPT_REQUEST = 1000,        // C>S -
  AD_SCRIPT_REPLY_BEGIN = 1010,    // S>C -
  AD_SCRIPT_REPLY = 1020,          // S>C script name
  AD_SCRIPT_REPLY_END = 1030,      // S>C -
  START_PARAM = 2000,              // C>S int (ignored)
  DIALOG_BOX = 5004,               // S>all or seat 1, title, n, m, n texts, m options
  DIALOG_RESULT = 5005,            // C>S answer (1-based)
  SCORE_BOX = 5006,                // S>all id, title, text, T, N, P, per turn P x (name, team) and N scores, N totals
  SCORE_LINE = 5007,               // S>all text, N, N x (given 0 or 1, points): a line of the next SCORE_BOX's deal
  CREATE_TEXT = 6000,              // S>all id, x, y, text
  SET_TEXT = 6001,                 // S>all id, text
  CLEAR_TEXT = 6002,               // S>all -
  RECEIVE_ERROR = 7000,            // never sent
  PLAYER_JOINED = 9000,            // S>all seat
  CURRENT_PLAYER = 9002,           // S>all seat to play
  END_GAME = 9003,                 // S>all 0
};
