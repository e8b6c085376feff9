#pragma once
// The plug-in's own settings file, bransomelle_wave.ini in the settings
// folder: one section, every value a decimal integer. Read afresh at every
// use; the page writes each change at once (the file is replaced behind the
// UI, and the plug-in's reads see the change meanwhile) and the streamer
// reads the file in Open, so a choice takes effect at the next start of the
// audio system.

class IniFile;

inline constexpr char kWaveSettingsFileName[] = "bransomelle_wave.ini";
inline constexpr char kWaveSection[] = "bransomelle_wave";
inline constexpr char kSampleFormatKey[] = "wo_sample_fmt";    // 16, 24 or 32
inline constexpr char kSampleRateKey[] = "wo_samplerate";      // Hz
inline constexpr char kOutputChannelsKey[] = "wo_output_nch";  // written by nobody
inline constexpr char kOutputDeviceKey[] = "wo_output_dev";    // PortAudio device index

inline constexpr int kDefaultSampleBits = 16;
inline constexpr int kDefaultSampleRate = 44100;
inline constexpr int kDefaultChannelCount = 2;

// Older files store the sample size as 1616, 2424, 3224 or 3232; they mean 16,
// 24, 24 and 32 bits. Every other value is returned unchanged.
int MapStoredSampleBits(int stored);

// What the streamer's Open takes from the file, already made usable: a width
// without a device format becomes 16 bits, a rate of 0 or less 44100 Hz (every
// consumer of the rate divides by it), fewer than 2 channels 2 (the host's
// mixer always fills two). The device is not checked here.
struct WaveStreamSettings {
  int sampleBits = kDefaultSampleBits;
  int sampleRate = kDefaultSampleRate;
  int channelCount = kDefaultChannelCount;
  int device = -1;
};
WaveStreamSettings ReadWaveStreamSettings(const IniFile& settings, int defaultDevice);

// The 18 rows of the page's audio format list, in list order.
struct AudioFormatRow {
  const char* text;
  int bits;
  int rate;
};
inline constexpr int kAudioFormatRowCount = 18;
extern const AudioFormatRow kAudioFormatRows[kAudioFormatRowCount];

// The row showing bits and rate, or -1 when they are not one of the rows.
int AudioFormatRowFor(int bits, int rate);
// The row's format; row 0 ("16 bit, 44100 Hz") for any row outside the list.
const AudioFormatRow& AudioFormatOfRow(int row);
