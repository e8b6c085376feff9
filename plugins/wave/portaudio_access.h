#pragma once
// The plug-in's one way into PortAudio from its control threads. The library
// is not safe to call from two threads at once (its list of open streams, its
// count of initialisations), and a stream whose device stopped taking sound
// is closed on a thread of its own: behind ALSA's jack plugin that close
// waits for the JACK server to answer, and a stalled or hung server must not
// hold the program's UI.
#include <portaudio.h>

#include <chrono>
#include <mutex>

// Held around every call into the library but the audio thread's (which
// makes none).
std::mutex& PortAudioLock();

// Hands an aborted stream over to a thread that closes it and then, when
// holdsLibrary, releases one of the library's initialisations for the
// caller. The stream's callback is never called again, so whatever it
// reached may go once this returns. Called with PortAudioLock not held.
void CloseAbortedStreamInBackground(PaStream* stream, bool holdsLibrary);

// Waits until every stream handed over has been closed; false when one is
// still waiting for its device after the limit. Called with PortAudioLock
// not held, before an open or a device list, which would otherwise queue
// behind that close for as long as the device does not answer.
bool WaitForBackgroundCloses(std::chrono::milliseconds limit);

// How long an open or a device list waits for such a close: a server that
// comes back answers the close at once.
inline constexpr std::chrono::milliseconds kBackgroundCloseWaitLimit{2000};
