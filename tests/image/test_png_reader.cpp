// The PNG reader against libpng: the same pixels for every colour type, filter, chunk
// layout and size libpng writes; clean refusals and no overrun on damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib3d/image/png_reader.h"
#include "tests/image/image_samples.h"
#include "tests/image/libpng_oracle.h"

namespace {

// The outcome of one decoder call, in a form that can be compared after the decoder's own buffer
// has been freed.
struct Decoded {
  bool ok = false;
  CImage image;
  // Copied from the decoder's buffer before it is freed; stays empty when the decoder left no
  // pixels, so a size check catches that.
  std::vector<uint8_t> rgba;
};

// Runs DecodePng on a file in memory and frees its buffer on both outcomes, so callers have
// nothing to release. Read the pixels from rgba, since image.pixels is gone by the time this
// returns.
Decoded Decode(const std::vector<uint8_t>& png) {
  Decoded d;
  d.ok = DecodePng(png.data(), png.size(), &d.image);
  if (d.image.pixels) {
    d.rgba.assign(d.image.pixels, d.image.pixels + static_cast<size_t>(d.image.width) * d.image.height * 4);
  }
  FreeImage(&d.image);
  return d;
}

// The filter byte of every row of a non-interlaced file, read through zlib.
std::vector<int> RowFilters(const std::vector<uint8_t>& png, size_t rowBytes, int height) {
  // The IDAT chunks of a PNG hold consecutive pieces of a single zlib stream, so they must be
  // joined in file order before uncompress can read them.
  std::vector<uint8_t> joined;
  for (const PngChunk& chunk : SplitChunks(png)) {
    if (chunk.type == "IDAT") joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
  }
  // Each row is stored as one filter byte and then its samples. A 37 x 23 RGB picture has rows of
  // 1 + 111 bytes, 2576 in all, with filter bytes at 0, 112, 224 and so on.
  std::vector<uint8_t> raw((rowBytes + 1) * height);
  uLongf size = raw.size();
  std::vector<int> filters;
  // A stream that does not inflate gives an empty list, which the caller notices by comparing its
  // length with the height.
  if (uncompress(raw.data(), &size, joined.data(), joined.size()) != Z_OK) return filters;
  for (int y = 0; y < height; ++y) filters.push_back(raw[(rowBytes + 1) * y]);
  return filters;
}

// libpng is told its filter through PNG_FILTER_* mask bits, while the file stores a number from 0
// to 4 in front of each row. This converts the first into the second, with None as the default.
int FilterNumber(int filterBit) {
  switch (filterBit) {
    case PNG_FILTER_SUB:
      return 1;
    case PNG_FILTER_UP:
      return 2;
    case PNG_FILTER_AVG:
      return 3;
    case PNG_FILTER_PAETH:
      return 4;
    default:
      return 0;
  }
}

// Each picture is encoded by libpng, decoded by libpng and checked against the known source, and
// only then decoded by DecodePng. A failure in the last comparison therefore points at DecodePng
// and not at the reference.
TEST(PngReader, MatchesLibpngForEveryColourTypeFilterAndChunkLayout) {
  const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                             PNG_COLOR_TYPE_RGB_ALPHA};
  const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {37, 23}, {5, 64}, {64, 64}};
  // Advances with each case, so no two cases share a seed.
  uint32_t seed = 1;
  int cases = 0;
  for (const int colourType : colourTypes) {
    for (const int filter : filters) {
      for (const auto& size : sizes) {
        for (const bool split : {false, true}) {
          const OracleImage source = SampleImage(size.width, size.height, colourType, seed++);
          OracleWriteOptions options;
          options.filter = filter;
          options.extraChunks = split;
          // 64 bytes is small enough to cut all but tiny pictures into several IDAT chunks; 0
          // leaves libpng's own buffer size in place.
          options.idatBytes = split ? 64 : 0;
          const std::vector<uint8_t> png = LibpngEncode(source, options);
          SCOPED_TRACE("colour type " + std::to_string(colourType) + ", filter " + std::to_string(FilterNumber(filter)) +
                       ", " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                       (split ? ", split IDAT and extra chunks" : ""));
          ASSERT_FALSE(png.empty());
          int idats = 0;
          size_t idatBytes = 0;
          for (const PngChunk& chunk : SplitChunks(png)) {
            if (chunk.type != "IDAT") continue;
            ++idats;
            idatBytes += chunk.data.size();
          }
          // A 1x1 picture compresses to less than 64 bytes and fits in one chunk, so several
          // chunks are demanded only when the data cannot fit in one.
          if (split && idatBytes > 64) {
            ASSERT_GT(idats, 1);
          }
          // libpng may choose None for the first row; every later row uses the filter.
          const std::vector<int> rowFilters = RowFilters(png, size.width * OracleChannels(colourType), size.height);
          ASSERT_EQ(static_cast<int>(rowFilters.size()), size.height);
          for (int y = 1; y < size.height; ++y) ASSERT_EQ(rowFilters[y], FilterNumber(filter)) << "row " << y;

          std::vector<uint8_t> reference;
          int w = 0, h = 0;
          ASSERT_TRUE(LibpngDecodeRgba(png.data(), png.size(), &reference, &w, &h));
          ASSERT_EQ(reference, ExpectedRgba(source));

          CImage image;
          ASSERT_TRUE(DecodePng(png.data(), png.size(), &image));
          EXPECT_EQ(image.width, size.width);
          EXPECT_EQ(image.height, size.height);
          // A palette picture must report neither alpha nor grey, even if its entries happen to
          // look grey.
          EXPECT_EQ(image.hasAlpha, colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 1 : 0);
          EXPECT_EQ(image.grey, colourType == PNG_COLOR_TYPE_GRAY ? 1 : 0);
          const std::vector<uint8_t> ours(image.pixels, image.pixels + reference.size());
          EXPECT_EQ(ours, reference);
          FreeImage(&image);
          ++cases;
        }
      }
    }
  }
  // 4 colour types x 5 filters x 4 sizes x 2 chunk layouts. Extending one of the lists means
  // changing this number too.
  EXPECT_EQ(cases, 160);
}

