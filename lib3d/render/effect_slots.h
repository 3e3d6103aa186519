// The renderer's built-in effect slots around device loss and release.
#pragma once

class CRenderer;

// OnLostDevice / OnResetDevice on every built-in effect that exists.
void LoseBuiltinEffects(CRenderer& renderer);
void ResetBuiltinEffects(CRenderer& renderer);
// Releases and forgets every built-in effect and the technique choices made among them.
void ReleaseBuiltinEffects(CRenderer& renderer);
