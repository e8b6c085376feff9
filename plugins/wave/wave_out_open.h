#pragma once
// The latencies an output stream is opened at. Some devices refuse the
// device's default low latency (a sound server with small periods, whose
// period the latency does not fit): the open then tries the device's default
// high latency, and last asks for no latency at all, which leaves the buffer
// to the library (PortAudio takes the smallest period the device accepts).
//
// A desktop sound server's ALSA plug-in (PulseAudio's, PipeWire's) is opened
// at kSoundServerLatency first, or the default high latency where that is
// longer, then as a device: the server mixes and buffers behind it anyway,
// and at the low latency the plug-in's few milliseconds of buffer run dry
// whenever the server, its client thread or the program is a little late,
// which the plug-in then waits out for seconds. JACK's plug-in is fed from JACK's own
// real-time cycle and keeps the low latency a DJ on JACK chose it for.
#include <portaudio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/connection_watch.h"

enum class OutputDeviceKind { kDevice, kSoundServer };

// Seconds; what desktop players ask of these plug-ins.
inline constexpr double kSoundServerLatency = 0.1;

// Whether a socket's peer is a sound server's address as the servers' ALSA
// plug-ins connect to it: PulseAudio's "native" socket (PipeWire's
// PulseAudio service too), PipeWire's "pipewire-0", JACK's "jack_..."
// sockets. Anything else another thread opens meanwhile (a bus, a display)
// is not the device's.
bool IsSoundServerAddress(const std::string& address);
// Those of the sockets whose peer is a sound server's address.
std::vector<platform::ConnectedSocket> SoundServerConnections(
    const std::vector<platform::ConnectedSocket>& sockets);

// The kind of a device from the servers its open connected to: kDevice for
// none (a device of the machine's own) or for a JACK server (a socket named
// "jack_..."), kSoundServer for any other.
OutputDeviceKind OutputDeviceKindFor(const std::vector<std::string>& serverAddresses);

// Calls open with each latency in seconds in turn until one answers
// paNoError; a device that opens at its first latency is opened once. The
// result of the last attempt.
int OpenAtFallbackLatencies(const PaDeviceInfo& device, OutputDeviceKind kind,
                            const std::function<int(double latency)>& open);
