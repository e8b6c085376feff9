// The embedded picture: the bytes exactly as the file embeds them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gen_plugin.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace gentest {
namespace {

using testsupport::MediaCodec;
using testsupport::MediaSpec;

TEST(GenPicture, GivesTheEmbeddedJpegBytes) {
  testsupport::TempDir dir;
  std::string jpeg = testsupport::MakeJpeg(48, 40);
  // The checks below read bytes 0 and 1 and then the full length, so an empty fixture has to stop
  // the test here.
  ASSERT_GT(jpeg.size(), 2u);
  for (MediaCodec codec : {MediaCodec::Mp3, MediaCodec::Flac}) {
    SCOPED_TRACE(codec == MediaCodec::Flac ? "flac" : "mp3");
    MediaSpec spec;
    spec.codec = codec;
    spec.jpeg = jpeg;
    spec.tags = {{"title", "With cover"}};
    std::string path = dir.File(codec == MediaCodec::Flac ? "cover.flac" : "cover.mp3");
    ASSERT_TRUE(testsupport::WriteMediaFile(path, spec));
    std::unique_ptr<AttachedPicture> picture(GenPlugin::Get().NewPicture(path));
    ASSERT_TRUE(picture);
    // The size is asserted before the memcmp, which reads jpeg.size() bytes from the picture and
    // would run past the end of a shorter buffer.
    ASSERT_EQ(picture->GetDataSize(), static_cast<int>(jpeg.size()));
    const auto* bytes = static_cast<const unsigned char*>(picture->GetData());
    ASSERT_NE(bytes, nullptr);
    // FF D8 is the JPEG start-of-image marker, so container framing left in front of the image
    // shows up here.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(std::memcmp(bytes, jpeg.data(), jpeg.size()), 0);
  }
}

TEST(GenPicture, NoPictureMeansNoObject) {
  testsupport::TempDir dir;
  for (MediaCodec codec : {MediaCodec::Mp3, MediaCodec::Flac}) {
    MediaSpec spec;
    spec.codec = codec;
    std::string path = dir.File(codec == MediaCodec::Flac ? "bare.flac" : "bare.mp3");
    ASSERT_TRUE(testsupport::WriteMediaFile(path, spec));
    // The spec sets no jpeg. The temporary unique_ptr deletes an object that is returned by
    // mistake, so a failing run does not leak it.
    EXPECT_EQ(std::unique_ptr<AttachedPicture>(GenPlugin::Get().NewPicture(path)), nullptr);
  }
}

}  // namespace
}  // namespace gentest
