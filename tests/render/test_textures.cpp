// The texture manager and texture binding on a recording device: slots, sizes, formats, texel
// values read back from the device's copy, mipmap chains, groups and the binding rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib3d/render/texture_manager.h"
#include "tests/render/recording_renderer.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

// An RGBA image whose texels tell their position: (x, y, x ^ y, 200 + (x & 7)).
std::vector<uint8_t> Pattern(int side) {
  // Widening the first factor makes the whole product size_t, so a large side cannot overflow int.
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
      // The casts keep the low eight bits, so red and green repeat after 256 columns or rows: x =
      // 300 gives 44. Alpha stays within 200 to 207, so a texel that lost its alpha, or had it
      // forced to 0 or 255, does not match.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = static_cast<uint8_t>(200 + (x & 7));
    }
  }
  return pixels;
}

// Turns four R, G, B, A bytes into the A R G B word that Texels reads back, so both sides of a
// comparison have one form: {5, 3, 6, 205} becomes 0xCD050306. The bytes are widened to uint32_t
// before the shift because an alpha of 128 or more moved up 24 bits does not fit a signed int.
uint32_t Packed(const uint8_t* rgba) {
  return (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

// The texels of one level as the device holds them.
std::vector<uint32_t> Texels(IDirect3DTexture8* texture, UINT level) {
  D3DSURFACE_DESC description{};
  texture->GetLevelDesc(level, &description);
  D3DLOCKED_RECT locked{};
  std::vector<uint32_t> out;
  // A refused lock gives an empty vector, so a size check in the caller fails before any texel is
  // indexed.
  if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  for (UINT y = 0; y < description.Height; ++y) {
    // Rows lie Pitch bytes apart, which may be more than Width * 4, so the offset is added in
    // bytes before the cast to words. Copying Width words then leaves any padding out.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    out.insert(out.end(), row, row + description.Width);
  }
  texture->UnlockRect(level);
  return out;
}

// Keeps the matching calls in their recorded order, so a test can compare texture creations
// without listing the other calls around them. Searching backwards from position 0 can match
// nowhere but at the start, which makes rfind a prefix test.
Lines Starting(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// Traces the slot table and the record list apart. The list goes 0, 1, 2, then 1, 2, 0 after slot
// 0 is freed and taken again, then 2, 0, 1 after the same with slot 1: a reused slot gets a new
// record at the end.
TEST(Textures, LowestFreeSlotIsTakenAndReused) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const std::vector<uint8_t> pixels = Pattern(4);
  EXPECT_EQ(r.CreateTexture(4, pixels.data(), 4, 0), 0);
  EXPECT_EQ(r.CreateTexture(4, pixels.data(), 4, 0), 1);
  EXPECT_EQ(r.CreateTexture(4, pixels.data(), 4, 0), 2);
  r.ReleaseTexture(0);
  EXPECT_FALSE(r.IsTextureValid(0));
  EXPECT_TRUE(r.IsTextureValid(1));
  EXPECT_FALSE(r.IsTextureValid(-1));
  EXPECT_FALSE(r.IsTextureValid(2048));
  EXPECT_EQ(r.CreateTexture(4, pixels.data(), 4, 0), 0);
  r.ReleaseTexture(1);
  r.ReleaseTexture(1);     // already free
  r.ReleaseTexture(5000);  // beyond the table
  EXPECT_EQ(r.CreateTexture(4, pixels.data(), 4, 0), 1);
  // Records stay in creation order whatever their slots.
  std::vector<int> order;
  for (const CTexture* t = r.textures->First(); t; t = t->next) order.push_back(t->slot);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

TEST(Textures, TheTextureAfterTheLastSlotGetsNoTextureAndCreatesNothing) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const uint8_t pixel[4] = {1, 2, 3, 4};
  // ASSERT stops at the first wrong slot, since the checks below mean nothing unless the table is
  // exactly full.
  for (int i = 0; i < kTextureSlotCount; ++i) ASSERT_EQ(r.CreateTexture(1, pixel, 1, 0), i);
  // Counted with the table full and before the refused call, so a device object created and then
  // left behind would show as a difference.
  const int live = LiveObjectCount();
  recording.Forget();
  EXPECT_EQ(r.CreateTexture(1, pixel, 1, 0), kNoTexture);
  EXPECT_TRUE(recording.Calls().empty());
  EXPECT_EQ(LiveObjectCount(), live);
  EXPECT_EQ(r.textures->Count(), kTextureSlotCount);
}

TEST(Textures, SizeIsCutToOptionDAndTheSourceResampled) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  // The expected sizes below rest on this default: a side of 512 is cut to 256, which makes the
  // column step 512 * 256 / 256 = 512 and the source column (x * 512) >> 8 = 2x.
  ASSERT_EQ(r.GetOption("D"), 256);
  const std::vector<uint8_t> source = Pattern(512);
  recording.Forget();
  const TextureId id = r.CreateTexture(512, source.data(), 512, 0);
  EXPECT_EQ(Starting(recording.Calls(), "CreateTexture"),
            (Lines{"CreateTexture(256, 256, 1, 0, X8R8G8B8, MANAGED) -> tex#1"}));
  const CTexture* record = r.textures->GetTexture(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, 256);
  EXPECT_EQ(record->formatCode, kTextureFormatX8);
  const std::vector<uint32_t> texels = Texels(r.GetDeviceTexture(id), 0);
  ASSERT_EQ(texels.size(), 256u * 256u);
  // The samples take both edges and some inner texels. Packed includes alpha, so the X8 texture
  // must still carry the source's alpha byte in the byte its format leaves unused.
  for (int y : {0, 1, 100, 255}) {
    for (int x : {0, 1, 77, 255}) {
      // Column x reads source column 2x, row y source row 2y.
      EXPECT_EQ(texels[y * 256 + x], Packed(&source[(static_cast<size_t>(2 * y) * 512 + 2 * x) * 4]))
          << x << "," << y;
    }
  }
}

TEST(Textures, NearestNeighbourResamplingUpwardsAndOfOddSizes) {
  // 3 x 3 into 4 x 4: step = 3 * 256 / 4 = 192, columns (x * 192) >> 8 = 0, 0, 1, 2; rows y * 3 / 4.
  std::vector<uint8_t> source(3 * 3 * 4);
  // Red holds the source pixel's index and the other channels stay 0, so the reds of the result
  // name the pixel that was picked.
  for (int i = 0; i < 9; ++i) source[i * 4] = static_cast<uint8_t>(i);
  uint8_t* out = ResampleImage(source.data(), 3, 3, 4, 4);
  std::vector<int> reds;
  for (int i = 0; i < 16; ++i) reds.push_back(out[i * 4]);
  // ResampleImage hands its buffer over to the caller, who frees it with delete[].
  delete[] out;
  // The rows y * 3 / 4 come to 0, 0, 1, 2, so the first two output rows are equal. The third reads
  // source row 1, whose pixels 3, 4, 5 appear as 3, 3, 4, 5.
  EXPECT_EQ(reds, (std::vector<int>{0, 0, 1, 2, 0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8}));
}

TEST(Textures, AlphaPixelsMakeA8AndOthersX8WithTheFallback) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const std::vector<uint8_t> pixels = Pattern(8);
  recording.Forget();
  const TextureId withAlpha = r.CreateTexture(8, pixels.data(), 8, kTextureAlpha);
  const TextureId opaque = r.CreateTexture(8, pixels.data(), 8, 0);
  // The numbers after tex# count device textures from 1, while texture ids start at slot 0. One
  // level is made because mipmap creation is off.
  EXPECT_EQ(Starting(recording.Calls(), "CreateTexture"),
            (Lines{"CreateTexture(8, 8, 1, 0, A8R8G8B8, MANAGED) -> tex#1",
                   "CreateTexture(8, 8, 1, 0, X8R8G8B8, MANAGED) -> tex#2"}));
  EXPECT_EQ(r.textures->GetTexture(withAlpha)->formatCode, kTextureFormatA8);
  EXPECT_EQ(r.textures->GetTexture(opaque)->formatCode, kTextureFormatX8);
  // Texels are A R G B words.
  EXPECT_EQ(Texels(r.GetDeviceTexture(withAlpha), 0)[8 * 3 + 5], Packed(&pixels[(3 * 8 + 5) * 4]));

  // When X8R8G8B8 is refused, A8R8G8B8 is next; when that fails too there is no device texture.
  recording.log.failCreateTextureAt = 1;
  // The caller gets an ordinary id although the first format was refused; the change shows in the
  // record's formatCode, which must name the format really created.
  const TextureId fallback = r.CreateTexture(8, pixels.data(), 8, 0);
  EXPECT_EQ(r.textures->GetTexture(fallback)->formatCode, kTextureFormatA8);
  recording.log.failCreateTextureAt = 3;
  const TextureId none = r.CreateTexture(8, pixels.data(), 8, kTextureAlpha);
  // A failed device texture does not fail the call: the id and its record stay valid, with no
  // format and a null device pointer. Binding such an id must therefore clear the stage and not
  // leave the previous texture on it.
  ASSERT_TRUE(r.IsTextureValid(none));
  EXPECT_EQ(r.textures->GetTexture(none)->formatCode, kTextureFormatNone);
  EXPECT_EQ(r.GetDeviceTexture(none), nullptr);
  r.device->BeginScene();
  recording.Forget();
  r.BindTexture(none);
  EXPECT_EQ(recording.Calls().front(), "SetTexture(0, null)");
}

