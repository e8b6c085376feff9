/*
 * Fills the device lists in one pass between Pa_Initialize and Pa_Terminate. Names are copied into
 * strings because PortAudio's own records may not be used after Pa_Terminate, so the lists can be
 * read later without the library.
 */
#include "wave/wave_out_device.h"

#include <portaudio.h>

#include <algorithm>
#include <new>

#include "wave/alsa_host_api.h"
#include "wave/portaudio_access.h"

void WaveOutDevice::Enumerate() {
  inputs_.clear();
  outputs_.clear();
  defaultInput_ = -1;
  defaultOutput_ = -1;
  hostApiType_ = paALSA;
  // Waited for before the lock is taken: the closing thread holds that lock throughout its close,
  // and locking first would block here with no limit.
  if (!WaitForBackgroundCloses(kBackgroundCloseWaitLimit)) {
    lastError_ = paTimedOut;
    return;
  }
  std::lock_guard<std::mutex> hold(PortAudioLock());
  lastError_ = Pa_Initialize();
  // A failed initialisation holds no reference, so there is none to release.
  if (lastError_ != paNoError) return;
  try {
    ReadDevices();
  } catch (const std::bad_alloc&) {
    inputs_.clear();
    outputs_.clear();
  }
  lastError_ = Pa_Terminate();
}

void WaveOutDevice::ReadDevices() {
  const int api = AlsaHostApiIndex();
  if (api < 0) return;
  const int defaultInput = AlsaDefaultInputDevice();
  const int defaultOutput = AlsaDefaultOutputDevice();
  const int count = Pa_GetDeviceCount();
  // Rows are appended in ascending index order, so both lists stay sorted.
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    // Indexes run across all host APIs, so they differ from row numbers: ALSA devices 2 and 5
    // become rows 0 and 1.
    if (!info || info->hostApi != api) continue;
    const char* name = info->name ? info->name : "";
    if (info->maxInputChannels > 0) {
      inputs_.push_back({i, name});
      if (i == defaultInput) defaultInput_ = i;
    }
    if (info->maxOutputChannels > 0) {
      outputs_.push_back({i, name});
      if (i == defaultOutput) defaultOutput_ = i;
    }
  }
}

int WaveOutDevice::OutputRowOf(int device) const {
  // The search relies on the ascending order. With devices 2 and 5 listed, asking for 3 stops at
  // 5, and the mismatch gives -1.
  const auto found =
      std::lower_bound(outputs_.begin(), outputs_.end(), device,
                       [](const AudioDeviceName& row, int index) { return row.index < index; });
  if (found == outputs_.end() || found->index != device) return -1;
  return static_cast<int>(found - outputs_.begin());
}
