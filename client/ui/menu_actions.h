// Actions that several menus share.
#pragma once

// Pops the current dialog after the click sound: Back, OK and the message boxes' OK.
void PopWithClick();
// Pops the current dialog, without a sound (Escape on a box); false when no client is bound.
bool PopCurrentDialog();
// The dialog that is current after a pop, back in the middle of the screen at the current scale.
void RecentreCurrentDialog();
// Pushes a message box of 300 x 200 with that text and title.
void PushMessageBox(const char* text, const char* title);