TEST(Textures, HalvingTakesTheCentreTwiceOverItsFourNeighbours) {
  struct Case {
    const char* what;
    int width, height, bytes;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;
  } cases[] = {
      // (6 C + R + D) >> 3: C = 80, R = 160, D = 240 -> (480 + 400) >> 3 = 110.
      {"2 x 2 to 1 x 1", 2, 2, 1, {80, 160, 240, 0}, {110}},
      // A 4 x 4 grey ramp v = 10 y + x: on the first row and column L and U are the centre itself.
      {"interior pixel",
       4,
       4,
       1,
       {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33},
       {(4 * 0 + 0 + 1 + 0 + 10) >> 3, (4 * 2 + 1 + 3 + 2 + 12) >> 3, (4 * 20 + 20 + 21 + 10 + 30) >> 3,
        (4 * 22 + 21 + 23 + 12 + 32) >> 3}},
      {"four channels each", 2, 2, 4, {8, 16, 24, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0},
       {(6 * 8) >> 3, (6 * 16) >> 3, (6 * 24) >> 3, (6 * 255 + 255 + 255) >> 3}},
      {"odd width keeps whole pixels", 3, 2, 1, {8, 16, 99, 24, 32, 99}, {(6 * 8 + 16 + 24) >> 3}},
  };
  // The ramp case works out to 11 >> 3 = 1, 26 >> 3 = 3, 161 >> 3 = 20 and 176 >> 3 = 22. In the
  // four-channel case alpha is 2040 >> 3 = 255 although the diagonal pixel has alpha 0, as that
  // pixel is not read. With width 3 the result is 88 >> 3 = 11: the 99s are skipped, yet the next
  // row still starts three pixels on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is a new array that the caller owns, here and in the mipmap test.
    uint8_t* half = HalveImage(c.pixels.data(), c.width, c.height, c.bytes);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(half, half + c.expected.size()), c.expected);
    delete[] half;
  }
  // Eight bytes hold two RGBA pixels, enough for both the 2 x 1 and the 1 x 2 source.
  const uint8_t row[8] = {};
  EXPECT_EQ(HalveImage(row, 2, 1, 4), nullptr);  // a source below 2 rows has no half
  EXPECT_EQ(HalveImage(row, 1, 2, 4), nullptr);
}

