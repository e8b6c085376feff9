#pragma once
// The deck worker keeps each loaded deck's queue about refillThresholdMs full
// and carries out the ends of tracks the mixer has noticed. It runs from the
// start of the audio system to its stop. Its real-time rules are written with
// the audio thread's, at the head of engine/audio_thread/mixer.h.
#include <atomic>

namespace engine {

// Set to make the worker leave its loop; cleared before the worker starts.
std::atomic<bool>& DeckWorkerStop();

// One pass under the GlobalStateLock: for deck A, then deck B, the noticed
// end of the track is handled, then blocks are rendered while the deck wants
// more. It never allocates (a deck is made ready before it is handed
// over), reads no file and waits for none: a deck whose next chunk is not
// in memory yet is left to a later pass. Tests call it directly in place of
// the thread.
void RunDeckWorkerPass();

// The real-time priority of the worker for the one the audio thread was
// granted (0: normal scheduling): one below it, so that the callback is never
// kept waiting by a pass, and normal scheduling where the audio thread has
// priority 1 or none.
int DeckWorkerPriorityFor(int audioThreadPriority);

// The thread's procedure: passes separated by a sleep of 1 ms until
// DeckWorkerStop is set; returns 0. It names itself "deck worker" and runs
// at normal priority, one nice step above normal where the system allows it,
// until the audio thread has run the mixer; from then on it follows the
// audio thread's scheduling (DeckWorkerPriorityFor), looking again a few
// times a second, so that a thread raised late, or not at all, still has
// the worker below it. Where the system refuses, one line on standard error
// says so.
int DeckWorkerThread();

}  // namespace engine
