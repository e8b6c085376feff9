#pragma once
// The latencies an output stream is opened at. Some devices refuse the
// device's default low latency (a sound server with small periods, whose
// period the latency does not fit): the open then tries the device's default
// high latency, and last asks for no latency at all, which leaves the buffer
// to the library (PortAudio takes the smallest period the device accepts).
//
// A sound server's ALSA plug-in (PulseAudio's, PipeWire's, JACK's) is opened
// at the default high latency first: the server mixes and buffers behind it
// anyway, and at the low latency the plug-in's few milliseconds of buffer run
// dry whenever the server or the program is a little late, which the plug-in
// then waits out for seconds.
#include <portaudio.h>

#include <functional>

enum class OutputDeviceKind { kDevice, kSoundServer };

// Calls open with each latency in seconds in turn until one answers
// paNoError; a device that opens at its first latency is opened once. The
// result of the last attempt.
int OpenAtFallbackLatencies(const PaDeviceInfo& device, OutputDeviceKind kind,
                            const std::function<int(double latency)>& open);
