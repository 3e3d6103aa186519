// Starting other programs: no shell, no waiting, nothing left for the caller to reap; how a
// started program ended can be watched.
#pragma once

#include <string>

// Path of the program name lying in the running program's own folder, into out.
// 0, or -1 when that folder is unknown or the path does not fit in size bytes.
int SysProgramBeside(const char* name, char* out, int size);

// Starts the program at path with argument (null: none) as its only argument, in the
// current working folder, and returns without waiting for it. The program is detached
// (a child of ours that ends at once starts it), so it never lingers as our zombie, and
// it inherits no socket or file of ours. 0 when it started, -1 when it could not be run.
// programId (may be null) gets the started program's process id, for SysEndProgram. With
// endReport (may be null) the program is watched: a process of its own, outside our working
// folder and holding none of our files, waits for it, and *endReport gets the descriptor
// (-1 on failure) on which SysProgramEnded reads how it ended.
int SysStartProgram(const char* path, const char* argument, int* programId = nullptr, int* endReport = nullptr);

// Whether the program watched through *endReport has ended, without waiting: true once, with its
// exit code in *exitCode (128 + the signal's number when a signal ended it, -1 when its watcher
// was ended first), the descriptor then closed and set to -1. False while it runs, and for -1.
bool SysProgramEnded(int* endReport, int* exitCode);
// Stops watching: the descriptor is closed and set to -1 (nothing for -1).
void SysCloseEndReport(int* endReport);

// Ends at once (SIGKILL) the program that SysStartProgram started as programId, if it still runs
// the program at path (a process id may have gone to another program since), and waits up to a
// second for it to have closed its files (its sockets, a server's port among them). True when no
// such program runs any more.
bool SysEndProgram(int programId, const char* path);

// What followed the program's name on its command line: the arguments joined by single blanks,
// as a Windows program reads its command line after the program's own path.
std::string SysCommandLineRest(int argc, char** argv);