TEST(Textures, MipmappedTexturesCarryTheWholeChainOfHalvedLevels) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  // The creation state is read when a texture is made, so it has to be set before CreateTexture;
  // textures that already exist keep their own setting.
  r.SetState(RS_TEXTURE_CREATION, RV_MIPMAP_ON);
  const std::vector<uint8_t> pixels = Pattern(256);
  recording.Forget();
  const TextureId id = r.CreateTexture(256, pixels.data(), 256, 0);
  EXPECT_EQ(Starting(recording.Calls(), "CreateTexture"),
            (Lines{"CreateTexture(256, 256, 9, 0, X8R8G8B8, MANAGED) -> tex#1"}));
  IDirect3DTexture8* texture = r.GetDeviceTexture(id);
  ASSERT_EQ(texture->GetLevelCount(), 9u);

  // Every level is HalveImage of the level above, as RGBA.
  std::vector<uint8_t> expected(pixels);
  int side = 256;
  for (UINT level = 1; level < 9; ++level) {
    // The halving takes the old side, and side is cut afterwards, so the copy below has the size
    // of the new level. Feeding each result into the next round repeats the rounding of the real
    // chain, which halving the full image directly to a small size would not.
    uint8_t* half = HalveImage(expected.data(), side, side, 4);
    side /= 2;
    expected.assign(half, half + static_cast<size_t>(side) * side * 4);
    delete[] half;
    const std::vector<uint32_t> texels = Texels(texture, level);
    ASSERT_EQ(texels.size(), static_cast<size_t>(side) * side) << level;
    // The step grows with the level so that at most seven texels are compared: 128 x 128 gives a
    // step of 2341 and seven samples, while 2 x 2 gives a step of 1 and all four.
    for (int i = 0; i < side * side; i += 1 + side * side / 7) EXPECT_EQ(texels[i], Packed(&expected[i * 4])) << level;
  }

  // The 2 x 2 level halves to 1 x 1 as (6 C + R + D) >> 3 per channel.
  const std::vector<uint32_t> two = Texels(texture, 7), one = Texels(texture, 8);
  for (int shift : {0, 8, 16, 24}) {
    // Words 0, 1 and 2 of the 2 x 2 level are the centre, its right and its lower neighbour. Word
    // 3, the diagonal, has no part in the result.
    const uint32_t c = (two[0] >> shift) & 0xFF, right = (two[1] >> shift) & 0xFF, down = (two[2] >> shift) & 0xFF;
    EXPECT_EQ((one[0] >> shift) & 0xFF, (6 * c + right + down) >> 3) << shift;
  }

  // A size with a lower set bit stops the chain above 1 x 1: 96 = 3 * 32 gives 6 levels.
  recording.Forget();
  // The sides run 96, 48, 24, 12, 6, 3, and the odd 3 ends the chain. The pixels come from the
  // 256-wide image, so the level count follows the requested size and not the source.
  r.CreateTexture(96, pixels.data(), 256, 0);
  EXPECT_EQ(Starting(recording.Calls(), "CreateTexture"),
            (Lines{"CreateTexture(96, 96, 6, 0, X8R8G8B8, MANAGED) -> tex#2"}));
}

