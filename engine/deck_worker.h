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

// The real-time priority the worker asks for: one below the output
// plug-in's stream callback, which it feeds, so that the callback is never
// kept waiting by a pass.
constexpr int kDeckWorkerRealTimePriority = 4;

// The thread's procedure: passes separated by a sleep of 1 ms until
// DeckWorkerStop is set; returns 0. The thread first asks for real-time
// scheduling (kDeckWorkerRealTimePriority, or the highest the system allows
// below it); where that is refused it tries a nice value one step above
// normal, and where that is refused too it runs at normal priority, with
// nothing reported. Then it takes the name "deck worker".
int DeckWorkerThread();

}  // namespace engine