TEST(PngReader, ShortPaletteLeavesTheMissingEntriesBlack) {
  OracleImage source = SampleImage(16, 16, PNG_COLOR_TYPE_PALETTE, 7, 16);
  // Puts the last entry that survives the cut at the first pixel, so the checks at the end have a
  // known place to look.
  source.samples[0] = 3;
  std::vector<PngChunk> chunks = SplitChunks(LibpngEncode(source, {}));
  for (PngChunk& chunk : chunks) {
    if (chunk.type == "PLTE") chunk.data.resize(4 * 3);  // four entries: indices 4-15 have none
  }
  // The expected picture gets the same four entries, which makes ExpectedRgba return black for
  // indices 4 to 15.
  source.palette.resize(4);
  const Decoded d = Decode(JoinChunks(chunks));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.rgba, ExpectedRgba(source));
  // Index 3 maps to the fourth entry, with alpha 255.
  EXPECT_EQ(d.rgba[0], source.palette[3].red);
  EXPECT_EQ(d.rgba[1], source.palette[3].green);
  EXPECT_EQ(d.rgba[2], source.palette[3].blue);
  EXPECT_EQ(d.rgba[3], 255);
}

// Rewrites only the filter bytes of a Paeth-filtered file and leaves the filtered samples alone.
// The source picture comes back only if the reader undoes the unknown types exactly as it undoes
// type 4.
TEST(PngReader, RowFilterTypesAboveFourAreTakenAsPaeth) {
  const OracleImage source = SampleImage(20, 12, PNG_COLOR_TYPE_RGB, 9);
  OracleWriteOptions options;
  options.filter = PNG_FILTER_PAETH;
  std::vector<PngChunk> chunks = SplitChunks(LibpngEncode(source, options));
  const size_t rowBytes = 20 * 3;
  std::vector<uint8_t> raw((rowBytes + 1) * 12);
  for (PngChunk& chunk : chunks) {
    if (chunk.type != "IDAT") continue;
    uLongf size = raw.size();
    // Inflating chunk by chunk works because the 61 * 12 = 732 raw bytes are few enough for libpng
    // to put the whole stream into one IDAT.
    ASSERT_EQ(uncompress(raw.data(), &size, chunk.data.data(), chunk.data.size()), Z_OK);
    for (int y = 0; y < 12; ++y) {
      // Gives a different type to each row, 5 for row 0, 25 for row 1 and up to 225 for row 11,
      // all above 4 and within a byte. A first row that libpng left at None keeps its 0.
      if (raw[(rowBytes + 1) * y] == 4) raw[(rowBytes + 1) * y] = static_cast<uint8_t>(5 + y * 20);
    }
    // compress needs room for the worst case and then sets packed to the size it really used,
    // hence a resize before and another after.
    uLongf packed = compressBound(raw.size());
    chunk.data.resize(packed);
    ASSERT_EQ(compress(chunk.data.data(), &packed, raw.data(), raw.size()), Z_OK);
    chunk.data.resize(packed);
  }
  const Decoded d = Decode(JoinChunks(chunks));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.rgba, ExpectedRgba(source));
}

