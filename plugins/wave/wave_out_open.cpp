/*
 * Chooses how an output is opened: socket addresses are sorted into sound servers and others, the
 * servers found decide the device's kind, and the kind decides the order in which latencies are
 * tried.
 */
#include "wave/wave_out_open.h"

#include <algorithm>

#include "platform/paths.h"

int OpenAtFallbackLatencies(const PaDeviceInfo& device, OutputDeviceKind kind,
                            const std::function<int(double latency)>& open) {
  const double low = device.defaultLowOutputLatency;
  const double high = device.defaultHighOutputLatency;
  // With a low of 0.01 and a high of 0.03, a sound server is tried at 0.1, 0.03, 0.01 and 0, a
  // device at 0.01, 0.03 and 0.
  const std::vector<double> latencies =
      kind == OutputDeviceKind::kSoundServer
          ? std::vector<double>{std::max(high, kSoundServerLatency), high, low, 0.0}
          : std::vector<double>{low, high, 0.0};
  int result = paNoError;
  for (double latency : latencies) {
    result = open(latency);
    if (result == paNoError) break;
  }
  return result;
}

bool IsSoundServerAddress(const std::string& address) {
  // The empty test comes first, as the next one reads the first character.
  if (address.empty() || address[0] == '@') return false;
  const std::string name = platform::FileNamePart(address);
  return name == "native" || name == "pipewire-0" || name.compare(0, 5, "jack_") == 0;
}

std::vector<platform::ConnectedSocket> SoundServerConnections(
    const std::vector<platform::ConnectedSocket>& sockets) {
  std::vector<platform::ConnectedSocket> servers;
  for (const platform::ConnectedSocket& socket : sockets)
    if (IsSoundServerAddress(socket.server)) servers.push_back(socket);
  return servers;
}

OutputDeviceKind OutputDeviceKindFor(const std::vector<std::string>& serverAddresses) {
  if (serverAddresses.empty()) return OutputDeviceKind::kDevice;
  for (const std::string& address : serverAddresses) {
    const size_t name = address.rfind('/') == std::string::npos ? 0 : address.rfind('/') + 1;
    // One JACK address settles the kind, even beside other servers. For "/tmp/jack_0" the
    // comparison starts at 5, just past the last slash.
    if (address.compare(name, 5, "jack_") == 0) return OutputDeviceKind::kDevice;
  }
  return OutputDeviceKind::kSoundServer;
}
