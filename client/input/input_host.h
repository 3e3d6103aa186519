// What the mouse asks of the client: where an event goes (the current dialog, else the server's
// question box, else the console and then the card table). The client object is the host. Main
// thread only; each may be null.
#pragma once

class CConsole;
class CDialog;
class CGame;

class CInputHost {
 public:
  virtual ~CInputHost() = default;

  virtual CDialog* GetCurrentDialog() const = 0;
  // The server's question box or score table.
  virtual CDialog* GetGameDialog() const = 0;
  virtual CConsole* GetConsole() const = 0;
  virtual CGame* GetGame() const = 0;
};
