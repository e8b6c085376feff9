#pragma once
// The "WaveOut" settings page (dialog 126): the output device and one of 18
// sample-size and rate combinations. Every choice is written to
// bransomelle_wave.ini at once, the file replaced behind the UI by the
// plug-in's settings store; the streamer reads it at its next Open. UI
// thread only.
#include <QWidget>
#include <memory>

#include "platform/ini_file.h"
#include "wave/wave_out_device.h"

class QComboBox;

// Control identifiers of the page; each control's object name is its
// identifier in decimal ("1077"), so a control is found by it.
inline constexpr int kWaveOutPageId = 126;
inline constexpr int kOutputDeviceListId = 1077;
inline constexpr int kAudioFormatListId = 1078;

class WaveOutPage final : public QWidget {
 public:
  // Builds the controls, reads the device list and the settings file, and
  // selects what the file holds.
  explicit WaveOutPage(QWidget* parent);
  // The settings object and the device list live exactly as long as the
  // page.
  ~WaveOutPage() override;

 private:
  void BuildControls();
  void FillOutputDevices();
  void FillAudioFormats();
  // The user's choices (a selection change), each written at once (the file
  // is replaced behind the UI).
  void OutputDeviceChosen(int row);
  void AudioFormatChosen(int row);

  std::unique_ptr<IniFile> settings_;
  std::unique_ptr<WaveOutDevice> devices_;
  QComboBox* outputDeviceList_ = nullptr;
  QComboBox* audioFormatList_ = nullptr;
};
