// The console: the ten kept messages and eight sprites, the program's notices it takes (those
// told before it stood, and none once it has gone), the input line's editing rules, and the chat
// line sent to a loopback peer on Return.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "client/text/notice.h"
#include "client/ui/console.h"
#include "tests/client/client_fixture.h"
#include "tests/render/recording_renderer.h"

namespace {

SDL_Event Key(SDLKey key, Uint16 character) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.unicode = character;
  return e;
}

// The console opens its font by its path in the game folder, where the client runs.
struct InGameFolder {
  InGameFolder() {
    if (!getcwd(previous, sizeof previous)) previous[0] = 0;
    EXPECT_EQ(chdir(GAME_FOLDER), 0);
  }
  ~InGameFolder() { EXPECT_EQ(chdir(previous), 0); }
  char previous[4096];
};

class Console : public ::testing::Test {
 protected:
  // SDL_ttf stops after the console has closed its fonts.
  struct TrueType {
    TrueType() {
      SDL_Init(SDL_INIT_TIMER);
      InitTrueType();
    }
    ~TrueType() { QuitTrueType(); }
  };
  void Type(const std::string& text) {
    for (char c : text) {
      SDL_Event e = Key(static_cast<SDLKey>(c), static_cast<uint8_t>(c));
      console.HandleKey(&e);
    }
  }
  TrueType trueType;
  InGameFolder folder;
  RecordingRenderer recording{800, 600};
  CConsole console{recording.renderer.get(), 8};
};

TEST_F(Console, KeepsTenMessagesAndGivesTheNewestEightASprite) {
  for (int i = 1; i <= 11; ++i) console.AddMessage(("> notice " + std::to_string(i)).c_str());
  ASSERT_EQ(console.Messages().size(), 10u);
  EXPECT_EQ(console.Messages().front(), "> notice 11");
  EXPECT_EQ(console.Messages().back(), "> notice 2");
  EXPECT_EQ(console.MessageSprites().size(), 8u);
  console.AddMessage(nullptr);
  EXPECT_EQ(console.Messages().front(), "");
}

// The fixture's console takes each notice at once; a second console takes the notices told
// before it was made, oldest first, and those told once it has gone wait for the next console.
TEST_F(Console, TakesTheNoticesToldBeforeItAndNoneOnceGone) {
  Notice("a font lost");
  ASSERT_FALSE(console.Messages().empty());
  EXPECT_EQ(console.Messages().front(), "a font lost");
  DropNoticeTaker(&console);
  Notice("a picture lost");
  Notice("the table lost");
  EXPECT_EQ(console.Messages().front(), "a font lost") << "a dropped console took a notice";
  {
    CConsole second(recording.renderer.get(), 8);
    ASSERT_EQ(second.Messages().size(), 2u);
    EXPECT_EQ(second.Messages()[0], "the table lost");
    EXPECT_EQ(second.Messages()[1], "a picture lost");
    DropNoticeTaker(&console);  // not the taker: nothing changes
    Notice("a capture not written");
    EXPECT_EQ(second.Messages().front(), "a capture not written");
  }
  Notice("told with no console");
  CConsole third(recording.renderer.get(), 8);
  ASSERT_EQ(third.Messages().size(), 1u);
  EXPECT_EQ(third.Messages().front(), "told with no console");
}

TEST_F(Console, SleepsUntilTheFirstMessageAndWakesOnOne) {
  console.Draw();
  EXPECT_FALSE(console.Awake());
  console.AddMessage("> Bienvenue");
  console.Draw();
  EXPECT_TRUE(console.Awake());
}

TEST_F(Console, InputLineRules) {
  SDL_Event shift = Key(SDLK_LSHIFT, 0);
  console.HandleKey(&shift);  // redraws the line without waking the console
  EXPECT_NE(console.InputSprite(), -1);
  EXPECT_EQ(console.Input(), "");
  console.Draw();
  EXPECT_FALSE(console.Awake());

  Type(std::string(70, 'a'));
  EXPECT_EQ(console.Input().size(), 64u);  // the 65th character is ignored
  SDL_Event back = Key(SDLK_BACKSPACE, 8);
  console.HandleKey(&back);
  EXPECT_EQ(console.Input().size(), 63u);
  SDL_Event accent = Key(SDLK_WORLD_73, 233);  // é is not taken
  console.HandleKey(&accent);
  EXPECT_EQ(console.Input().size(), 63u);
  SDL_Event escape = Key(SDLK_ESCAPE, 27);
  console.HandleKey(&escape);
  EXPECT_EQ(console.Input(), "");
  EXPECT_EQ(console.InputSprite(), -1);
  EXPECT_EQ(escape.key.keysym.unicode, 0);
}

TEST_F(Console, ReturnSendsTheChatLineAndAnEmptyLineNothing) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  SDL_Event enter = Key(SDLK_RETURN, 13);
  console.HandleKey(&enter);
  EXPECT_TRUE(peer.Quiet(100));
  Type("bonjour");
  console.HandleKey(&enter);
  EXPECT_EQ(peer.Next(), "502|0|bonjour");
  EXPECT_EQ(console.InputSprite(), -1);
  CNetwork::Disconnect();
}

}  // namespace