// The current group name has two uses: it marks textures as they are created, and it limits what
// ReleaseAllTextures frees. Setting an earlier name again selects the textures made under it.
TEST(Textures, GroupsAreReleasedTogether) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const uint8_t pixel[4] = {9, 9, 9, 9};
  r.SetTextureGroup("VYX3D_GROUP_1");
  const TextureId a = r.CreateTexture(1, pixel, 1, 0);
  const TextureId b = r.CreateTexture(1, pixel, 1, 0);
  r.SetTextureGroup("VYX3D_GROUP_2");
  const TextureId c = r.CreateTexture(1, pixel, 1, 0);
  r.SetTextureGroup(nullptr);
  const TextureId loose = r.CreateTexture(1, pixel, 1, 0);

  r.SetTextureGroup("VYX3D_GROUP_1");
  r.ReleaseAllTextures();
  EXPECT_FALSE(r.IsTextureValid(a));
  EXPECT_FALSE(r.IsTextureValid(b));
  EXPECT_TRUE(r.IsTextureValid(c));
  EXPECT_TRUE(r.IsTextureValid(loose));

  // With no group set every texture goes, of every group and of none.
  r.SetTextureGroup(nullptr);
  // Taken after the first group has gone, so two textures are left, c and loose, and the count
  // must fall by their two device objects.
  const int beforeRelease = LiveObjectCount();
  r.ReleaseAllTextures();
  EXPECT_FALSE(r.IsTextureValid(c));
  EXPECT_FALSE(r.IsTextureValid(loose));
  EXPECT_EQ(r.textures->Count(), 0);
  EXPECT_EQ(LiveObjectCount(), beforeRelease - 2);
}

