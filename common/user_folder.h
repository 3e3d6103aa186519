// The user-data folder: named by key "GamePath" of section "Path" in ".\game.ini"
// (default ".\"), a folder prefix ending with a separator to which file names are appended.
#pragma once

// The folder read by ReadGamePath (at most 1,023 characters; a longer value reads as ".\\").
extern char GamePath[1024];

// Reads GamePath and creates the folders along it.
// 1 when the folder text holds a separator ('/' or '\'), else 0.
int ReadGamePath();

// Creates each folder named by a prefix of path that ends just before its second and
// later separators ('/' or '\'): the first component is taken as existing and the part
// after the last separator is not a folder. Errors (folders that exist already) are
// ignored. Only the first 1,023 characters of path are used.
// 0 for a null path or one without separator, else 1.
int MakeDirectories(const char* path);
