// The logo intro the client plays once at start-up: LogoInit, then LogoFrame until it returns
// true (the intro ended or a key release skipped it), then LogoRelease. It runs its own loop on
// the main thread, with nothing else of the client running meanwhile.
//
// LogoInit changes the renderer's focal value, near and far planes and the global up vector;
// the client restores them afterwards.
#pragma once

class CEngine;

void LogoInit(CEngine* renderer);
bool LogoFrame();
void LogoRelease();
