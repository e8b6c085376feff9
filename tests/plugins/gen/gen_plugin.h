#pragma once
// Loads the built bransomelle-gen module from the program folder, as the
// host does, with a fake host whose functions answer settable values.
#include <atomic>
#include <string>
#include <vector>

#include "pluginhost/plugin_host.h"

namespace gentest {

// What the fake host functions answer; tests change them between objects.
struct FakeHostValues {
  std::atomic<double> outputRate{44100.0};
  std::atomic<int> resamplerSinc{64};
  std::atomic<int> readMode{2};
  std::atomic<int> readBufferBytes{262144};
  std::atomic<int> readBuffers{3};
};
FakeHostValues& HostValues();
// Puts every value back to the host's defaults (output 44100 Hz).
void ResetHostValues();

struct Registration {
  std::string name;
  const void* record;
};

// A fake host offering the five functions the plug-in needs, minus those
// named in missing; Register records into the vector given to CallEntry.
struct FakeHost {
  int version = kPluginHostVersion;
  std::vector<std::string> missing;
  bool withGetFunc = true;
  bool withRegister = true;
};

class GenPlugin {
 public:
  // The module, loaded once per process and entered with a complete host.
  static GenPlugin& Get();

  // Calls the entry again with the host described; the registrations it made
  // are appended to registered.
  int CallEntry(const FakeHost& host, std::vector<Registration>* registered) const;
  int CallEntryWithoutHost() const { return entry_(module_, nullptr); }

  PcmSource* NewSource(const std::string& path) const { return pcm_->CreateFromFile(path.c_str()); }
  PcmSource* NewSourceByType(const char* type) const { return pcm_->CreateByType(type); }
  FileTagger* NewTagger(const std::string& path) const { return tagger_->Create(path.c_str()); }
  AttachedPicture* NewPicture(const std::string& path) const { return apic_->Create(path.c_str()); }

 private:
  GenPlugin();
  void* module_ = nullptr;
  PluginEntryFunc entry_ = nullptr;
  const PcmSourceFactory* pcm_ = nullptr;
  const TaggerFactory* tagger_ = nullptr;
  const AttachedPictureFactory* apic_ = nullptr;
};

// Every value a source delivers, read 4096 at a time as the host does.
std::vector<double> ReadAll(PcmSource* source, int chunk = 4096);

// The frequency of channel's sine in interleaved stereo samples, from its
// zero crossings between the frames first and last.
double MeasureFrequency(const std::vector<double>& stereo, int channel, double rate, size_t first,
                        size_t last);
double Rms(const std::vector<double>& stereo, int channel, size_t first, size_t last);

}  // namespace gentest