// A valid 24 x 10 RGB file from libpng, cut into chunks, for the damage cases.
std::vector<PngChunk> ValidChunks(size_t idatBytes = 0) {
  // With no extra chunks requested the list is IHDR, IDAT, IEND, or several IDATs when idatBytes
  // is small. The edits below rely on these positions.
  OracleWriteOptions options;
  options.filter = PNG_FILTER_PAETH;
  options.idatBytes = idatBytes;
  // The damaged-data test rebuilds this picture from the same size, colour type and seed to know
  // the right pixels, so change both together.
  return SplitChunks(LibpngEncode(SampleImage(24, 10, PNG_COLOR_TYPE_RGB, 3), options));
}

// Returns the first chunk of that type, or null if there is none. The pointer goes into the
// vector, so an insert or erase may invalidate it.
PngChunk* Find(std::vector<PngChunk>* chunks, const char* type) {
  for (PngChunk& chunk : *chunks) {
    if (chunk.type == type) return &chunk;
  }
  return nullptr;
}

// Offset 0 is the width and offset 4 the height, both stored big-endian. JoinChunks recomputes the
// CRC afterwards, so the altered value reaches the reader's size checks instead of failing as a
// damaged chunk.
void SetIhdrWord(std::vector<PngChunk>* chunks, size_t offset, uint32_t value) {
  PutBigEndian32(Find(chunks, "IHDR")->data.data() + offset, value);
}

// Makes files in PNG variants that the reader is expected to refuse. Only the format matters here,
// so the sample values are arbitrary.
std::vector<uint8_t> LibpngFile(int colourType, int bitDepth, bool interlaced) {
  OracleImage image = SampleImage(8, 8, colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? PNG_COLOR_TYPE_GRAY_ALPHA : colourType, 5);
  image.bitDepth = bitDepth;
  // A 16-bit sample takes two bytes: 8 x 8 RGB grows from 192 to 384 bytes, the new half filled
  // with a constant.
  if (bitDepth == 16) image.samples.resize(image.samples.size() * 2, 0x5A);
  // Two 4-bit pixels share a byte, so 64 samples shrink to 32 bytes, and a 4-bit index can reach
  // no more than 16 palette entries.
  if (bitDepth < 8) {
    for (uint8_t& s : image.samples) s &= 0x0F;
    image.samples.resize(image.samples.size() / 2);
    image.palette.resize(16);
  }
  OracleWriteOptions options;
  options.interlaced = interlaced;
  return LibpngEncode(image, options);
}

