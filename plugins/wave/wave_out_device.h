#pragma once
// The "WaveOut" audio system's device list: the ALSA host API's input and
// output devices with their names and the default devices. The host never
// makes one; the settings page does, to fill its device list.
#include <string>
#include <vector>

#include "pluginhost/audio_device.h"

struct AudioDeviceName {
  int index;         // PortAudio's global device index
  std::string name;  // UTF-8
};

// UI thread only.
class WaveOutDevice final : public AudioDevice {
 public:
  // Rebuilds both lists and both defaults. Takes and releases a library
  // reference of its own, so a stream that is open meanwhile keeps playing;
  // lists nothing (paTimedOut) while a stream that stopped by itself is still
  // closing on a device that does not answer.
  void Enumerate() override;
  int GetDefaultInputDevice() override { return defaultInput_; }
  int GetDefaultOutputDevice() override { return defaultOutput_; }

  // Devices with at least one input or output channel, in ascending index
  // order.
  const std::vector<AudioDeviceName>& Inputs() const { return inputs_; }
  const std::vector<AudioDeviceName>& Outputs() const { return outputs_; }
  // The position of a device index in Outputs(), or -1.
  int OutputRowOf(int device) const;
  // 0 after a complete Enumerate, else a PortAudio error code.
  int LastError() const { return lastError_; }
  // The PortAudio host API type listed (paALSA once enumerated).
  int HostApiType() const { return hostApiType_; }

 private:
  void ReadDevices();

  std::vector<AudioDeviceName> inputs_;
  std::vector<AudioDeviceName> outputs_;
  int lastError_ = 0;
  int defaultInput_ = -1;
  int defaultOutput_ = -1;
  int hostApiType_ = 0;
};
