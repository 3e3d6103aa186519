// Files and folders. Paths come from code written for Windows ("data\cards\%s\", ".\game.ini"):
// the functions here are the one place where every '\' becomes '/'.
#pragma once

#include <cstdio>

// fopen with the path's '\' turned into '/'. Null on failure.
FILE* SysOpenFile(const char* path, const char* mode);

// Creates one folder (mode 0755) with the path's '\' turned into '/'.
// 0 on success or when it exists already, -1 otherwise.
int SysMakeFolder(const char* path);

// Opens a local file with the desktop's viewer (xdg-open), without waiting for it and
// without a shell seeing the path. 0 when the viewer started; -1 when the file does not
// exist, xdg-open is not on the PATH or it cannot be run.
int SysShellOpen(const char* path);
