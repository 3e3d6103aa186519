/*
 * Turns the key and value pairs of a render state section into a block of integers, and a block
 * into effect text. A key becomes a slot number: twelve families of four texture stages fill slots
 * 0-47 and the plain keys follow, so the tables here depend on each other's row order. A value
 * becomes a number up to 255 or a word code from 500 up, checked against the kind its key takes.
 * The block must be reset before parsing, since the parser writes just the slots it meets, and the
 * writer needs the parser's texture name list.
 */
#include "lib3d/shader/render_states.h"

#include "lib3d/shader/shader_text.h"

using shader_text::Format;

namespace {

// These must match the rows of kPlainKeys: RENDERTARGET is row 13, so 48 + 13 = 61. Slots past
// kLastWrittenSlot have no line of their own and act through their group.
constexpr int kRenderTargetSlot = 61;
constexpr int kStencilSlot = 62;
constexpr int kLastWrittenSlot = 60;

// Keys that exist once per texture stage 0-3; their slots follow in stage order.
struct StagedKey {
  const char* key;
  const char* effectName;
};
// A row's index times four plus the stage is the slot, so COLOROP[2] in row 3 is slot 14.
// kStagedKinds in KeyKind follows the same order.
const StagedKey kStagedKeys[] = {
    {"ALPHAOP", "AlphaOp"},     {"ALPHAARG1", "AlphaArg1"}, {"ALPHAARG2", "AlphaArg2"},
    {"COLOROP", "ColorOp"},     {"COLORARG1", "ColorArg1"}, {"COLORARG2", "ColorArg2"},
    {"TEXTURECOORDINATE", "TexCoordIndex"}, {"MIP", "MipFilter"}, {"MAG", "MagFilter"},
    {"MIN", "MinFilter"},       {"ADDRESSU", "AddressU"},   {"ADDRESSV", "AddressV"},
};
constexpr int kStagedSlots = 48;

// Keys of slots 48-62; the two group keys have no effect name.
const StagedKey kPlainKeys[] = {
    {"BLEND", "AlphaBlendEnable"}, {"SRCBLEND", "SrcBlend"},   {"DSTBLEND", "DestBlend"},
    {"ZBUFFER", "ZEnable"},        {"ZBUFFERWRITE", "ZWriteEnable"}, {"ZBIAS", "Zbias"},
    {"SHADEMODE", "ShadeMode"},    {"ZFUNC", "ZFunc"},         {"ALPHATEST", "AlphaTestEnable"},
    {"ALPHAREF", "AlphaRef"},      {"ALPHAFUNC", "AlphaFunc"}, {"DITHER", "DitherEnable"},
    {"CULL", "CullMode"},          {"RENDERTARGET", nullptr},  {"STENCIL", nullptr},
};

// What kind of value a key takes; a value word belongs to one or more kinds (None is a cull
// mode and a filter, Always a comparison and a stencil group). Numbers go with every key.
enum ValueKind : unsigned {
  // No branch of WordKinds returns kNumberOnly by itself, so ALPHAREF takes numbers and, of the
  // words, just UNDEFINED, which carries every bit.
  kTextureOp = 1 << 0, kTextureArg = 1 << 1, kTexCoord = 1 << 2, kFilter = 1 << 3, kAddress = 1 << 4,
  kBool = 1 << 5, kBlend = 1 << 6, kOffset = 1 << 7, kShade = 1 << 8, kCompare = 1 << 9, kCull = 1 << 10,
  kNumberOnly = 1 << 11, kRenderTargetWords = 1 << 12, kStencilWords = 1 << 13, kAnyKind = ~0u
};

// Codes begin at 500, above the largest number a script can write, so one int per slot holds
// either without a flag.
struct ValueWord {
  int code;
  const char* word;
  const char* effectValue;  // empty for words that only select group lines
};

// 514 and 540 belong to two kinds and come first: 540 also lies in the 535-544 range, where it
// would lose its comparison kind.
unsigned WordKinds(int code) {
  if (code == kUndefinedState) return kAnyKind;
  if (code == 514) return kCull | kFilter;
  if (code == 540) return kCompare | kStencilWords;
  if ((code >= 501 && code <= 507) || code == 564 || code == 565 || code == 567) return kTextureOp;
  if (code == 508 || code == 509) return kBool;
  if (code >= 510 && code <= 513) return kTextureArg;
  if (code == 515 || code == 516) return kCull;
  if (code >= 517 && code <= 526) return kBlend;
  if (code >= 527 && code <= 529) return kTexCoord;
  if (code >= 530 && code <= 534) return kRenderTargetWords;
  if (code >= 535 && code <= 544) return kStencilWords;
  if (code == 547 || code == 548) return kShade;
  if (code >= 549 && code <= 556) return kOffset;
  if (code >= 557 && code <= 563) return kCompare;
  if (code == 566) return kFilter;
  return kAddress;  // 568, 569
}

// Slot 14 gives 14 / 4 = 3, the COLOROP entry. The plain entries follow kPlainKeys row by row.
unsigned KeyKind(int slot) {
  static const unsigned kStagedKinds[] = {kTextureOp, kTextureArg, kTextureArg, kTextureOp, kTextureArg, kTextureArg,
                                          kTexCoord,  kFilter,     kFilter,     kFilter,    kAddress,    kAddress};
  static const unsigned kPlainKinds[] = {kBool,  kBlend,   kBlend,      kBool,    kBool, kOffset, kShade, kCompare,
                                         kBool,  kNumberOnly, kCompare, kBool, kCull, kRenderTargetWords, kStencilWords};
  return slot < 48 ? kStagedKinds[slot / 4] : kPlainKinds[slot - 48];
}
// Words with an empty effect value fit just the two group keys, whose slots the state loop of the
// writer does not reach, so no line ends up without a value. UNDEFINED is the exception, and the
// writer skips it.
const ValueWord kValueWords[] = {
    {500, "UNDEFINED", ""},       {501, "MODULATE", "Modulate"},     {502, "ADD", "Add"},
    {503, "DOT3", "DotProduct3"}, {504, "DISABLE", "Disable"},       {505, "ADDSIGNED", "AddSigned"},
    {506, "MODULATE2X", "Modulate2x"}, {507, "SUBTRACT", "Subtract"}, {508, "TRUE", "True"},
    {509, "FALSE", "False"},      {510, "TEXTURE", "Texture"},       {511, "DIFFUSE", "Diffuse"},
    {512, "SPECULAR", "Specular"}, {513, "CURRENT", "Current"},      {514, "NONE", "None"},
    {515, "CW", "Cw"},            {516, "CCW", "Ccw"},               {517, "ZERO", "Zero"},
    {518, "ONE", "One"},          {519, "SRCALPHA", "SrcAlpha"},     {520, "INVSRCALPHA", "InvSrcAlpha"},
    {521, "SRCCOLOR", "SrcColor"}, {522, "INVSRCCOLOR", "InvSrcColor"}, {523, "DSTALPHA", "DestAlpha"},
    {524, "INVDSTALPHA", "InvDestAlpha"}, {525, "DSTCOLOR", "DestColor"},
    {526, "INVDSTCOLOR", "invDestColor"}, {527, "TEXCOO0", "0"},     {528, "TEXCOO1", "1"},
    {529, "TEXCOO2", "2"},        {530, "STENCIL", ""},              {531, "RENDER", ""},
    {532, "BOTH", ""},            {533, "STENCIL_NOZTEST", ""},      {534, "ZBUFFER", ""},
    {535, "INCREMENT", ""},       {536, "DECREMENT", ""},            {537, "SET_ONE", ""},
    {538, "EQUAL_ZERO", ""},      {539, "EQUAL_ONE", ""},            {540, "ALWAYS", "Always"},
    {541, "NOT_ONE", ""},         {542, "NOT_ZERO", ""},             {543, "LEQUAL_ONE", ""},
    {544, "GEQUAL_ONE", ""},      {547, "SMOOTH", "Gouraud"},        {548, "FLAT", "Flat"},
    {549, "OFFSET_0", "0"},       {550, "OFFSET_1", "1"},            {551, "OFFSET_2", "2"},
    {552, "OFFSET_3", "3"},       {553, "OFFSET_4", "4"},            {554, "OFFSET_5", "5"},
    {555, "OFFSET_6", "6"},       {556, "OFFSET_7", "7"},            {557, "NEVER", "Never"},
    {558, "LESS", "Less"},        {559, "EQUAL", "Equal"},           {560, "LEQUAL", "LessEqual"},
    {561, "GREATER", "Greater"},  {562, "NOTEQUAL", "NotEqual"},     {563, "GEQUAL", "GreaterEqual"},
    {564, "SELECTARG1", "SelectArg1"}, {565, "SELECTARG2", "SelectArg2"}, {566, "LINEAR", "Linear"},
    {567, "BUMPENVMAPPING", "BumpEnvMap"}, {568, "CLAMP", "Clamp"},  {569, "REPEAT", "Wrap"},
};

struct GroupLines {
  int code;
  std::vector<const char*> lines;
};
// Zero times the source plus One times the destination leaves the colour target as it is, so
// passes with that blend do not change the colours.
const GroupLines kRenderTargetGroup[] = {
    {530, {"AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;", "StencilFunc = Always;",
           "StencilZFail = Keep;", "StencilFail = Keep;", "StencilEnable = True;", "ShadeMode = Flat;"}},
    {531, {"StencilEnable = False;", "ShadeMode = Gouraud;"}},
    {532, {"StencilEnable = True;", "StencilZFail = Keep;", "StencilFail = Keep;", "ShadeMode = Gouraud;"}},
    {533, {"AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;", "StencilFunc = Always;",
           "StencilZFail = Replace;", "StencilFail = Keep;", "StencilEnable = True;", "ShadeMode = Flat;"}},
    {534, {"AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;", "ZWriteEnable = True;"}},
};
const GroupLines kStencilGroup[] = {
    {535, {"StencilRef = 0x1;", "StencilMask = 0xffffffff;", "StencilWriteMask = 0xffffffff;", "StencilPass = Incr;"}},
    {536, {"StencilRef = 0x1;", "StencilMask = 0xffffffff;", "StencilWriteMask = 0xffffffff;", "StencilPass = Decr;"}},
    {537, {"StencilRef = 0x1;", "StencilMask = 0xffffffff;", "StencilWriteMask = 0xffffffff;", "StencilPass = Replace;"}},
    {538, {"StencilRef = 0x0;", "StencilFunc = Equal;", "StencilPass = Replace;"}},
    {539, {"StencilRef = 0x1;", "StencilFunc = Equal;", "StencilPass = Replace;"}},
    {540, {"StencilRef = 0x1;", "StencilFunc = Always;", "StencilPass = Replace;"}},
    {541, {"StencilRef = 0x1;", "StencilFunc = NotEqual;", "StencilPass = Replace;"}},
    {542, {"StencilRef = 0x0;", "StencilFunc = NotEqual;", "StencilPass = Replace;"}},
    {543, {"StencilRef = 0x1;", "StencilFunc = LessEqual;", "StencilPass = Replace;"}},
    {544, {"StencilRef = 0x1;", "StencilFunc = GreaterEqual;", "StencilPass = Replace;"}},
};

// The slot of an upper-cased key, or -1.
int FindStateSlot(const std::string& key) {
  size_t open = key.find('[');
  if (open != std::string::npos) {
    // Exactly one digit from 0 to 3 and the closing bracket may follow, so MIN[4] and MIN[1]X are
    // refused.
    if (key.size() != open + 3 || key[open + 1] < '0' || key[open + 1] > '3' || key[open + 2] != ']') return -1;
    // The comparison covers the whole name before the bracket, so a prefix of a key does not
    // match. MIN[1] finds row 9 and gives 9 * 4 + 1 = 37.
    for (int family = 0; family < 12; ++family)
      if (key.compare(0, open, kStagedKeys[family].key) == 0)
        return family * 4 + (key[open + 1] - '0');
    return -1;
  }
  for (int i = 0; i < kRenderStateSlots - kStagedSlots; ++i)
    if (key == kPlainKeys[i].key) return kStagedSlots + i;
  return -1;
}

// Not for the two group slots, whose effect name is null. Slot 37 gives MinFilter[1].
std::string StateEffectName(int slot) {
  if (slot < kStagedSlots)
    return Format("%s[%d]", kStagedKeys[slot / 4].effectName, slot % 4);
  return kPlainKeys[slot - kStagedSlots].effectName;
}

const ValueWord* FindValueWord(const std::string& word) {
  for (const ValueWord& row : kValueWords)
    if (word == row.word) return &row;
  return nullptr;
}

// Null for a code without a row, such as 545; codes that come from FindValueWord do have one.
const ValueWord* FindValueCode(int code) {
  for (const ValueWord& row : kValueWords)
    if (row.code == code) return &row;
  return nullptr;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code of an upper-cased value word, a number written 0x0 to 0xFF, or -1.
int ParseStateValue(const std::string& word) {
  if (const ValueWord* row = FindValueWord(word)) return row->code;
  // The text is upper-cased, hence 0X; at least one digit must follow it.
  if (word.size() < 3 || word.compare(0, 2, "0X") != 0) return -1;
  int value = 0;
  for (size_t i = 2; i < word.size(); ++i) {
    int digit = HexDigitValue(word[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
    // Testing after each digit keeps value small however long the text is: 0x100 runs 1, 16, 256
    // and stops.
    if (value > 255) return -1;
  }
  return value;
}

// A key takes numbers and the words of its kind; the two group keys take any word and write
// lines only for their own.
bool FitsKey(int slot, int value) {
  if (value < 256 || slot == kRenderTargetSlot || slot == kStencilSlot) return true;
  return (WordKinds(value) & KeyKind(slot)) != 0;
}

enum class ValueRead { kValue, kHeader, kEnd };

// Reads the value word of a pair. A header in its place is not consumed: the section ends there.
ValueRead ReadValueWord(const std::string& script, size_t* position, std::string* word) {
  // Taken anew for each word, so that a header after blank words is put back at its own place
  // rather than at the first blank.
  size_t before;
  do {  // a word of carriage returns alone (a blank CR LF line) is no word
    before = *position;
    if (!shader_text::NextWord(script, position, word)) return ValueRead::kEnd;
    *word = shader_text::StripBlanks(*word);
  } while (word->empty());
  if ((*word)[0] == '[') {
    *position = before;
    return ValueRead::kHeader;
  }
  return ValueRead::kValue;
}

// A value without a row, kUndefinedState included, appends nothing.
void AppendGroup(const GroupLines* group, size_t count, int value, std::vector<std::string>* lines) {
  for (size_t i = 0; i < count; ++i)
    if (group[i].code == value)
      for (const char* line : group[i].lines) lines->push_back(line);
}

}  // namespace

void ResetRenderStates(RenderStateBlock* block) {
  // Zero is a valid number and a valid texture index, so neither can mean unset.
  for (int& value : block->value) value = kUndefinedState;
  for (int& texture : block->texture) texture = -1;
}

bool ParseRenderStates(const std::string& script, size_t* position,
                       const std::vector<std::string>& textureNames, RenderStateBlock* block,
                       std::vector<std::string>* messages) {
  // A rejected pair clears this but parsing goes on, so one run can report several bad pairs of
  // the section.
  bool accepted = true;
  auto reject = [&](const std::string& quoted) {
    messages->push_back(Format("Error: RS:'%s'", quoted.c_str()));
    accepted = false;
  };
  std::string word;
  for (;;) {
    size_t before = *position;
    if (!shader_text::NextWord(script, position, &word)) return accepted;
    std::string key = shader_text::UpperCase(shader_text::StripBlanks(word));
    if (key.empty()) continue;
    if (key[0] == '[') {
      *position = before;
      return accepted;
    }
    if (key.compare(0, 8, "TEXTURE[") == 0) {
      int stage = -1;
      // Comparing against the written-out key accepts TEXTURE[0] to TEXTURE[7] and nothing looser,
      // such as a leading zero.
      for (int s = 0; s < kDeviceTextureStages; ++s)
        if (key == Format("TEXTURE[%d]", s)) stage = s;
      if (stage < 0) {
        reject(key);
        continue;
      }
      std::string name;
      ValueRead read = ReadValueWord(script, position, &name);
      if (read != ValueRead::kValue) {
        reject(read == ValueRead::kHeader ? shader_text::UpperCase(name) : key);
        if (read == ValueRead::kHeader) return accepted;
        continue;
      }
      // Names are compared in the script's own case, and if a name is declared twice the last one
      // is taken.
      int found = -1;
      for (size_t i = 0; i < textureNames.size(); ++i)
        if (textureNames[i] == name) found = static_cast<int>(i);
      if (found < 0) {
        reject(name);
        continue;
      }
      block->texture[stage] = found;
      continue;
    }
    int slot = FindStateSlot(key);
    if (slot < 0) continue;  // keys no row knows are skipped
    std::string valueWord;
    ValueRead read = ReadValueWord(script, position, &valueWord);
    if (read != ValueRead::kValue) {
      reject(read == ValueRead::kHeader ? shader_text::UpperCase(valueWord) : key);
      if (read == ValueRead::kHeader) return accepted;
      continue;
    }
    std::string upper = shader_text::UpperCase(valueWord);
    int value = ParseStateValue(upper);
    // ZFUNC ALWAYS is slot 55 and code 540, which shares kCompare with the key; ZFUNC LINEAR has
    // no common bit and is rejected.
    if (value < 0 || !FitsKey(slot, value)) {
      reject(upper);
      continue;
    }
    // A later pair for the same key replaces the earlier one, and UNDEFINED sets the slot back to
    // unset.
    block->value[slot] = value;
  }
}

void WriteRenderStates(const RenderStateBlock& block, const std::vector<std::string>& textureNames,
                       std::vector<std::string>* lines) {
  for (int stage = 0; stage < kTextureStages; ++stage)
    if (block.texture[stage] >= 0)
      lines->push_back(Format("Texture[%d] = <%s>;", stage, textureNames[block.texture[stage]].c_str()));
  for (int slot = 0; slot <= kLastWrittenSlot; ++slot) {
    int value = block.value[slot];
    if (value == kUndefinedState) continue;
    // Numbers get two hex digits, so 5 becomes 0x05. A code must have a row in kValueWords,
    // because the result of the lookup is used directly.
    std::string text = value < 256 ? Format("0x%02X", value) : FindValueCode(value)->effectValue;
    lines->push_back(Format("%s = %s;", StateEffectName(slot).c_str(), text.c_str()));
  }
  // The groups follow the single states, so an AlphaBlendEnable from a render target group comes
  // after the one from slot 48.
  AppendGroup(kStencilGroup, sizeof kStencilGroup / sizeof kStencilGroup[0], block.value[kStencilSlot], lines);
  AppendGroup(kRenderTargetGroup, sizeof kRenderTargetGroup / sizeof kRenderTargetGroup[0],
              block.value[kRenderTargetSlot], lines);
  lines->push_back("");
}
