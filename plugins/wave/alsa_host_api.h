#pragma once
// PortAudio's ALSA host API is the plug-in's only host API: its devices, its
// default devices and its latencies. Debian's PortAudio also carries JACK and
// OSS host APIs; their devices are never listed or opened. Every function
// needs an initialised library and answers "none" without one.
#include <portaudio.h>

// The ALSA host API's index, or -1 when the library has none.
int AlsaHostApiIndex();
// The ALSA host API's default output or input device (a global device
// index), -1 when there is none.
int AlsaDefaultOutputDevice();
int AlsaDefaultInputDevice();
// The record of a global device index that belongs to the ALSA host API;
// null for an index that names no device, or a device of another host API.
const PaDeviceInfo* AlsaDeviceInfo(int device);
