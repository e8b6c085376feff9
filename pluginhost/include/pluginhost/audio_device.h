#pragma once

// The device list of an audio system. The host never creates one; the output
// plug-in's own settings page does.
class AudioDevice {
 public:
  virtual ~AudioDevice() {}                  // 0
  virtual void Enumerate() = 0;              // 1 fills the object's input and output lists
  virtual int GetDefaultInputDevice() = 0;   // 2 -1 when none
  virtual int GetDefaultOutputDevice() = 0;  // 3 -1 when none
};
