// Files and folders. Paths come from code written for Windows ("data\cards\%s\", ".\game.ini"):
// these two functions are the one place where every '\' becomes '/'.
#pragma once

#include <cstdio>

// fopen with the path's '\' turned into '/'. Null on failure.
FILE* SysOpenFile(const char* path, const char* mode);

// Creates one folder (mode 0755) with the path's '\' turned into '/'.
// 0 on success or when it exists already, -1 otherwise.
int SysMakeFolder(const char* path);
