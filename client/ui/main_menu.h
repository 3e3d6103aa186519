// The main menu and the small boxes it opens: the exit confirmation and the message box (error
// boxes and the credits).
#pragma once

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/label.h"

class CNewButton : public CButton {
 public:
  explicit CNewButton(const char* text) : CButton(2, text, 25, 50, 250, 30, 1) {}
  void OnClick() override;
};

class CSettingsButton : public CButton {
 public:
  explicit CSettingsButton(const char* text) : CButton(5, text, 25, 100, 250, 30, 1) {}
  void OnClick() override;
};

class CAboutButton : public CButton {
 public:
  explicit CAboutButton(const char* text) : CButton(6, text, 25, 150, 250, 30, 1) {}
  void OnClick() override;
};

class CExitButton : public CButton {
 public:
  explicit CExitButton(const char* text) : CButton(7, text, 25, 200, 250, 30, 1) {}
  void OnClick() override;
};

class CMaindialog : public CDialog {
 public:
  explicit CMaindialog(const char* title);
};

class CYesbutton : public CButton {
 public:
  explicit CYesbutton(const char* text) : CButton(3, text, 25, 95, 100, 30, 1) {}
  void OnClick() override;
};

class CNobutton : public CButton {
 public:
  explicit CNobutton(const char* text) : CButton(4, text, 175, 95, 100, 30, 1) {}
  void OnClick() override;
};

class CTextlabel : public CLabel {
 public:
  explicit CTextlabel(const char* text) : CLabel(2, text, 1, 0, 45, 300, 45) {}
};

class CExitdialog : public CDialog {
 public:
  explicit CExitdialog(const char* title);
  // As No.
  bool CloseOnEscape() override;
};

class CMsglabel : public CLabel {
 public:
  CMsglabel(const char* text, int dialogWidth) : CLabel(2, text, 1, (dialogWidth - 300) / 2, 32, 300, 90) {}
};

class COkbutton : public CButton {
 public:
  COkbutton(const char* text, int dialogWidth, int dialogHeight)
      : CButton(3, text, (dialogWidth - 100) / 2, dialogHeight - 50, 100, 30, 1) {}
  void OnClick() override;
};

class CMsgdialog : public CDialog {
 public:
  CMsgdialog(const char* text, const char* title, int width, int height);
  // As OK.
  bool CloseOnEscape() override;
};

// The About box's text in the player's language (the text table's), lines short enough for the
// 300-unit label.
std::string CreditsText();
