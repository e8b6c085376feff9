/*
 * Turns the stored wave settings into stream parameters and maps between a sample format and its
 * row in the format list. Stored sample sizes pass through MapStoredSampleBits first; the stream's
 * reader then replaces unusable sizes, rates and channel counts with usable ones, while
 * AudioFormatRowFor reports an unlisted pair as -1.
 */
#include "wave/wave_settings.h"

#include "platform/ini_file.h"
#include "wave/pcm_convert.h"

namespace {

constexpr int kRowRates[] = {44100, 48000, 88200, 96000, 176400, 192000};
constexpr int kRatesPerWidth = 6;

int WidthPosition(int bits) {
  switch (bits) {
    case 16:
      return 0;
    case 24:
      return 1;
    case 32:
      return 2;
    default:
      return -1;
  }
}

int RatePosition(int rate) {
  for (int i = 0; i < kRatesPerWidth; ++i)
    if (kRowRates[i] == rate) return i;
  return -1;
}

}  // namespace

// The rows must stay grouped by sample size, each group in the order of kRowRates, since
// AudioFormatRowFor computes a row without searching this table.
const AudioFormatRow kAudioFormatRows[kAudioFormatRowCount] = {
    {"16 bit, 44100 Hz", 16, 44100}, {"16 bit, 48000 Hz", 16, 48000},   {"16 bit, 88200 Hz", 16, 88200},
    {"16 bit, 96000 Hz", 16, 96000}, {"16 bit, 176400 Hz", 16, 176400}, {"16 bit, 192000 Hz", 16, 192000},
    {"24 bit, 44100 Hz", 24, 44100}, {"24 bit, 48000 Hz", 24, 48000},   {"24 bit, 88200 Hz", 24, 88200},
    {"24 bit, 96000 Hz", 24, 96000}, {"24 bit, 176400 Hz", 24, 176400}, {"24 bit, 192000 Hz", 24, 192000},
    {"32 bit, 44100 Hz", 32, 44100}, {"32 bit, 48000 Hz", 32, 48000},   {"32 bit, 88200 Hz", 32, 88200},
    {"32 bit, 96000 Hz", 32, 96000}, {"32 bit, 176400 Hz", 32, 176400}, {"32 bit, 192000 Hz", 32, 192000},
};

int MapStoredSampleBits(int stored) {
  switch (stored) {
    case 1616:
      return 16;
    case 2424:
      return 24;
    case 3224:
      return 24;
    case 3232:
      return 32;
    // Plain sizes such as 16 pass through, and so do unknown values, which the caller has to
    // judge.
    default:
      return stored;
  }
}

WaveStreamSettings ReadWaveStreamSettings(const IniFile& settings, int defaultDevice) {
  WaveStreamSettings result;
  result.sampleBits =
      MapStoredSampleBits(settings.ReadInt(kWaveSection, kSampleFormatKey, kDefaultSampleBits));
  if (PcmBytesPerSample(result.sampleBits) == 0) result.sampleBits = kDefaultSampleBits;
  result.sampleRate = settings.ReadInt(kWaveSection, kSampleRateKey, kDefaultSampleRate);
  if (result.sampleRate <= 0) result.sampleRate = kDefaultSampleRate;
  result.channelCount = settings.ReadInt(kWaveSection, kOutputChannelsKey, kDefaultChannelCount);
  if (result.channelCount < 2) result.channelCount = 2;
  // The index is not checked here; OpenStream refuses one for which it finds no device info.
  result.device = settings.ReadInt(kWaveSection, kOutputDeviceKey, defaultDevice);
  return result;
}

int AudioFormatRowFor(int bits, int rate) {
  const int width = WidthPosition(bits);
  const int ratePosition = RatePosition(rate);
  if (width < 0 || ratePosition < 0) return -1;
  // 24 bit at 96000 Hz gives 6 * 1 + 3 = 9.
  return kRatesPerWidth * width + ratePosition;
}

const AudioFormatRow& AudioFormatOfRow(int row) {
  // A row of -1 falls back to the first, 16 bit at 44100 Hz.
  if (row < 1 || row >= kAudioFormatRowCount) return kAudioFormatRows[0];
  return kAudioFormatRows[row];
}
