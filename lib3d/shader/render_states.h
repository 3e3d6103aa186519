// The [RENDER_STATE] language of shader scripts: its keys, its value words, the two state
// groups, the parser of one section and the writer of a pass's states in effect syntax.
#pragma once

#include <string>
#include <vector>

constexpr int kRenderStateSlots = 63;
constexpr int kTextureStages = 16;  // texture slots of a block; Direct3D 8 binds stages 0-7 of them
constexpr int kDeviceTextureStages = 8;
constexpr int kUndefinedState = 500;

// The states of one technique and pass: a value-word code (500-569) or a number 0-255 per slot,
// 500 meaning "not set"; per texture stage the index of a declared texture name, or -1.
struct RenderStateBlock {
  int value[kRenderStateSlots];
  int texture[kTextureStages];
};

void ResetRenderStates(RenderStateBlock* block);

// Reads one section's key and value pairs from *position up to the next word that begins with
// '[' (left for the caller) or the end. Returns false when a pair was rejected; each rejected
// pair adds its message to `messages`, and the whole section should then be discarded.
bool ParseRenderStates(const std::string& script, size_t* position,
                       const std::vector<std::string>& textureNames, RenderStateBlock* block,
                       std::vector<std::string>* messages);

// Appends the block's texture lines, state lines in slot order, group lines and an empty line.
void WriteRenderStates(const RenderStateBlock& block, const std::vector<std::string>& textureNames,
                       std::vector<std::string>* lines);
