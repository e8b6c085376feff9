/*
 * Checks how stored numbers become usable stream settings, and how the table of audio formats is
 * searched in both directions. The reading tests write one key into a fresh folder and pass
 * ReadWaveStreamSettings a fallback device, so keys that are absent show their defaults. The table
 * tests need no file.
 */
#include "wave/wave_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ini_file.h"
#include "wave/wave_module.h"
#include "wave_test_support.h"

namespace {

// Four-digit values reduce to their last two digits, so 3224 gives 24. Widths such as 8 and 0 pass
// through unchanged here; it is ReadWaveStreamSettings that turns them into 16.
TEST(WaveSettings, OldSampleSizeValuesMapToBits) {
  const struct {
    int stored, bits;
  } cases[] = {{1616, 16}, {2424, 24}, {3224, 24}, {3232, 32}, {16, 16}, {24, 24}, {32, 32}, {8, 8}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(MapStoredSampleBits(c.stored), c.bits) << c.stored;
}

TEST(WaveSettings, FileNameFollowsTheHostsSettingsFolder) {
  {
    // The inner scope ends the folder's life, which withdraws the host function before the second
    // check.
    wavetest::SettingsFolder folder;
    EXPECT_EQ(WaveSettingsFilePath(), folder.Folder() + "bransomelle_wave.ini");
  }
  // No folder text from the host: the file name alone.
  EXPECT_EQ(WaveSettingsFilePath(), "bransomelle_wave.ini");
}

TEST(WaveSettings, StreamSettingsWithoutAFileAreTheDefaults) {
  wavetest::SettingsFolder folder;
  // The 7 is the device to use when none is stored, and it comes back as settings.device.
  const WaveStreamSettings settings = ReadWaveStreamSettings(IniFile(folder.IniPath()), 7);
  EXPECT_EQ(settings.sampleBits, 16);
  EXPECT_EQ(settings.sampleRate, 44100);
  EXPECT_EQ(settings.channelCount, 2);
  EXPECT_EQ(settings.device, 7);
}

// One key with its stored value, then the four settings expected from a file that holds only that
// key.
struct StoredCase {
  const char* key;
  int stored;
  int bits, rate, channels, device;
};

TEST(WaveSettings, StreamSettingsMapAndMendStoredValues) {
  const StoredCase cases[] = {
      {"wo_sample_fmt", 3224, 24, 44100, 2, 5},
      {"wo_sample_fmt", 2424, 24, 44100, 2, 5},
      {"wo_sample_fmt", 3232, 32, 44100, 2, 5},
      {"wo_sample_fmt", 1616, 16, 44100, 2, 5},
      {"wo_sample_fmt", 32, 32, 44100, 2, 5},
      // No device format for these widths: 16 bits.
      {"wo_sample_fmt", 8, 16, 44100, 2, 5},
      {"wo_sample_fmt", 0, 16, 44100, 2, 5},
      {"wo_samplerate", 96000, 16, 96000, 2, 5},
      {"wo_samplerate", 22050, 16, 22050, 2, 5},
      // A rate nobody may divide by: the default.
      {"wo_samplerate", 0, 16, 44100, 2, 5},
      {"wo_samplerate", -48000, 16, 44100, 2, 5},
      {"wo_output_nch", 6, 16, 44100, 6, 5},
      // The host's mixer always fills two channels.
      {"wo_output_nch", 1, 16, 44100, 2, 5},
      {"wo_output_nch", 0, 16, 44100, 2, 5},
      {"wo_output_dev", 3, 16, 44100, 2, 3},
      {"wo_output_dev", 99, 16, 44100, 2, 99},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " = " << c.stored);
    // A new folder for each case keeps the key written by the case before from leaking into this
    // one.
    wavetest::SettingsFolder folder;
    folder.Write(c.key, c.stored);
    // The fallback device 5 differs from the stored 3 and 99, so the result shows which of the two
    // was used.
    const WaveStreamSettings settings = ReadWaveStreamSettings(IniFile(folder.IniPath()), 5);
    EXPECT_EQ(settings.sampleBits, c.bits);
    EXPECT_EQ(settings.sampleRate, c.rate);
    EXPECT_EQ(settings.channelCount, c.channels);
    EXPECT_EQ(settings.device, c.device);
  }
}

TEST(WaveSettings, FormatRowsMatchTheirBitsAndRates) {
  const int rates[] = {44100, 48000, 88200, 96000, 176400, 192000};
  const int widths[] = {16, 24, 32};
  for (int row = 0; row < kAudioFormatRowCount; ++row) {
    const AudioFormatRow& format = kAudioFormatRows[row];
    // Rows run through the six rates for one width before the next width starts. Row 8 gives 8 / 6
    // = 1, so 24 bit, and 8 % 6 = 2, so 88200 Hz.
    const int bits = widths[row / 6];
    const int rate = rates[row % 6];
    EXPECT_EQ(format.bits, bits) << row;
    EXPECT_EQ(format.rate, rate) << row;
    EXPECT_EQ(std::string(format.text), std::to_string(bits) + " bit, " + std::to_string(rate) + " Hz");
    EXPECT_EQ(AudioFormatRowFor(bits, rate), row);
    // Comparing addresses proves that the table's own entry is returned and not a copy.
    EXPECT_EQ(&AudioFormatOfRow(row), &format);
  }
  EXPECT_STREQ(kAudioFormatRows[0].text, "16 bit, 44100 Hz");
  EXPECT_STREQ(kAudioFormatRows[17].text, "32 bit, 192000 Hz");
}

TEST(WaveSettings, FormatsOutsideTheRowsHaveNoRow) {
  EXPECT_EQ(AudioFormatRowFor(16, 22050), -1);
  EXPECT_EQ(AudioFormatRowFor(20, 44100), -1);
  EXPECT_EQ(AudioFormatRowFor(3224, 44100), -1);  // mapping is the reader's job
  EXPECT_EQ(AudioFormatRowFor(24, 0), -1);
  // Row 18 is the first past the end. Rows outside the table, negative ones included, fall back to
  // 16 bit at 44100 Hz.
  for (int row : {-1, 18, 1000}) {
    EXPECT_EQ(AudioFormatOfRow(row).bits, 16) << row;
    EXPECT_EQ(AudioFormatOfRow(row).rate, 44100) << row;
  }
}

}  // namespace
