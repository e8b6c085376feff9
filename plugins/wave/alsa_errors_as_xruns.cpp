// PortAudio 19.6's wait for a period goes round in a loop of its own,
// printing lines to stderr each time, once an ALSA call in it fails: its
// error label lies before the checks and the xrun recovery that fail again.
// A sound server's ALSA plug-in that has lost its server (PipeWire's) fails
// exactly those calls: its poll events, its available frames, and the start
// of the restart that follows an xrun. The library's thread then fills
// stderr at a full core with cancellation disabled, so that no abort ends
// it. Such failures are handed to the library as what it handles: a poll or
// a count that fails is an xrun, and a start that fails has started, so that
// the thread goes back to its poll, where the abort that follows the lost
// server ends it. A device in that state is waited on for a while before the
// library asks it again, so that the thread does not spin on it at
// real-time priority until then.
//
// Compiled into every target that links the plug-in's code, like
// alsa_only_portaudio.cpp; the archive's calls reach these through the
// linker's --wrap (see CMakeLists.txt).
#include <alsa/asoundlib.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr auto kFailedDeviceWait = std::chrono::milliseconds(10);

}  // namespace

extern "C" {

int __real_snd_pcm_poll_descriptors_revents(snd_pcm_t* pcm, struct pollfd* pfds, unsigned int nfds,
                                            unsigned short* revents);
snd_pcm_sframes_t __real_snd_pcm_avail_update(snd_pcm_t* pcm);
int __real_snd_pcm_start(snd_pcm_t* pcm);

int __wrap_snd_pcm_poll_descriptors_revents(snd_pcm_t* pcm, struct pollfd* pfds, unsigned int nfds,
                                            unsigned short* revents) {
  const int result = __real_snd_pcm_poll_descriptors_revents(pcm, pfds, nfds, revents);
  if (result >= 0) return result;
  std::this_thread::sleep_for(kFailedDeviceWait);
  *revents = POLLERR;
  return 0;
}

snd_pcm_sframes_t __wrap_snd_pcm_avail_update(snd_pcm_t* pcm) {
  const snd_pcm_sframes_t frames = __real_snd_pcm_avail_update(pcm);
  if (frames >= 0 || frames == -EPIPE) return frames;
  std::this_thread::sleep_for(kFailedDeviceWait);
  return -EPIPE;
}

int __wrap_snd_pcm_start(snd_pcm_t* pcm) {
  const int result = __real_snd_pcm_start(pcm);
  if (result >= 0) return result;
  std::this_thread::sleep_for(kFailedDeviceWait);
  return 0;
}

}  // extern "C"
