// The settings dialogs and their options.
#include "client/ui/option_dialogs.h"

#include "client/ui/dialog_host.h"
#include "client/sound_manager.h"
#include "client/settings.h"
#include "client/table/game.h"
#include "client/table/trick_hold.h"
#include "client/text_table.h"
#include "client/ui/menu_actions.h"
#include "client/ui/toolkit.h"

int ResolutionChoice = 0;
int ResolutionAtOpen = 0;

namespace {
constexpr int kOptionX = 160, kOptionWidth = 100, kOptionHeight = 40;
constexpr int kCaptionX = 40, kCaptionWidth = 100, kCaptionHeight = 32;
constexpr int kFullVolume = 128;
constexpr int kMenuMusic = 0;

struct Resolution {
  int code, width, height;
  const char* text;
};
const Resolution kResolutions[] = {
    {10, 640, 480, "640x480"}, {11, 800, 600, "800x600"}, {12, 1024, 768, "1024x768"}, {13, 1280, 1024, "1280x1024"}};

// Card speed codes and their move times, from the slowest.
struct Speed {
  int code, milliseconds, text;
};
const Speed kSpeeds[] = {{54, 400, 45}, {53, 300, 46}, {52, 200, 47}, {51, 100, 48}, {50, 10, 49}};

void AddCaption(CDialog* d, int text, int y) {
  d->AddComponent(new CButton(0, GetText(text), kCaptionX, y, kCaptionWidth, kCaptionHeight, 0));
}

// The rows of both dialogs, the screen size only in the main menu's: the captions top to
// bottom, then the options top to bottom.
template <typename Sound, typename Music, typename Speed_, typename BestMove, typename TrickEnd,
          typename PlayableMarks>
void AddSettingRows(CDialog* d, bool withResolution) {
  if (withResolution) AddCaption(d, 41, 54);
  AddCaption(d, 42, 104);
  AddCaption(d, 43, 154);
  AddCaption(d, 44, 204);
  AddCaption(d, 8, 254);
  AddCaption(d, 57, 304);
  AddCaption(d, 65, 354);
  if (withResolution) d->AddComponent(new COptionResolution());
  d->AddComponent(new Sound());
  d->AddComponent(new Music());
  d->AddComponent(new Speed_());
  d->AddComponent(new BestMove());
  d->AddComponent(new TrickEnd());
  d->AddComponent(new PlayableMarks());
}
}  // namespace

bool ResolutionSize(int code, int* width, int* height) {
  for (const Resolution& r : kResolutions)
    if (r.code == code) {
      *width = r.width;
      *height = r.height;
      return true;
    }
  return false;
}

COptionResolution::COptionResolution() : CButtonOption(2, kOptionX, 50, kOptionWidth, kOptionHeight) {
  for (const Resolution& r : kResolutions) AddValue(r.code, r.text);
  SelectValue(ResolutionChoice);
}

void COptionResolution::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  ResolutionChoice = CurrentCode();
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  CDialogHost::VideoSound settings = client->GetVideoSound();
  ResolutionSize(ResolutionChoice, &settings.width, &settings.height);
  client->SetVideoSound(settings);
}

COptionSound::COptionSound() : CButtonOption(3, kOptionX, 100, kOptionWidth, kOptionHeight) {
  AddValue(20, GetText(52));
  AddValue(21, GetText(53));
  CDialogHost* client = GetDialogClient();
  SelectValue(client && client->GetVideoSound().sound != 0 ? 21 : 20);
}

void COptionSound::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  const bool on = CurrentCode() == 21;
  SoundManager::Get()->SetSoundVolume(on ? kFullVolume : 0);
  if (CDialogHost* client = GetDialogClient()) {
    CDialogHost::VideoSound settings = client->GetVideoSound();
    settings.sound = on ? 1 : 0;
    client->SetVideoSound(settings);
  }
}

COptionMusic::COptionMusic() : CButtonOption(4, kOptionX, 150, kOptionWidth, kOptionHeight) {
  AddValue(30, GetText(54));
  AddValue(31, GetText(55));
  CDialogHost* client = GetDialogClient();
  SelectValue(client && client->GetVideoSound().music != 0 ? 31 : 30);
}

void COptionMusic::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  const bool on = CurrentCode() == 31;
  SoundManager* sound = SoundManager::Get();
  sound->SetMusicVolume(on ? kFullVolume : 0);
  if (on) sound->PlayMusic(kMenuMusic);
  else sound->StopMusic();
  if (CDialogHost* client = GetDialogClient()) {
    CDialogHost::VideoSound settings = client->GetVideoSound();
    settings.music = on ? 1 : 0;
    client->SetVideoSound(settings);
  }
}

