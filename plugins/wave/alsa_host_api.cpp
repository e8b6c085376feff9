/*
 * Looks up the ALSA host API's index anew on each call, since that index holds only while the
 * library stays initialised, and turns PortAudio's negative error codes into -1 or null.
 */
#include "wave/alsa_host_api.h"

int AlsaHostApiIndex() {
  const PaHostApiIndex index = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  return index >= 0 ? index : -1;
}

int AlsaDefaultOutputDevice() {
  const int api = AlsaHostApiIndex();
  const PaHostApiInfo* info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
  return info && info->defaultOutputDevice >= 0 ? info->defaultOutputDevice : -1;
}

int AlsaDefaultInputDevice() {
  const int api = AlsaHostApiIndex();
  const PaHostApiInfo* info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
  return info && info->defaultInputDevice >= 0 ? info->defaultInputDevice : -1;
}

const PaDeviceInfo* AlsaDeviceInfo(int device) {
  const int api = AlsaHostApiIndex();
  // A stale or negative index is turned away before PortAudio is asked for its record.
  if (api < 0 || device < 0 || device >= Pa_GetDeviceCount()) return nullptr;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  return info && info->hostApi == api ? info : nullptr;
}
