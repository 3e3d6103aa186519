// A message box for programs without a window: the caption and the text on standard error.
#pragma once

// Writes "caption: text" and a line feed to standard error. Returns 1, the OK button.
int SysMessageBox(const char* text, const char* caption);
