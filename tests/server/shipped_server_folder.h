// A folder for a server in the test process: the game folder's rules scripts and its French
// script list (for targets that name the built game folder as GAME_FOLDER).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/sys/temp_folder.h"

struct ServerFolder {
  ServerFolder() {
    WriteFileText(folder / "game.ini", "[Game]\r\nLang=fr\r\n");
    EXPECT_EQ(symlink(GAME_FOLDER "/games", (folder / "games").c_str()), 0);
    EXPECT_EQ(symlink(GAME_FOLDER "/server_listscripts_fr.txt", (folder / "server_listscripts_fr.txt").c_str()), 0);
  }
  TempFolder folder;
};
