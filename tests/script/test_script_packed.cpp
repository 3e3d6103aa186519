// Packed script files, made with zlib as the reference encoder: "zzz" holds raw DEFLATE data
// of the text, "zzw" a packed record whose bytes were de-interleaved and delta-coded first.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/script/reader.h"
#include "tests/script/test_host.h"

namespace {
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& in) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The inverse of filter 1: delta with stride 2, then even bytes first, odd bytes after.
std::vector<uint8_t> Filter1(const std::string& text) {
  size_t n = text.size();
  std::vector<uint8_t> delta(n), out(n);
  for (size_t i = 0; i < n; ++i)
    delta[i] = static_cast<uint8_t>(text[i] - (i >= 2 ? text[i - 2] : 0));
  for (size_t i = 0; i < n / 2; ++i) {
    out[i] = delta[2 * i];
    out[n / 2 + i] = delta[2 * i + 1];
  }
  return out;
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

std::vector<uint8_t> PackedFile(char kind, uint32_t unpackedSize, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> file = {'z', 'z', static_cast<uint8_t>(kind), 0};
  PutU32(&file, unpackedSize);
  PutU32(&file, static_cast<uint32_t>(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

const std::string kScript =
    "programTest\r\n{\r\nint r;\r\nvoid LOOP()\r\n{\r\nr=41+1;\r\nAddTeam(\"Est\");\r\n}\r\n}\r\n";

std::string Read(const std::vector<uint8_t>& file) {
  ScriptStream stream;
  stream.LoadFileBytes(file.data(), file.size());
  return std::string(stream.data ? stream.data : "", stream.size);
}

TEST(PackedScripts, RawDeflateFile) {
  std::vector<uint8_t> text(kScript.begin(), kScript.end());
  EXPECT_EQ(Read(PackedFile('z', static_cast<uint32_t>(text.size()), RawDeflate(text))), kScript);
}

TEST(PackedScripts, FilteredRecordFile) {
  ASSERT_EQ(kScript.size() % 2, 0u);
  EXPECT_EQ(Read(PackedFile('w', static_cast<uint32_t>(kScript.size()), RawDeflate(Filter1(kScript)))),
            kScript);
}

TEST(PackedScripts, OtherFilesArePlainText) {
  std::string text = "zzzx programTest";
  EXPECT_EQ(Read(std::vector<uint8_t>(text.begin(), text.end())), text);
  std::string empty;
  EXPECT_EQ(Read(std::vector<uint8_t>()), empty);
}

TEST(PackedScripts, BadHeadersGiveAnEmptyScript) {
  std::vector<uint8_t> text(kScript.begin(), kScript.end());
  std::vector<uint8_t> good = PackedFile('z', static_cast<uint32_t>(text.size()), RawDeflate(text));
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 9);
  EXPECT_EQ(Read(shortHeader), "");
  std::vector<uint8_t> lyingSize = good;
  lyingSize[8] = 0xFF;  // packed size beyond the file
  EXPECT_EQ(Read(lyingSize), "");
  std::vector<uint8_t> hugeText = good;
  hugeText[7] = 0x7F;   // unpacked size of 2 GB
  EXPECT_EQ(Read(hugeText), "");
  // A damaged payload still gives a text of the stated size, and compiling it is safe.
  std::vector<uint8_t> damaged = good;
  for (size_t i = 14; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
  std::string text2 = Read(damaged);
  EXPECT_LE(text2.size(), kScript.size());
  CompiledBlock block(text2);
  block.Run("LOOP");
}

TEST(PackedScripts, ProgramFromAPackedFileOnDisk) {
  std::vector<uint8_t> text(kScript.begin(), kScript.end());
  std::vector<uint8_t> file = PackedFile('z', static_cast<uint32_t>(text.size()), RawDeflate(text));
  const char* path = "packed_test_script.pl";
  FILE* out = std::fopen(path, "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  Program program;
  CurrentProgram = &program;
  SectionEntry table[] = {{13, "programTest", nullptr, nullptr, nullptr, nullptr},
                          {0, nullptr, nullptr, nullptr, nullptr, nullptr}};
  LoadSections(table, path);
  ASSERT_TRUE(program.LinkAndCompile(TestBuiltins, TestHostVariables));
  TestHost::Reset();
  int32_t record[kRuleFieldCount] = {};
  program.loop->Run(record);
  EXPECT_EQ(program.OwnInstance().Cell(0).intValue, 42);
  ASSERT_EQ(TestHost::CallsOf("AddTeam").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("AddTeam")[0].texts[0], "Est");
  std::remove(path);

  Program missing;
  CurrentProgram = &missing;
  LoadSections(table, "no_such_script.pl");
  EXPECT_FALSE(missing.LinkAndCompile(TestBuiltins, TestHostVariables));
}
}  // namespace