TEST(PngReader, RefusesWhatItDoesNotRead) {
  struct Case {
    const char* why;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  // Starts each case from a fresh valid file, so that it differs only by its own edit. CRCs are
  // recomputed unless the edit sets keepCrc.
  auto edited = [&](const char* why, auto edit) {
    std::vector<PngChunk> chunks = ValidChunks();
    edit(&chunks);
    cases.push_back({why, JoinChunks(chunks)});
  };
  std::vector<uint8_t> badSignature = JoinChunks(ValidChunks());
  badSignature[1] = 'p';
  cases.push_back({"wrong signature", badSignature});
  cases.push_back({"empty file", {}});
  cases.push_back({"signature only", std::vector<uint8_t>(badSignature.begin(), badSignature.begin() + 8)});
  std::vector<uint8_t> cutHeader = JoinChunks(ValidChunks());
  // The signature (8), length (4), type (4) and IHDR data (13) make 29 bytes, so a cut at 30
  // leaves just one of the four CRC bytes.
  cutHeader.resize(30);
  cases.push_back({"header cut before its CRC", cutHeader});
  edited("bad IHDR CRC", [](std::vector<PngChunk>* c) {
    // Without keepCrc, JoinChunks would replace the wrong CRC with a correct one and the file
    // would be valid again.
    Find(c, "IHDR")->keepCrc = true;
    Find(c, "IHDR")->crc ^= 1;
  });
  // JoinChunks writes the new length and a matching CRC, so the wrong IHDR size is the only thing
  // left to refuse.
  edited("IHDR of 12 bytes", [](std::vector<PngChunk>* c) { Find(c, "IHDR")->data.resize(12); });
  edited("IHDR of 14 bytes", [](std::vector<PngChunk>* c) { Find(c, "IHDR")->data.push_back(0); });
  edited("IHDR not first", [](std::vector<PngChunk>* c) {
    // The chunk is well formed, a keyword, a zero byte and a text; only its place before IHDR is
    // wrong.
    c->insert(c->begin(), PngChunk{"tEXt", {'a', 0, 'b'}});
  });
  const struct {
    const char* why;
    size_t offset;
    uint32_t value;
  } sizes[] = {{"width 0", 0, 0},          {"height 0", 4, 0},          {"width 16385", 0, 16385},
               {"height 16385", 4, 16385}, {"width 2^31", 0, 0x80000000}, {"height 2^32 - 1", 4, 0xFFFFFFFF},
               {"both sides 2^16", 0, 0x10000}};
  for (const auto& s : sizes) {
    edited(s.why, [&](std::vector<PngChunk>* c) {
      SetIhdrWord(c, s.offset, s.value);
      // A table row holds a single word, so the case that needs both sides sets its height here.
      if (s.offset == 0 && s.value == 0x10000) SetIhdrWord(c, 4, 0x10000);
    });
  }
  const struct {
    const char* why;
    size_t offset;
    uint8_t value;
  } fields[] = {{"colour type 1", 9, 1}, {"colour type 5", 9, 5}, {"colour type 7", 9, 7},
                {"colour type 4", 9, 4}, {"compression 1", 10, 1}, {"filter method 1", 11, 1},
                {"interlace 1", 12, 1},  {"bit depth 16", 8, 16}, {"bit depth 1", 8, 1}};
  for (const auto& f : fields) {
    edited(f.why, [&](std::vector<PngChunk>* c) { Find(c, "IHDR")->data[f.offset] = f.value; });
  }
  // Unlike the edited headers above, these files have image data that belongs to their format.
  cases.push_back({"16-bit RGB from libpng", LibpngFile(PNG_COLOR_TYPE_RGB, 16, false)});
  cases.push_back({"4-bit palette from libpng", LibpngFile(PNG_COLOR_TYPE_PALETTE, 4, false)});
  cases.push_back({"interlaced RGB from libpng", LibpngFile(PNG_COLOR_TYPE_RGB, 8, true)});
  cases.push_back({"grey with alpha from libpng", LibpngFile(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false)});

  for (const Case& c : cases) {
    CImage image;
    // A leftover value, to show that a refusal clears the caller's image and does not merely leave
    // it alone.
    image.width = 99;
    EXPECT_FALSE(DecodePng(c.file.data(), c.file.size(), &image)) << c.why;
    EXPECT_EQ(image.pixels, nullptr) << c.why;
    EXPECT_EQ(image.width, 0) << c.why;
    EXPECT_EQ(image.height, 0) << c.why;
  }
}

// Once the header is good, damage further on must not make the reader refuse: it returns a picture
// of full size in which undecoded samples are zero.
TEST(PngReader, DamagedImageDataGivesZerosWhereItIsMissing) {
  const OracleImage source = SampleImage(24, 10, PNG_COLOR_TYPE_RGB, 3);
  const std::vector<uint8_t> expected = ExpectedRgba(source);
  // What an RGB file gives when none of its data is decoded: colours are 0, but alpha is still
  // 255.
  std::vector<uint8_t> opaqueBlack(expected.size(), 0);
  for (size_t i = 3; i < opaqueBlack.size(); i += 4) opaqueBlack[i] = 255;

  struct Case {
    const char* why;
    std::vector<uint8_t> file;
    std::vector<uint8_t> pixels;  // empty: only the size and no crash are checked
  };
  std::vector<Case> cases;
  auto edited = [&](const char* why, auto edit, const std::vector<uint8_t>& pixels, size_t idatBytes = 0) {
    std::vector<PngChunk> chunks = ValidChunks(idatBytes);
    edit(&chunks);
    cases.push_back({why, JoinChunks(chunks), pixels});
  };
  edited("the IDAT CRC fails: nothing decoded", [](std::vector<PngChunk>* c) {
    Find(c, "IDAT")->keepCrc = true;
    // The data itself stays intact, so a reader that ignored the CRC would return the whole
    // picture and fail this case.
    Find(c, "IDAT")->crc ^= 0x100;
  }, opaqueBlack);
  edited("no IDAT", [](std::vector<PngChunk>* c) { c->erase(c->begin() + 1); }, opaqueBlack);
  edited("no IEND", [](std::vector<PngChunk>* c) { c->pop_back(); }, expected);
  edited("chunks after IEND", [](std::vector<PngChunk>* c) {
    // Reading must stop at IEND; these three bytes are not a continuation of the image stream.
    c->push_back(PngChunk{"IDAT", {1, 2, 3}});
    c->push_back(PngChunk{"zzZZ", {}});
  }, expected);
  edited("unknown chunks around the data", [](std::vector<PngChunk>* c) {
    c->insert(c->begin() + 1, PngChunk{"bKGD", {0, 0, 0, 0, 0, 0}});
    c->insert(c->end() - 1, PngChunk{"tIME", {7, 0xE8, 1, 1, 0, 0, 0}});
  }, expected);
  edited("a 300-entry PLTE in an RGB file", [](std::vector<PngChunk>* c) {
    // 900 bytes are 300 entries of three, more than the 256 a byte index can address. RGB pixels
    // do not use the palette, so the picture must not change.
    c->insert(c->begin() + 1, PngChunk{"PLTE", std::vector<uint8_t>(900, 0xAB)});
  }, expected);
  // How much such a stream yields is not fixed, so no pixels are given for this case.
  edited("a garbage zlib stream", [](std::vector<PngChunk>* c) {
    std::mt19937 random(4);
    for (uint8_t& b : Find(c, "IDAT")->data) b = static_cast<uint8_t>(random());
  }, {});
  edited("an empty IDAT", [](std::vector<PngChunk>* c) { Find(c, "IDAT")->data.clear(); }, opaqueBlack);
  // A zlib stream opens with a two-byte header, so a single byte yields no image data.
  edited("a one-byte IDAT", [](std::vector<PngChunk>* c) { Find(c, "IDAT")->data.resize(1); }, opaqueBlack);

  // Truncated inside the last of several IDAT chunks: the earlier ones still decode.
  std::vector<uint8_t> truncated = JoinChunks(ValidChunks(40));
  // IEND takes 12 bytes; the other 10 cover the last IDAT's 4 CRC bytes and reach into what stands
  // before them.
  truncated.resize(truncated.size() - 12 - 10);
  cases.push_back({"truncated inside the last IDAT", truncated, {}});
  // A length that runs past the end of the file.
  std::vector<uint8_t> longLength = JoinChunks(ValidChunks());
  // The signature (8) and the IHDR chunk (25) put the length field of IDAT at offset 33. Adding
  // such a length to a position in a signed 32-bit int would overflow.
  PutBigEndian32(&longLength[33], 0x7FFFFFF0);
  cases.push_back({"IDAT length past the end", longLength, opaqueBlack});
  std::vector<uint8_t> maxLength = JoinChunks(ValidChunks());
  // Taken as a signed int this length is -1, and adding the 12 bytes around a chunk's data in 32
  // bits wraps to 11.
  PutBigEndian32(&maxLength[33], 0xFFFFFFFF);
  cases.push_back({"IDAT length 2^32 - 1", maxLength, opaqueBlack});

  for (const Case& c : cases) {
    const Decoded d = Decode(c.file);
    ASSERT_TRUE(d.ok) << c.why;
    ASSERT_EQ(d.rgba.size(), expected.size()) << c.why;
    if (!c.pixels.empty()) {
      EXPECT_EQ(d.rgba, c.pixels) << c.why;
    }
  }

  // The truncated file: the rows the earlier chunks cover are exact, the rest is zero.
  const Decoded partial = Decode(truncated);
  size_t same = 0;
  while (same < expected.size() && partial.rgba[same] == expected[same]) ++same;
  // 24 pixels x 4 bytes x 3 rows is 288 bytes. The upper bound that follows proves that the cut
  // really lost data.
  EXPECT_GT(same, 24u * 4 * 3) << "the first rows come from the chunks before the cut";
  EXPECT_LT(same, expected.size());
}

// The right pixels of a mutant are unknown, so only the contract is checked: an accepted file has
// a buffer and sides within the limits, a refused one has no buffer. The fixed seed makes a
// failure repeatable.
TEST(PngReader, RandomDamageNeverOverrunsOrHangs) {
  OracleWriteOptions options;
  options.filter = PNG_FILTER_PAETH;
  options.idatBytes = 200;
  options.extraChunks = true;
  const std::vector<uint8_t> valid = LibpngEncode(SampleImage(33, 17, PNG_COLOR_TYPE_RGB_ALPHA, 11), options);
  const std::vector<PngChunk> validChunks = SplitChunks(valid);
  std::mt19937 random(2024);
  int accepted = 0;
  for (int n = 0; n < 400; ++n) {
    std::vector<uint8_t> file;
    if (n % 2 == 0) {
      // Raw damage: flipped bytes anywhere, sometimes a cut; most of it fails a CRC.
      file = valid;
      const int flips = 1 + random() % 8;
      // The value XORed in is 1 to 255 and never 0, so each flip really changes the byte it hits.
      for (int f = 0; f < flips; ++f) file[random() % file.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      if (random() % 4 == 0) file.resize(random() % file.size());
    } else {
      // Damage behind valid CRCs, so that it reaches the header checks and the decoder.
      std::vector<PngChunk> chunks = validChunks;
      PngChunk& chunk = chunks[random() % chunks.size()];
      // IEND has no data, and taking a random position modulo a size of 0 would be undefined.
      const int flips = chunk.data.empty() ? 0 : 1 + random() % 4;
      for (int f = 0; f < flips; ++f) {
        chunk.data[random() % chunk.data.size()] ^= static_cast<uint8_t>(1 << (random() % 8));
      }
      // The + 1 lets the chunk keep its full length and also avoids a modulo by zero for an empty
      // chunk.
      if (random() % 8 == 0) chunk.data.resize(random() % (chunk.data.size() + 1));
      file = JoinChunks(chunks);
    }
    CImage image;
    if (DecodePng(file.data(), file.size(), &image)) {
      ++accepted;
      ASSERT_NE(image.pixels, nullptr);
      ASSERT_GE(image.width, 1);
      ASSERT_LE(image.width, kMaxPngSide);
      ASSERT_GE(image.height, 1);
      ASSERT_LE(image.height, kMaxPngSide);
      // Every byte is written: reading them all is clean under the sanitizers.
      unsigned sum = 0;
      for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height * 4; ++i) sum += image.pixels[i];
      (void)sum;
    } else {
      EXPECT_EQ(image.pixels, nullptr);
    }
    // Runs for refused files too, where pixels is null.
    FreeImage(&image);
  }
  EXPECT_GT(accepted, 50);  // the mutants reach the decoder, not only the refusals
}

TEST(PngReader, ReadsFilesAndRefusesMissingOnes) {
  const OracleImage source = SampleImage(40, 9, PNG_COLOR_TYPE_GRAY, 21);  // grey and not square
  const std::vector<uint8_t> png = LibpngEncode(source, {});
  {
    FILE* file = std::fopen("reader_grey_40x9.png", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }
  CImage image;
  ASSERT_TRUE(ReadPng(".\\reader_grey_40x9.png", &image, 0));  // the engine's paths use '\'
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 9);
  EXPECT_EQ(image.grey, 1);
  EXPECT_EQ(image.hasAlpha, 0);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 40 * 9 * 4), ExpectedRgba(source));
  FreeImage(&image);
  EXPECT_EQ(image.pixels, nullptr);

  // Stale again, as in the refusal test: a file that cannot be opened must also reset the size.
  image.width = 5;
  EXPECT_FALSE(ReadPng("no_such_folder/missing.png", &image, 0));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  // On Linux a folder can be opened for reading and fails only at the read, so a successful open
  // alone must not count as success.
  EXPECT_FALSE(ReadPng(".", &image, 0));  // a folder, not a file
  EXPECT_FALSE(ReadPng(nullptr, &image, 0));
  EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