TEST(Textures, BindingSetsTheStageStatesAndFlushesOnlyOnAChange) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.device->BeginScene();
  const std::vector<uint8_t> pixels = Pattern(4);
  // Made before the two state changes below, so it keeps wrapping and has no mipmaps.
  const TextureId plain = r.CreateTexture(4, pixels.data(), 4, 0);
  r.SetState(RS_TEXTURE_CREATION, RV_CLAMP_ON);
  // Both settings go through the same state and add up: the second does not undo clamping, as the
  // CLAMP and LINEAR calls for this texture show later.
  r.SetState(RS_TEXTURE_CREATION, RV_MIPMAP_ON);
  const TextureId clampedMipmapped = r.CreateTexture(4, pixels.data(), 4, 0);
  r.SetState(RS_BATCH2D, 1);
  r.DrawQuad2D(0, 0, 4, 4, 0, 0, 1, 1, 1, 1, 1);
  recording.Forget();

  // The waiting quad belongs to the texture bound before, so it has to be drawn ahead of
  // SetTexture; the other order would draw it with the new texture.
  r.BindTexture(plain);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetVertexShader(0x00000144)", "DrawPrimitiveUP(TRIANGLELIST, 2, 28)", "SetTexture(0, tex#1)",
                   "SetTextureStageState(0, ADDRESSU, WRAP)", "SetTextureStageState(0, ADDRESSV, WRAP)",
                   "SetTextureStageState(0, MIPFILTER, NONE)"}));
  EXPECT_EQ(r.currentTexture0, plain);

  // The same id again: no flush, the stage states again.
  r.DrawQuad2D(0, 0, 4, 4, 0, 0, 1, 1, 1, 1, 1);
  recording.Forget();
  r.BindTexture(plain);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetTexture(0, tex#1)", "SetTextureStageState(0, ADDRESSU, WRAP)",
                   "SetTextureStageState(0, ADDRESSV, WRAP)", "SetTextureStageState(0, MIPFILTER, NONE)"}));
  // The quad drawn since the flush is still waiting, counted as its 2 triangles.
  EXPECT_EQ(r.batch2DCount, 2);

  r.SetState(RS_BATCH2D, 0);
  recording.Forget();
  r.BindTextureStage1(clampedMipmapped);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetTexture(1, tex#2)", "SetTextureStageState(1, ADDRESSU, CLAMP)",
                   "SetTextureStageState(1, ADDRESSV, CLAMP)", "SetTextureStageState(1, MIPFILTER, LINEAR)"}));
  EXPECT_EQ(r.currentTexture1, clampedMipmapped);
  r.SetState(RS_MIPFILTER, RV_DISABLE);
  recording.Forget();
  // This texture got LINEAR on stage 1 above; with the mip filter state disabled, its own mipmaps
  // no longer decide.
  r.BindTexture(clampedMipmapped);
  EXPECT_EQ(recording.Calls().back(), "SetTextureStageState(0, MIPFILTER, NONE)");
}

