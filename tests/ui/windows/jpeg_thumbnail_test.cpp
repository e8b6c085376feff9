/*
 * Checks that JPEG data, from memory or from a file, becomes a 200 x 200 thumbnail, or no picture
 * at all when it is unusable, cancelled or declares too large a size. Input is made by the fixture
 * functions, decoded, and judged at a few sample pixels with a colour tolerance. Pixels are
 * addressed as y * 200 + x, with the colour in the low 24 bits and alpha above it. The scale
 * chosen for decoding is also tested on its own, without decoding anything.
 */
#include "ui/windows/jpeg_thumbnail.h"

#include <gtest/gtest.h>

#include "jpeg_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace ui::windows;
using windowtest::DeclareSize;
using windowtest::MakeJpeg;
using windowtest::NearColour;

constexpr uint32_t kRed = 0xE01010, kBlue = 0x1010E0;

TEST(WindowsJpegThumbnail, PicturesAreStretchedToTheSquareWithoutKeepingTheirShape) {
  const std::string jpeg = MakeJpeg(400, 100, kRed, kBlue);
  std::optional<ThumbnailPixels> thumb = DecodeJpegMemoryThumbnail(jpeg.data(), jpeg.size(), 200, 200);
  ASSERT_TRUE(thumb.has_value());
  ASSERT_EQ(thumb->size(), 200u * 200u);
  // Fitted with its shape kept, 400 x 100 would become 200 x 50 and leave the top and bottom rows
  // without picture. Finding both colours in rows 0 and 199 shows that it was stretched.
  for (int y : {0, 100, 199}) {
    EXPECT_TRUE(NearColour((*thumb)[y * 200 + 10], kRed)) << std::hex << (*thumb)[y * 200 + 10];
    EXPECT_TRUE(NearColour((*thumb)[y * 200 + 190], kBlue)) << std::hex << (*thumb)[y * 200 + 190];
  }
  // NearColour doesn't look at the top byte, so opacity needs a check of its own.
  EXPECT_EQ((*thumb)[0] >> 24, 0xFFu);

  // A picture smaller than the thumbnail is blown up; grey-scale works too.
  const std::string grey = windowtest::MakeGreyJpeg(3, 2, 128);
  thumb = DecodeJpegMemoryThumbnail(grey.data(), grey.size(), 200, 200);
  ASSERT_TRUE(thumb.has_value());
  EXPECT_TRUE(NearColour((*thumb)[150 * 200 + 150], 0x808080));
}

TEST(WindowsJpegThumbnail, AnythingElseGivesNoPicture) {
  testsupport::TempDir dir;
  const std::string png = windowtest::PngBytes();
  const std::string jpeg = MakeJpeg(64, 64, kRed);
  EXPECT_FALSE(DecodeJpegMemoryThumbnail(png.data(), png.size(), 200, 200));
  // A valid pointer with length 0 must be refused by the length alone.
  EXPECT_FALSE(DecodeJpegMemoryThumbnail(jpeg.data(), 0, 200, 200));
  EXPECT_FALSE(DecodeJpegMemoryThumbnail(jpeg.data(), 40, 200, 200));  // the header is cut off
  EXPECT_FALSE(DecodeJpegFileThumbnail(dir.File("missing.jpg"), 200, 200));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("empty.jpg"), ""));
  EXPECT_FALSE(DecodeJpegFileThumbnail(dir.File("empty.jpg"), 200, 200));
  // This file decodes in the next check, so the refusal after it can only come from the cancel
  // flag.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("ok.jpg"), jpeg));
  EXPECT_TRUE(DecodeJpegFileThumbnail(dir.File("ok.jpg"), 200, 200));
  // The flag is set before the call, so the decoder must look at it without being told during the
  // work.
  std::atomic<bool> cancelled{true};
  EXPECT_FALSE(DecodeJpegFileThumbnail(dir.File("ok.jpg"), 200, 200, &cancelled));
}

// The expected value is the smallest number of eighths at which both sides, rounded up, reach 200.
// 1593 / 8 is 199.1 and rounds up to 200, so one eighth will do; 1592 / 8 is exactly 199, so two
// are needed. For 300, five eighths give 188 and six give 225. If a side is under 200 to begin
// with, as in 400 x 100, the full scale of 8 is used.
TEST(WindowsJpegThumbnail, LargePicturesAreDecodedAtTheSmallestScaleThatCoversTheThumbnail) {
  struct Case {
    int width, height, eighths;
  } cases[] = {
      {3000, 3000, 1}, {1593, 1600, 1}, {1592, 1600, 2}, {800, 3000, 2},
      {300, 300, 6},   {400, 100, 8},   {199, 5000, 8},  {65500, 1, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThumbnailScaleEighths(c.width, c.height, 200, 200), c.eighths) << c.width << "x" << c.height;
  }

  // Decoded at a reduced scale, the picture is still whole and in place.
  for (const int size : {1600, 300}) {
    // At 1600 x 800 the height decides: two eighths of 800 are just 200.
    const std::string jpeg = MakeJpeg(size, size / 2, kRed, kBlue);
    const std::optional<ThumbnailPixels> thumb =
        DecodeJpegMemoryThumbnail(jpeg.data(), jpeg.size(), 200, 200);
    ASSERT_TRUE(thumb.has_value()) << size;
    // The samples lie close to the four corners, so a picture that was cropped or shifted in
    // scaling would show up here.
    for (int y : {0, 199}) {
      EXPECT_TRUE(NearColour((*thumb)[y * 200 + 2], kRed))
          << size << std::hex << " " << (*thumb)[y * 200 + 2];
      EXPECT_TRUE(NearColour((*thumb)[y * 200 + 197], kBlue))
          << size << std::hex << " " << (*thumb)[y * 200 + 197];
    }
  }
}

