// What each message a server sends to a player carries: the parameter lists that both the
// client and the protocol checker of the headless player hold a server's messages to.
#pragma once

// The fixed parameter list of a server message type, one letter per parameter: 'i' a decimal
// int, 'I' an int that is 0 or 1, 't' a text. Null for the types whose list is not fixed
// (CREATE_REPLY, MESSAGE, DIALOG_BOX, SCORE_BOX, SCORE_LINE,
// LEGAL_CARDS) and for types a server does not send.
const char* ServerMessageShape(int type);

// The fewest parameters a server message of that type carries: the length of its fixed list,
// or the leading parameters of a type whose list is not fixed. -1 for types a server does not
// send.
int ServerMessageMinimumCount(int type);