TEST(Textures, NegativeIdsBindOnlyLiveRenderTargets) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  // With render targets off, negative ids find nothing, and 7 is a slot without a texture. The
  // stage is cleared in each case, yet currentTexture0 still keeps the id that was asked for.
  for (TextureId id : {-1, -555, -11, 7}) {
    SCOPED_TRACE(id);
    recording.Forget();
    r.BindTexture(id);
    EXPECT_EQ(recording.Calls(), (Lines{"SetTexture(0, null)"}));
    EXPECT_EQ(r.currentTexture0, id);
  }
  r.renderTargetsEnabled = 1;
  r.renderTargetCount = 1;
  ASSERT_EQ(r.device->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                    &r.renderTargetTexture[0]),
            D3D_OK);
  recording.Forget();
  // Id -1 stands for render-target set 0. Besides clamping and no mip filter it sets both
  // MAGFILTER and MINFILTER, which binding an ordinary texture leaves alone.
  r.BindTextureStage1(-1);
  EXPECT_EQ(recording.Calls(),
            (Lines{"SetTexture(1, tex#1)", "SetTextureStageState(1, ADDRESSU, CLAMP)",
                   "SetTextureStageState(1, ADDRESSV, CLAMP)", "SetTextureStageState(1, MIPFILTER, NONE)",
                   "SetTextureStageState(1, MAGFILTER, LINEAR)", "SetTextureStageState(1, MINFILTER, LINEAR)"}));
  recording.Forget();
  r.BindTexture(-2);  // beyond the sets that exist
  EXPECT_EQ(recording.Calls(), (Lines{"SetTexture(0, null)"}));
  r.renderTargetsEnabled = 0;
  recording.Forget();
  r.BindTexture(-1);  // render targets off
  EXPECT_EQ(recording.Calls(), (Lines{"SetTexture(0, null)"}));
  // The device holds a reference to a bound texture, so the stage is cleared before the test gives
  // up its own. The pointer is then nulled so that the renderer does not keep one to a released
  // texture.
  r.device->SetTexture(1, nullptr);
  r.renderTargetTexture[0]->Release();
  r.renderTargetTexture[0] = nullptr;
}

TEST(Textures, MaterialsAreMadeOnceForTexturesThatExist) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  EXPECT_EQ(r.GetMaterial(0), nullptr);
  const uint8_t pixel[4] = {};
  const TextureId id = r.CreateTexture(1, pixel, 1, 0);
  CMaterial* material = r.GetMaterial(id);
  ASSERT_NE(material, nullptr);
  // The same pointer must come back, since a caller's changes live in that object: the 0.5 written
  // to diffuse below would be lost if the material were made anew.
  EXPECT_EQ(r.GetMaterial(id), material);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(material->diffuse[i], 1.0f);
    EXPECT_EQ(material->ambient[i], 1.0f);
    EXPECT_EQ(material->specular[i], 1.0f);
  }
  EXPECT_EQ(material->power, 20);
  material->SetDiffuse(0.1f, 0.2f, 0.3f, 0.5f);
  EXPECT_EQ(r.GetMaterial(id)->diffuse[3], 0.5f);
  EXPECT_EQ(r.GetMaterial(-1), nullptr);
  EXPECT_EQ(r.GetMaterial(4096), nullptr);
}

TEST(Textures, BadSizesAndMissingPixelsMakeNoDeviceTexture) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const uint8_t pixel[4] = {};
  recording.Forget();
  // Bad input still yields an id with a record, which is why the result of GetTexture can be
  // dereferenced here.
  for (int size : {0, -4}) EXPECT_EQ(r.textures->GetTexture(r.CreateTexture(size, pixel, 1, 0))->formatCode, kTextureFormatNone);
  EXPECT_EQ(r.textures->GetTexture(r.CreateTexture(4, nullptr, 4, 0))->formatCode, kTextureFormatNone);
  EXPECT_EQ(r.textures->GetTexture(r.CreateTexture(4, pixel, 0, 0))->formatCode, kTextureFormatNone);
  EXPECT_TRUE(Starting(recording.Calls(), "CreateTexture").empty());
}

}  // namespace