COptionSpeed::COptionSpeed() : CButtonOption(5, kOptionX, 200, kOptionWidth, kOptionHeight) {
  for (const Speed& s : kSpeeds) AddValue(s.code, GetText(s.text));
  CDialogHost* client = GetDialogClient();
  if (!client || !client->GetGame()) return;
  for (const Speed& s : kSpeeds)
    if (s.milliseconds == client->GetGame()->GetSpeedCard()) SelectValue(s.code);
}

void COptionSpeed::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  CDialogHost* client = GetDialogClient();
  if (!client || !client->GetGame()) return;
  for (const Speed& s : kSpeeds)
    if (s.code == CurrentCode()) client->GetGame()->SetSpeedCard(s.milliseconds);
}

COptionBestMove::COptionBestMove() : CButtonOption(6, kOptionX, 250, kOptionWidth, kOptionHeight) {
  AddValue(60, GetText(50));
  AddValue(61, GetText(51));
  CDialogHost* client = GetDialogClient();
  if (!client || !client->GetGame()) return;
  const int shown = client->GetGame()->GetShowBestMove();
  if (shown == 0 || shown == 1) SelectValue(60 + shown);
}

void COptionBestMove::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  CDialogHost* client = GetDialogClient();
  if (client && client->GetGame()) client->GetGame()->SetShowBestMove(CurrentCode() == 61 ? 1 : 0);
}

COptionTrickEnd::COptionTrickEnd() : CButtonOption(10, kOptionX, 300, kOptionWidth, kOptionHeight) {
  AddValue(64, GetText(58));
  AddValue(65, GetText(59));
  SelectValue(64 + CTrickHold::GetUntilClick());
}

void COptionTrickEnd::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  const int untilClick = CurrentCode() == 65 ? 1 : 0;
  CTrickHold::SetUntilClick(untilClick);
  WriteConfigInt("TrickClick", untilClick);
}

COptionPlayableMarks::COptionPlayableMarks() : CButtonOption(11, kOptionX, 350, kOptionWidth, kOptionHeight) {
  AddValue(66, GetText(66));
  AddValue(67, GetText(67));
  CDialogHost* client = GetDialogClient();
  if (client && client->GetGame()) SelectValue(66 + client->GetGame()->GetPlayableMarksAlways());
}

void COptionPlayableMarks::NextValue() {
  PlayClickSound();
  CButtonOption::NextValue();
  CDialogHost* client = GetDialogClient();
  if (client && client->GetGame()) client->GetGame()->SetPlayableMarksAlways(CurrentCode() == 67 ? 1 : 0);
}

void COptionBackButton::OnClick() {
  PlayClickSound();
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  int width, height;
  if (ResolutionChoice != ResolutionAtOpen && ResolutionSize(ResolutionChoice, &width, &height))
    client->ReinitVideo(width, height, client->GetVideoSound().fullScreen);
  client->PopDialog();
  RecentreCurrentDialog();
}

void COptionBackButtonGame::OnClick() {
  PlayClickSound();
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  client->PopDialog();
  RecentreCurrentDialog();
}

COptionMenuDialog::COptionMenuDialog(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 300, 450) {
  if (CDialogHost* client = GetDialogClient()) {
    for (const Resolution& r : kResolutions)
      if (r.width == client->GetVideoSound().width && r.height == client->GetVideoSound().height)
        ResolutionChoice = ResolutionAtOpen = r.code;
  }
  AddComponent(back_ = new COptionBackButton(GetText(3)));
  AddSettingRows<COptionSound, COptionMusic, COptionSpeed, COptionBestMove, COptionTrickEnd,
                 COptionPlayableMarks>(this, true);
}

COptionMenuDialogGame::COptionMenuDialogGame(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 300, 450) {
  AddComponent(back_ = new COptionBackButtonGame(GetText(3)));
  AddSettingRows<COptionSoundGame, COptionMusicGame, COptionSpeedGame, COptionBestMoveGame, COptionTrickEndGame,
                 COptionPlayableMarksGame>(this, false);
}

bool COptionMenuDialog::CloseOnEscape() {
  back_->OnClick();
  return true;
}

bool COptionMenuDialogGame::CloseOnEscape() {
  back_->OnClick();
  return true;
}
