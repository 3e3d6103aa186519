// Effect text parser: parameter declarations, techniques, passes and their assignments.
//
//   TEXTURE tex;  MATRIX WORLD;  VECTOR color;  DWORD coord0;
//   TECHNIQUE T0 {
//     PASS P0 {
//       Texture[0] = <tex>;  ColorOp[0] = Modulate;  TexCoordIndex[1] = <coord0>;  AlphaRef = 0x80;
//       VertexShaderConstant4[0] = <WORLD>;  VertexShaderConstant1[8] = { 0.5f, 0, 0, 1 };
//       VertexShader = decl { stream 0; float v0[3]; d3dcolor v5[1]; } asm { vs.1.1 ... };
//       PixelShader = asm { ps.1.4 ... };
//     }
//   }
//
// Keywords, state names and value words are matched without regard to case; parameter,
// technique and pass names keep theirs. "//" and "/* */" are comments outside asm blocks.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/effect_states.h"
#include "platform/gfx/ps14_program.h"
#include "platform/gfx/shader_asm_text.h"

namespace d3d8 {

namespace {

constexpr int kMaxStages = 8;
constexpr int kMaxDeclRegisters = 16;

enum class TokenKind { End, Word, Number, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  int line = 1;
};

class Parser {
 public:
  // The text is copied, so the caller's buffer is not needed once the parser exists. strnlen ends
  // the copy at the first NUL, or at length when there is none.
  Parser(const char* text, size_t length) : text_(text, strnlen(text, length)) {}

  bool Parse(EffectDescription* effect, std::string* error) {
    effect_ = effect;
    bool ok = ParseEffect();
    if (!ok && error) *error = "effect line " + std::to_string(errorLine_) + ": " + error_;
    return ok;
  }

 private:
  // --- tokens ------------------------------------------------------------------------------

  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (text_.compare(pos_, 2, "//") == 0) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (text_.compare(pos_, 2, "/*") == 0) {
        size_t end = text_.find("*/", pos_ + 2);
        size_t stop = end == std::string::npos ? text_.size() : end + 2;
        for (size_t i = pos_; i < stop; ++i) line_ += text_[i] == '\n';
        pos_ = stop;
      } else {
        return;
      }
    }
  }

  // The first character decides the kind: a letter or underscore starts a word, a digit, '-' or
  // '.' a number, and anything else is punctuation of one character. Numbers are taken loosely
  // here and checked later by ReadUnsigned or AsmParseFloat. At the end of the text the token
  // keeps its default kind, End.
  Token Next() {
    SkipBlanksAndComments();
    Token t;
    t.line = line_;
    if (pos_ >= text_.size()) return t;
    char c = text_[pos_];
    size_t start = pos_;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
      t.kind = TokenKind::Word;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      ++pos_;
      // Letters are taken in, so that 0x80 and 0.5f stay one token. A sign continues the number
      // just after an e: 1e-3 is one token, while 1-3 splits into 1 and -3.
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
                                     ((text_[pos_] == '-' || text_[pos_] == '+') &&
                                      (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E')))) {
        ++pos_;
      }
      t.kind = TokenKind::Number;
    } else {
      ++pos_;
      t.kind = TokenKind::Punct;
    }
    t.text = text_.substr(start, pos_ - start);
    return t;
  }

  // Position and line are put back together; with the position alone, newlines skipped on the way
  // would be counted twice.
  Token Peek() {
    size_t pos = pos_;
    int line = line_;
    Token t = Next();
    pos_ = pos;
    line_ = line;
    return t;
  }

  // The first message is kept, because a caller may fail again with a vaguer one on the way out,
  // as ParseDeclaration does after ParseTarget. The result is false, so that callers can return it
  // directly.
  bool Fail(const std::string& what, int line) {
    if (error_.empty()) {
      error_ = what;
      errorLine_ = line;
    }
    return false;
  }

  bool Expect(const char* punct, Token* got = nullptr) {
    Token t = Next();
    if (got) *got = t;
    if (t.kind != TokenKind::Punct || t.text != punct) {
      return Fail(std::string("expected '") + punct + "' but found " + Describe(t), t.line);
    }
    return true;
  }

  static std::string Describe(const Token& t) {
    return t.kind == TokenKind::End ? "the end of the text" : "'" + t.text + "'";
  }

  static bool Is(const Token& t, const char* word) {
    return t.kind == TokenKind::Word && strcasecmp(t.text.c_str(), word) == 0;
  }

