#pragma once
// The latencies an output stream is opened at. Some devices refuse the
// device's default low latency (a sound server with small periods, whose
// period the latency does not fit): the open then tries the device's default
// high latency, and last asks for no latency at all, which leaves the buffer
// to the library (PortAudio takes the smallest period the device accepts).
#include <portaudio.h>

#include <functional>

// Calls open with each latency in seconds in turn until one answers
// paNoError; a device that opens at its default low latency is opened once,
// exactly as before. The result of the last attempt.
int OpenAtFallbackLatencies(const PaDeviceInfo& device, const std::function<int(double latency)>& open);
