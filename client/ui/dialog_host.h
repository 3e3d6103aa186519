// What the dialogs and menus ask of the client: the dialog stack and the slot of the server's
// question box, the card table, the names of the game and the player, the language, the video
// and sound settings (kept in config.ini) and the way out. The client object is the host. Main
// thread only; a dialog reaches its host through GetDialogClient, null until the client sets it.
#pragma once

#include <string>

class CDialog;
class CGame;

class CDialogHost {
 public:
  virtual ~CDialogHost() = default;

  // The pushed dialog becomes current over the previous one; a popped one goes.
  virtual void PushDialog(CDialog* dialog) = 0;
  virtual void PopDialog() = 0;
  virtual void KillAllDialogs() = 0;
  // Closes the server's question box or score table, when one is open.
  virtual void KillGameDialog() = 0;
  virtual CDialog* GetCurrentDialog() const = 0;
  // The card table; null before the client has made it.
  virtual CGame* GetGame() const = 0;

  virtual std::string GetGameName() const = 0;
  virtual void SetGameName(const std::string& name) = 0;
  virtual const std::string& GetPlayerName() const = 0;
  virtual void SetPlayerName(const std::string& name) = 0;
  virtual const std::string& GetLanguage() const = 0;
  virtual int GetLobbyMode() const = 0;

  // The window's size and mode and the sound and music switches as the settings hold them.
  struct VideoSound {
    int width, height, fullScreen, sound, music;
  };
  virtual VideoSound GetVideoSound() const = 0;
  // Keeps the values in the settings (config.ini); the window changes only through ReinitVideo.
  virtual void SetVideoSound(const VideoSound& settings) = 0;
  // Makes the window and its device again at that size.
  virtual void ReinitVideo(int width, int height, int fullScreen) = 0;
  // Ends the frame loop.
  virtual void Quit() = 0;
};
