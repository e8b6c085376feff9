#include "wave/portaudio_access.h"

#include <condition_variable>
#include <system_error>
#include <thread>

#include "platform/module_loader.h"

namespace {

std::mutex closesLock;
std::condition_variable closesDone;
int closesPending = 0;

void CloseAndRelease(PaStream* stream, bool holdsLibrary) {
  {
    std::lock_guard<std::mutex> hold(PortAudioLock());
    Pa_CloseStream(stream);
    if (holdsLibrary) Pa_Terminate();
  }
  std::lock_guard<std::mutex> hold(closesLock);
  --closesPending;
  closesDone.notify_all();
}

}  // namespace

std::mutex& PortAudioLock() {
  static std::mutex lock;
  return lock;
}

void CloseAbortedStreamInBackground(PaStream* stream, bool holdsLibrary) {
  // The thread may still be waiting for its device when the host frees its
  // plug-ins at exit; its code must stay mapped under it.
  platform::KeepModuleLoadedToTheEnd(reinterpret_cast<const void*>(&CloseAndRelease));
  {
    std::lock_guard<std::mutex> hold(closesLock);
    ++closesPending;
  }
  try {
    std::thread(CloseAndRelease, stream, holdsLibrary).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the close waits here instead.
    CloseAndRelease(stream, holdsLibrary);
  }
}

bool WaitForBackgroundCloses(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> hold(closesLock);
  return closesDone.wait_for(hold, limit, [] { return closesPending == 0; });
}
