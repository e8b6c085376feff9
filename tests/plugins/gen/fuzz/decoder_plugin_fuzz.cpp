// libFuzzer target for the decoder plug-in, entered as the host enters it:
// the input is written to a file named ".flac" (when it starts like a FLAC
// stream) or ".mp3", then read through the registered "tagger", "pcmsrc" and
// "apic" items: every tag, a run of blocks, a seek into the middle and past
// the end with reads after each, and the bytes of the attached picture.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pluginhost/plugin_host.h"

extern "C" int bransomelle_plugin_entry(void* module, PluginHost* host);

namespace {

// The host's answers: an output device at 48 kHz (so the sources resample
// the common 44.1 kHz files) and the settings' defaults for the rest.
double HardwareSampleRate() { return 48000.0; }
int ResamplerSinc() { return 64; }
int DiskReadMode() { return 2; }
int DiskReadBufferSize() { return 262144; }
int DiskReadBuffers() { return 3; }

struct Items {
  const PcmSourceFactory* pcm = nullptr;
  const TaggerFactory* tagger = nullptr;
  const AttachedPictureFactory* picture = nullptr;
} g_items;

int Register(const char* name, const void* record) {
  if (!name || !record) return 0;
  if (std::strcmp(name, "pcmsrc") == 0) g_items.pcm = static_cast<const PcmSourceFactory*>(record);
  if (std::strcmp(name, "tagger") == 0) g_items.tagger = static_cast<const TaggerFactory*>(record);
  if (std::strcmp(name, "apic") == 0) g_items.picture = static_cast<const AttachedPictureFactory*>(record);
  return 1;
}

void* GetFunc(const char* name) {
  if (!name) return nullptr;
  if (std::strcmp(name, HOST_FN_GET_HARDWARE_SAMPLE_RATE) == 0)
    return reinterpret_cast<void*>(HardwareSampleRate);
  if (std::strcmp(name, HOST_FN_GET_RESAMPLER_SINC) == 0) return reinterpret_cast<void*>(ResamplerSinc);
  if (std::strcmp(name, HOST_FN_GET_DISK_READ_MODE) == 0) return reinterpret_cast<void*>(DiskReadMode);
  if (std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFER_SIZE) == 0)
    return reinterpret_cast<void*>(DiskReadBufferSize);
  if (std::strcmp(name, HOST_FN_GET_DISK_READ_BUFFERS) == 0) return reinterpret_cast<void*>(DiskReadBuffers);
  return nullptr;
}

PluginHost g_host = {kPluginHostVersion, nullptr, Register, GetFunc};

// Enough blocks for a few seconds at the output rate: the decoder's work per
// input stays bounded, while every packet of a small file is still decoded.
constexpr int kBlockValues = 4096;
constexpr int kBlocksFromStart = 48;
constexpr int kBlocksAfterSeek = 8;

void CheckText(const char* text) {
  FUZZ_CHECK(text != nullptr);
  FUZZ_CHECK(std::strlen(text) < (1u << 20));
}

void ReadTags(const std::string& path) {
  std::unique_ptr<FileTagger> tagger(g_items.tagger->Create(path.c_str()));
  if (!tagger) return;
  for (const char* text :
       {tagger->GetType(), tagger->GetTitle(), tagger->GetArtist(), tagger->GetAlbum(), tagger->GetGenre(),
        tagger->GetComment(), tagger->GetFileName(), tagger->GetFilePath(), tagger->GetFileExtension()})
    CheckText(text);
  FUZZ_CHECK(std::strlen(tagger->GetSha1()) == 40);
  FUZZ_CHECK(tagger->GetTrack() >= 0 && tagger->GetYear() >= 0);
  FUZZ_CHECK(tagger->GetNumChannels() >= 0);
  FUZZ_CHECK(tagger->GetLength() >= 0.0 && std::isfinite(tagger->GetLength()));
  FUZZ_CHECK(tagger->GetFileSize() >= 0);
  tagger->GetBitrate();
  tagger->GetSampleRate();
}

void ReadBlocks(PcmSource& source, double* block, int blocks) {
  for (int i = 0; i < blocks; ++i) {
    const int got = source.GetSamples(block, kBlockValues);
    FUZZ_CHECK(got >= 0 && got <= kBlockValues && got % 2 == 0);
    FUZZ_CHECK(source.GetPosition() >= 0.0);
    if (got == 0) return;
  }
}

void ReadSamples(const std::string& path) {
  std::unique_ptr<PcmSource> source(g_items.pcm->CreateFromFile(path.c_str()));
  if (!source) return;
  FUZZ_CHECK(source->GetNumChannels() == 2);
  FUZZ_CHECK(source->GetSampleRate() == HardwareSampleRate());
  const double length = source->GetLength();
  FUZZ_CHECK(length >= 0.0 && std::isfinite(length));
  source->GetBitsPerSample();
  static double block[kBlockValues];
  ReadBlocks(*source, block, kBlocksFromStart);
  source->SetPosition(length / 2);
  ReadBlocks(*source, block, kBlocksAfterSeek);
  source->SetPosition(length + 10.0);
  ReadBlocks(*source, block, kBlocksAfterSeek);
  source->SetPosition(0.0);
  ReadBlocks(*source, block, kBlocksAfterSeek);
}

void ReadPicture(const std::string& path) {
  std::unique_ptr<AttachedPicture> picture(g_items.picture->Create(path.c_str()));
  if (!picture) return;
  const int size = picture->GetDataSize();
  FUZZ_CHECK(size >= 0);
  FUZZ_CHECK((picture->GetData() != nullptr) == (size > 0));
  // Copies every byte, so a picture pointing past its buffer is caught.
  const auto* bytes = static_cast<const unsigned char*>(picture->GetData());
  const std::vector<unsigned char> copy(bytes, bytes + size);
  FUZZ_CHECK(copy.size() == static_cast<size_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_CHECK(bransomelle_plugin_entry(nullptr, &g_host) == 1);
  FUZZ_CHECK(g_items.pcm && g_items.tagger && g_items.picture);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool flac = size >= 4 && std::memcmp(data, "fLaC", 4) == 0;
  const std::string path = fuzzsupport::TempFolder() + (flac ? "/input.flac" : "/input.mp3");
  fuzzsupport::WriteFile(path, data, size);
  ReadTags(path);
  ReadSamples(path);
  ReadPicture(path);
  return 0;
}
