#pragma once
// The deck worker keeps each loaded deck's queue about refillThresholdMs full
// and carries out the ends of tracks the mixer has noticed. It runs from the
// start of the audio system to its stop.
#include <atomic>

namespace engine {

// Set to make the worker leave its loop; cleared before the worker starts.
std::atomic<bool>& DeckWorkerStop();

// One pass under the GlobalStateLock: for deck A, then deck B, the noticed
// end of the track is handled, then blocks are rendered while the deck wants
// more. Tests call it directly in place of the thread.
void RunDeckWorkerPass();

// The thread's procedure: passes separated by a sleep of 1 ms until
// DeckWorkerStop is set; returns 0. Tries to raise its own priority first and
// runs at normal priority where the system refuses.
int DeckWorkerThread();

// Raises the calling thread's scheduling priority one step above normal; false
// (and nothing changed) where the system does not allow it.
bool RaiseCurrentThreadPriority();

}  // namespace engine