  static bool IsPunct(const Token& t, const char* punct) {
    return t.kind == TokenKind::Punct && t.text == punct;
  }

  // Decimal or hexadecimal, up to 0xffffffff.
  static bool ReadUnsigned(const std::string& text, uint32_t* value) {
    // A bare 0x is too short to count as hexadecimal and fails at the x. A leading zero does not
    // mean octal: 010 is ten.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t i = hex ? 2 : 0;
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      // Signs and decimal points have no digit value, so -1 and 1.5 are refused.
      if (digit < 0) return false;
      v = v * (hex ? 16 : 10) + digit;
      // Testing after each digit keeps v far from the 64-bit limit, however long the text is.
      // 4294967295 passes and 4294967296 fails.
      if (v > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
  }

  // --- structure ---------------------------------------------------------------------------

  bool ParseEffect() {
    // The text is read once from top to bottom, so a parameter has to be declared above the
    // technique that refers to it.
    while (true) {
      Token t = Next();
      if (t.kind == TokenKind::End) return true;
      if (Is(t, "technique")) {
        if (!ParseTechnique()) return false;
        continue;
      }
      static const struct { const char* word; EffectParameterType type; } kTypes[] = {
          {"texture", EffectParameterType::Texture}, {"matrix", EffectParameterType::Matrix},
          {"vector", EffectParameterType::Vector}, {"dword", EffectParameterType::Dword}};
      bool declared = false;
      for (const auto& entry : kTypes) {
        if (!Is(t, entry.word)) continue;
        Token name = Next();
        if (name.kind != TokenKind::Word) return Fail("expected a parameter name after " + t.text, name.line);
        // Names are compared exactly, so tex and Tex are two parameters, although the keywords
        // around them ignore case.
        if (effect_->FindParameter(name.text) >= 0) return Fail("parameter '" + name.text + "' declared twice", name.line);
        if (!Expect(";")) return false;
        effect_->parameters.push_back({name.text, entry.type});
        declared = true;
      }
      if (!declared) return Fail("expected a parameter declaration or a technique, found " + Describe(t), t.line);
    }
  }

  bool ParseTechnique() {
    Token name = Next();
    if (name.kind != TokenKind::Word) return Fail("expected a technique name", name.line);
    if (effect_->FindTechnique(name.text) >= 0) return Fail("technique '" + name.text + "' defined twice", name.line);
    if (!Expect("{")) return false;
    EffectTechnique technique;
    technique.name = name.text;
    while (true) {
      Token t = Next();
      if (IsPunct(t, "}")) break;
      if (!Is(t, "pass")) return Fail("expected a pass or '}' in technique " + name.text + ", found " + Describe(t), t.line);
      Token passName = Next();
      if (passName.kind != TokenKind::Word) return Fail("expected a pass name", passName.line);
      for (const EffectPass& other : technique.passes) {
        if (other.name == passName.text) return Fail("pass '" + passName.text + "' defined twice", passName.line);
      }
      if (!Expect("{")) return false;
      EffectPass pass;
      pass.name = passName.text;
      while (!IsPunct(Peek(), "}")) {
        // Without this test the end of the text would reach ParseTarget and be reported as a
        // missing state name instead of an unclosed pass.
        if (Peek().kind == TokenKind::End) return Fail("pass " + pass.name + " is not closed", Peek().line);
        if (!ParseAssignment(&pass)) return false;
      }
      // Consumes the '}' that the loop condition merely peeked at.
      Next();
      technique.passes.push_back(std::move(pass));
    }
    effect_->techniques.push_back(std::move(technique));
    return true;
  }

  // <name> of a declared parameter of one of the allowed types.
  bool ParseParameterReference(std::initializer_list<EffectParameterType> allowed, int* parameter) {
    // The caller has already consumed the '<'.
    Token name = Next();
    if (name.kind != TokenKind::Word) return Fail("expected a parameter name after '<'", name.line);
    if (!Expect(">")) return false;
    int index = effect_->FindParameter(name.text);
    if (index < 0) return Fail("parameter '" + name.text + "' is not declared", name.line);
    for (EffectParameterType type : allowed) {
      if (effect_->parameters[index].type == type) {
        *parameter = index;
        return true;
      }
    }
    return Fail("parameter '" + name.text + "' has the wrong type here", name.line);
  }

  // Name, Name[index] or NameN[index]; returns the bare name and the index (-1 without one).
  bool ParseTarget(Token* nameToken, int* index) {
    *nameToken = Next();
    *index = -1;
    if (nameToken->kind != TokenKind::Word) return Fail("expected a state name, found " + Describe(*nameToken), nameToken->line);
    if (!IsPunct(Peek(), "[")) return true;
    Next();
    Token number = Next();
    uint32_t value = 0;
    // This bound just keeps the value well inside an int; the callers check it against their own
    // smaller ranges, such as 8 stages.
    if (number.kind != TokenKind::Number || !ReadUnsigned(number.text, &value) || value > 0xFFFF) {
      return Fail("bad index in " + nameToken->text + "[" + number.text + "]", number.line);
    }
    *index = static_cast<int>(value);
    return Expect("]");
  }

  // Shaders, Texture and the constants have a syntax of their own and are tried before the state
  // table. Assignments join the pass in text order, which is the order in which they are later
  // applied.
  bool ParseAssignment(EffectPass* pass) {
    Token name;
    int index = -1;
    if (!ParseTarget(&name, &index)) return false;
    if (!Expect("=")) return false;
    // The value is peeked at and not consumed, because each branch below reads it in its own way.
    Token value = Peek();
    if (IsPunct(value, ";")) return Fail("state " + name.text + " has no value", value.line);

    EffectAssignment a;
    a.line = name.line;
    if (Is(name, "VertexShader") || Is(name, "PixelShader")) {
      if (index >= 0) return Fail(name.text + " takes no index", name.line);
      return Is(name, "VertexShader") ? ParseVertexShader(pass, name.line) : ParsePixelShader(pass, name.line);
    }
    if (Is(name, "Texture")) {
      if (index < 0 || index >= kMaxStages) return Fail("Texture needs a stage 0 to 7", name.line);
      a.target = EffectTarget::Texture;
      a.stage = index;
      if (!Expect("<") || !ParseParameterReference({EffectParameterType::Texture}, &a.parameter)) return false;
      pass->assignments.push_back(a);
      return Expect(";");
    }
    // The first 20 characters are the bare name; ParseConstant reads what follows them as the
    // register count.
    if (name.text.size() >= 20 && strncasecmp(name.text.c_str(), "VertexShaderConstant", 20) == 0) {
      return ParseConstant(pass, name, index, a);
    }
    const EffectStateInfo* state = FindEffectState(name.text);
    if (!state) return Fail("unknown state '" + name.text + "'", name.line);
    // A stage state must have an index and a render state must have none. index is -1 without
    // brackets, so both ColorOp without a stage and AlphaRef[0] fail here.
    if (state->perStage != (index >= 0)) {
      return Fail(state->perStage ? name.text + " needs a stage" : name.text + " takes no stage", name.line);
    }
    if (index >= kMaxStages) return Fail("stage " + std::to_string(index) + " is beyond stage 7", name.line);
    a.target = state->perStage ? EffectTarget::StageState : EffectTarget::RenderState;
    a.state = state->code;
    a.stage = state->perStage ? index : 0;
    Token t = Next();
    if (IsPunct(t, "<")) {
      // For a parameter, number stays 0 and the dword is looked up each time the pass is applied.
      if (!ParseParameterReference({EffectParameterType::Dword}, &a.parameter)) return false;
    } else if (t.kind == TokenKind::Number) {
      if (!ReadUnsigned(t.text, &a.number)) return Fail("bad value '" + t.text + "' for " + name.text, t.line);
    } else if (t.kind != TokenKind::Word || !FindEffectValueWord(state->kind, t.text, &a.number)) {
      return Fail("bad value " + Describe(t) + " for " + name.text, t.line);
    }
    pass->assignments.push_back(a);
    return Expect(";");
  }

  // VertexShaderConstant[r], VertexShaderConstantN[r] (N registers) = <MATRIX, VECTOR or DWORD> | { floats }.
  bool ParseConstant(EffectPass* pass, const Token& name, int index, EffectAssignment a) {
    std::string count = name.text.substr(20);
    int registers = 0;
    if (!count.empty() && (count.size() != 1 || count[0] < '1' || count[0] > '4')) {
      return Fail("unknown state '" + name.text + "'", name.line);
    }
    // Without a digit registers stays 0, which means that the value decides the count.
    if (!count.empty()) registers = count[0] - '0';
    if (index < 0 || index >= kVs11Constants) return Fail(name.text + " needs a register 0 to 95", name.line);
    a.target = EffectTarget::VertexShaderConstant;
    a.state = static_cast<uint32_t>(index);
    Token t = Next();
    if (IsPunct(t, "<")) {
      if (!ParseParameterReference({EffectParameterType::Matrix, EffectParameterType::Vector, EffectParameterType::Dword},
                                   &a.parameter)) {
        return false;
      }
      bool matrix = effect_->parameters[a.parameter].type == EffectParameterType::Matrix;
      // A matrix fills four registers by default, but a count can shorten it:
      // VertexShaderConstant3 loads just its first three columns.
      if (registers == 0) registers = matrix ? 4 : 1;
      if (!matrix && registers != 1) return Fail("a vector or a dword fills one register", name.line);
    } else if (IsPunct(t, "{")) {
      // The list needs at least one number, and a number after each comma, so { } and { 1, } both
      // fail.
      while (true) {
        Token number = Next();
        float v = 0;
        if (number.kind != TokenKind::Number || !AsmParseFloat(number.text, &v)) {
          return Fail("bad number " + Describe(number) + " in " + name.text, number.line);
        }
        a.floats.push_back(v);
        Token separator = Next();
        if (IsPunct(separator, "}")) break;
        if (!IsPunct(separator, ",")) return Fail("expected ',' or '}' in " + name.text, separator.line);
      }
      // Rounds up to whole registers: 5 numbers give (5 + 3) / 4 = 2. The resize below then adds
      // three zeros, so that floats holds exactly registers * 4 entries, which ConstantRegisters
      // relies on when it copies them.
      if (registers == 0) registers = static_cast<int>((a.floats.size() + 3) / 4);
      if (a.floats.size() > static_cast<size_t>(registers) * 4) {
        return Fail("too many numbers for " + name.text, name.line);
      }
      a.floats.resize(static_cast<size_t>(registers) * 4, 0.0f);
    } else {
      return Fail("bad value " + Describe(t) + " for " + name.text, t.line);
    }
    // The first register was checked above, but the run can still go too far: four registers from
    // 93 would end at 96.
    if (index + registers > kVs11Constants) return Fail(name.text + " runs past register 95", name.line);
    a.registerCount = registers;
    pass->assignments.push_back(a);
    return Expect(";");
  }

  // The raw text of an asm block, from after its '{' to the matching '}'.
  bool ReadAsmBlock(std::string* body) {
    if (!Expect("{")) return false;
    // The first '}' ends the block wherever it stands, so the shader text cannot contain one, not
    // even in a comment.
    size_t end = text_.find('}', pos_);
    if (end == std::string::npos) return Fail("asm block is not closed", line_);
    *body = text_.substr(pos_, end - pos_);
    // The body does not pass through Next, so its newlines are counted here.
    for (char c : *body) line_ += c == '\n';
    pos_ = end + 1;
    return true;
  }

  // Builds Direct3D 8 declaration tokens, in which a stream token applies to the registers after
  // it. "stream 0; float v0[3]; d3dcolor v5[1];" becomes stream 0, register 0 as FLOAT3, register
  // 5 as D3DCOLOR and the end token.
  bool ParseDeclaration(std::vector<uint32_t>* tokens) {
    if (!Expect("{")) return false;
    bool streamGiven = false;
    uint32_t seen = 0;
    while (true) {
      Token t = Next();
      if (IsPunct(t, "}")) break;
      if (Is(t, "stream")) {
        Token number = Next();
        uint32_t stream = 0;
        if (number.kind != TokenKind::Number || !ReadUnsigned(number.text, &stream) || stream > 15) {
          return Fail("bad stream number", number.line);
        }
        tokens->push_back(D3DVSD_STREAM(stream));
        streamGiven = true;
        if (!Expect(";")) return false;
        continue;
      }
      static const struct { const char* word; int size; D3DVSDT_TYPE type; } kTypes[] = {
          {"float", 1, D3DVSDT_FLOAT1}, {"float", 2, D3DVSDT_FLOAT2}, {"float", 3, D3DVSDT_FLOAT3},
          {"float", 4, D3DVSDT_FLOAT4}, {"d3dcolor", 1, D3DVSDT_D3DCOLOR}, {"ubyte", 4, D3DVSDT_UBYTE4},
          {"short", 2, D3DVSDT_SHORT2}, {"short", 4, D3DVSDT_SHORT4}};
      Token reg;
      int size = -1;
      // v0[3] has the same shape as an indexed state, so ParseTarget reads it, and its index is
      // the component count. Without brackets size stays -1, which matches no entry of kTypes and
      // fails below.
      if (t.kind != TokenKind::Word || !ParseTarget(&reg, &size)) {
        return Fail("expected a declaration line, found " + Describe(t), t.line);
      }
      size_t at = 1;
      int index = 0;
      std::string regName = AsmLower(reg.text);
      // Reading starts at position 1, behind the v, and has to reach the end of the name, so that
      // v1x is refused.
      if (regName.empty() || regName[0] != 'v' || !AsmReadIndex(regName, &at, kMaxDeclRegisters, &index) ||
          at != regName.size()) {
        return Fail("bad input register '" + reg.text + "'", reg.line);
      }
      // One bit per input register. The mask is not cleared at a stream line, so a register can be
      // declared just once in the whole declaration, whatever the stream.
      if (seen & (1u << index)) return Fail("input " + reg.text + " declared twice", reg.line);
      seen |= 1u << index;
      bool known = false;
      for (const auto& entry : kTypes) {
        if (Is(t, entry.word) && entry.size == size) {
          // A register that comes before any stream line belongs to stream 0, and that token has
          // to stand ahead of it.
          if (!streamGiven) {
            tokens->push_back(D3DVSD_STREAM(0));
            streamGiven = true;
          }
          tokens->push_back(D3DVSD_REG(static_cast<DWORD>(index), entry.type));
          known = true;
        }
      }
      if (!known) return Fail("unknown input type " + t.text + "[" + std::to_string(size) + "]", t.line);
      if (!Expect(";")) return false;
    }
    tokens->push_back(D3DVSD_END());
    return true;
  }

  bool ParseVertexShader(EffectPass* pass, int line) {
    if (pass->hasVertexShader) return Fail("the pass sets its vertex shader twice", line);
    Token t = Next();
    if (!Is(t, "decl")) return Fail("expected decl { ... } after VertexShader =", t.line);
    EffectVertexShader& shader = pass->vertexShader;
    if (!ParseDeclaration(&shader.declaration)) return false;
    // The asm block is optional. Without it source stays empty, and the effect object creates the
    // shader from the declaration alone.
    if (Is(Peek(), "asm")) {
      Next();
      int asmLine = line_;
      if (!ReadAsmBlock(&shader.source)) return false;
      std::string why;
      // Assembling here turns a bad shader into a parse failure, reported at the line of the asm
      // keyword.
      if (!AssembleVs11(shader.source, &shader.program, &why)) return Fail(why, asmLine);
    }
    pass->hasVertexShader = true;
    EffectAssignment a;
    a.target = EffectTarget::VertexShader;
    a.line = line;
    // This assignment carries no value; it marks the place among the pass's other assignments
    // where the shader is set.
    pass->assignments.push_back(a);
    return Expect(";");
  }

  bool ParsePixelShader(EffectPass* pass, int line) {
    if (pass->hasPixelShader) return Fail("the pass sets its pixel shader twice", line);
    Token t = Next();
    if (!Is(t, "asm")) return Fail("expected asm { ... } after PixelShader =", t.line);
    int asmLine = line_;
    if (!ReadAsmBlock(&pass->pixelShader)) return false;
    // The program serves to check the text and is then dropped; the pass keeps the source, from
    // which the device creates the shader.
    Ps14Program program;
    std::string why;
    if (!AssemblePs14(pass->pixelShader, &program, &why)) return Fail(why, asmLine);
    pass->hasPixelShader = true;
    EffectAssignment a;
    a.target = EffectTarget::PixelShader;
    a.line = line;
    pass->assignments.push_back(a);
    return Expect(";");
  }

  std::string text_;
  size_t pos_ = 0;
  int line_ = 1;
  EffectDescription* effect_ = nullptr;
  std::string error_;
  int errorLine_ = 0;
};

}  // namespace

// Compares with regard to case. The parser refuses a second parameter of the same name, so in a
// parsed effect the first match is the single one.
int EffectDescription::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int EffectDescription::FindTechnique(const std::string& name) const {
  for (size_t i = 0; i < techniques.size(); ++i) {
    if (techniques[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The description is emptied at the start and again on failure, so the caller does not see a
// partly read effect. A null text is refused before the Parser is built, because its constructor
// reads the text at once.
bool ParseEffect(const char* text, size_t length, EffectDescription* effect, std::string* error) {
  *effect = EffectDescription();
  if (!text) {
    if (error) *error = "no effect text";
    return false;
  }
  Parser parser(text, length);
  bool ok = parser.Parse(effect, error);
  if (!ok) *effect = EffectDescription();
  return ok;
}

}  // namespace d3d8