// A few hundred bytes of a small picture whose frame header declares a huge
// one: the data runs out at once and libjpeg fills the rest, so a decoder
// that trusts the header spends seconds and gigabytes on nothing.
TEST(WindowsJpegThumbnail, HeadersDeclaringHugePicturesAreRefusedBeforeDecoding) {
  // The three 8 x 8 streams cover the kinds that the table treats differently: baseline,
  // progressive and four-channel.
  const std::string baseline = MakeJpeg(8, 8, kRed);
  const std::string progressive = windowtest::MakeProgressiveJpeg(8, 8, kRed);
  const std::string cmyk = windowtest::MakeCmykJpeg(8, 8, 0xFF0000, windowtest::CmykStorage::kAdobeCmyk);
  // `thumbnail` tells whether a picture must come back. For baseline the limit lies at 10000 x
  // 10000, or 100,000,000 pixels, which is still accepted; one column more is refused. Progressive
  // 6000 x 6000 has only 36,000,000 pixels and is refused all the same, so the pixel count can't
  // be the only limit.
  struct Case {
    const char* name;
    std::string bytes;
    bool thumbnail;
  } cases[] = {
      {"baseline 65500x65500", DeclareSize(baseline, 65500, 65500), false},
      {"baseline 10001x10000, just beyond the bound", DeclareSize(baseline, 10001, 10000), false},
      {"baseline 10000x10000, at the bound", DeclareSize(baseline, 10000, 10000), true},
      {"progressive 20000x20000", DeclareSize(progressive, 20000, 20000), false},
      // Within the size bound, but its coefficients would not fit the cap.
      {"progressive 6000x6000", DeclareSize(progressive, 6000, 6000), false},
      {"progressive 1000x1000", DeclareSize(progressive, 1000, 1000), true},
      {"Adobe CMYK 65500x65500", DeclareSize(cmyk, 65500, 65500), false},
      {"Adobe CMYK 2000x2000", DeclareSize(cmyk, 2000, 2000), true},
  };
  for (const Case& c : cases) {
    const std::optional<ThumbnailPixels> thumb =
        DecodeJpegMemoryThumbnail(c.bytes.data(), c.bytes.size(), 200, 200);
    EXPECT_EQ(thumb.has_value(), c.thumbnail) << c.name;
    // Accepted streams still lack nearly all the data they declare, so only the size of the result
    // is checked and not its colours.
    if (thumb) {
      EXPECT_EQ(thumb->size(), 200u * 200u) << c.name;
    }
  }

  // Read from a file, as the search reads cover files.
  testsupport::TempDir dir;
  // cases[0] is the 65500 x 65500 baseline stream; this table entry must stay first and stay one
  // that is refused.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("cover.jpg"), cases[0].bytes));
  EXPECT_FALSE(DecodeJpegFileThumbnail(dir.File("cover.jpg"), 200, 200));
}

TEST(WindowsJpegThumbnail, FourChannelPicturesShowTheirColourHoweverTheyStoreIt) {
  using windowtest::CmykStorage;
  struct Case {
    CmykStorage storage;
    const char* name;
  } storages[] = {
      {CmykStorage::kAdobeCmyk, "Adobe CMYK"},
      {CmykStorage::kAdobeYcck, "Adobe YCCK"},
      {CmykStorage::kPlainCmyk, "plain CMYK"},
  };
  for (const Case& c : storages) {
    // Each channel is 0 or 255, as MakeCmykJpeg requires. A decoder that mixed up inverted and
    // plain ink would read the fourth channel as full black, so red, cyan and white would all turn
    // black. Black alone wouldn't reveal it.
    for (const uint32_t colour : {0xFF0000u, 0x00FFFFu, 0xFFFFFFu, 0x000000u}) {
      for (const int size : {16, 800}) {  // the second is decoded at a reduced scale
        const std::string jpeg = windowtest::MakeCmykJpeg(size, size, colour, c.storage);
        const std::optional<ThumbnailPixels> thumb =
            DecodeJpegMemoryThumbnail(jpeg.data(), jpeg.size(), 200, 200);
        ASSERT_TRUE(thumb.has_value()) << c.name << " " << size;
        // The tolerance is 8 here instead of the default 6.
        EXPECT_TRUE(NearColour((*thumb)[100 * 200 + 100], colour, 8))
            << c.name << " " << size << std::hex << " " << colour << " got " << (*thumb)[100 * 200 + 100];
        EXPECT_EQ((*thumb)[100 * 200 + 100] >> 24, 0xFFu);
      }
    }
  }
}

}  // namespace
