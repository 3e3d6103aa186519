// The console of server messages and chat input.
#include "client/ui/console.h"

#include <SDL.h>

#include <cstdio>

#include "client/net/network.h"
#include "client/text/notice.h"
#include "common/message.h"
#include "lib3d/engine.h"
#include "common/protocol.h"

const char* const kConsoleFontFile = "data/fonts/vagron.TTF";

namespace {
const size_t kMaxInput = 64;
}  // namespace

CConsole::CConsole(CEngine* renderer, int shownLines) : shownLines_(shownLines), renderer_(renderer) {
  InitTrueType();
  messageFont_.Open(kConsoleFontFile, 15);
  inputFont_.Open(kConsoleFontFile, 15);
  statusFont_.Open(kConsoleFontFile, 15);
  messageFont_.textColor[0] = 1; messageFont_.textColor[1] = 1; messageFont_.textColor[2] = 0.5f;
  inputFont_.textColor[0] = 1; inputFont_.textColor[1] = 1; inputFont_.textColor[2] = 0;
  statusFont_.textColor[0] = 1; statusFont_.textColor[1] = 1; statusFont_.textColor[2] = 0.5f;
  messageFont_.shadowX = messageFont_.shadowY = 1;
  inputFont_.shadowX = inputFont_.shadowY = 1;
  statusFont_.shadowX = statusFont_.shadowY = 1;
  messageFont_.SetRenderer(renderer);
  inputFont_.SetRenderer(renderer);
  statusFont_.SetRenderer(renderer);
  SetNoticeTaker([](void* console, const char* text) { static_cast<CConsole*>(console)->AddMessage(text); }, this);
}

CConsole::~CConsole() {
  DropNoticeTaker(this);
  messageFont_.Free();
  inputFont_.Free();
  statusFont_.Free();
}

bool CConsole::SetStatus(const std::string& text) {
  if (text == status_) return false;
  status_ = text;
  statusFont_.Release(-1);
  statusFont_.ClearSprites();
  statusSprite_ = -1;
  if (!status_.empty()) {
    statusSprite_ = statusFont_.AddText(status_.c_str());
    statusFont_.Upload(-1);
  }
  return true;
}

void CConsole::AddMessage(const char* text) {
  messages_.insert(messages_.begin(), text ? text : "");
  messageFont_.Release(-1);
  messageFont_.ClearSprites();
  messageSprites_.clear();
  if (static_cast<int>(messages_.size()) > keptMessages_) messages_.pop_back();
  for (int i = 0; i < shownLines_ && i < static_cast<int>(messages_.size()); ++i)
    messageSprites_.push_back(messageFont_.AddText(messages_[i].c_str()));
  messageFont_.Upload(-1);
  lastActivity_ = SDL_GetTicks();
  everActive_ = true;
}

bool CConsole::ShownNow() const { return everActive_ && SDL_GetTicks() - lastActivity_ <= wakeTime_; }

bool CConsole::ShownChanged() const { return ShownNow() != awake_; }

void CConsole::Draw() {
  awake_ = ShownNow();
  if (!renderer_) return;
  const int screenHeight = renderer_->ScreenHeight();
  if (statusSprite_ != -1) statusFont_.Draw(statusSprite_, 20, screenHeight - 40 + lineHeight_, 100000, lineHeight_, false, false);
  if (!awake_) return;
  for (size_t k = 0; k < messageSprites_.size(); ++k) {
    int y = screenHeight - 40 - lineHeight_ * static_cast<int>(k + 1);
    messageFont_.Draw(messageSprites_[k], 20, y, 100000, lineHeight_, false, false);
  }
  if (inputSprite_ != -1) inputFont_.Draw(inputSprite_, 20, screenHeight - 40, 100000, lineHeight_, false, false);
}

void CConsole::HandleKey(SDL_Event* event) {
  if (event->type != SDL_KEYDOWN) return;
  SDLKey key = event->key.keysym.sym;
  switch (key) {
    case SDLK_F1:
    case SDLK_F10:
    case SDLK_TAB:
      return;
    case SDLK_RETURN:
      if (!input_.empty()) {
        Message* chat = new Message();
        chat->SetType(MESSAGE);
        chat->AddInt(0);
        chat->AddString(input_.c_str());
        CNetwork::Send(chat);
      }
      [[fallthrough]];  // the line is done
    case SDLK_ESCAPE:
      input_.clear();
      inputSprite_ = -1;
      event->key.keysym.unicode = 0;
      return;
    case SDLK_BACKSPACE:
      if (!input_.empty()) input_.pop_back();
      event->key.keysym.unicode = 0;
      break;
    default:
      break;
  }
  Uint16 c = event->key.keysym.unicode;
  if (c == 9 || c == 282 || c == 291) return;
  if (c != 0) {
    lastActivity_ = SDL_GetTicks();
    everActive_ = true;
    signed char low = static_cast<signed char>(c & 0xFF);
    if (low >= 32 && input_.size() < kMaxInput) input_.push_back(static_cast<char>(low));
  }
  RedrawInput();
}

void CConsole::RedrawInput() {
  std::string line = "message : " + input_;
  inputFont_.Release(-1);
  inputFont_.ClearSprites();
  inputSprite_ = inputFont_.AddText(line.c_str());
  inputFont_.Upload(-1);
}
