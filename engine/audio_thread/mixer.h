#pragma once
// The code the audio thread runs: the output plug-in's stream callback calls
// MixerRenderCallback once a period, and no other code of the engine runs on
// that thread.
//
// The real-time rules, for this thread and for the deck worker that feeds it
// (engine/deck_worker.h):
//   Audio thread. May take two locks, in this order: DeckSwapLock for the
//   whole callback (held elsewhere only around the swap of a deck pointer)
//   and each busy deck's DeckQueueLock (held elsewhere only for short queue
//   operations). Must never allocate or free memory, take the
//   GlobalStateLock (the UI, the media loader and the deck worker hold it
//   for milliseconds), touch a file, log, or wait for another thread in any
//   other way. Of a deck it sees only the queue's audio-thread door
//   (DeckQueue::MixInto) and atomic fields. What it calls keeps the same
//   rules: ThePlayer, Deck::IsBusy, DbToGain and engine/deck_queue.h.
//   Deck worker. May take the GlobalStateLock for one pass and, inside it,
//   the decks' DeckQueueLocks and each cache-file reader's read-ahead lock
//   (priority inheriting, held only for a copy from memory or a look at
//   what is held); may sleep between passes. It allocates nothing: a deck
//   is made ready on the loader's thread before it is handed over, blocks
//   come from the deck's pool and the scratch buffers are sized when the
//   deck is built; only a change of pitch may let the shifter rebuild its
//   filters. It never reads a file or waits for one: a deck whose next
//   chunk is not in memory yet is left to a later pass, and the reader's
//   own thread reads it. It never touches a settings file, waits on no
//   condition variable and takes no other lock.
// MixerRenderCallback marks the thread for its duration and the worker marks
// itself (platform/real_time_thread.h), so that in the Debug build a lock not
// made for the thread, an allocation, a file read or a wait on a condition
// variable ends the program at once.
#include <sys/types.h>

#include "pluginhost/heap_buf.h"

namespace engine {

// Fills the first sampleCount doubles of buffer (frames x channelCount,
// interleaved): zeros, then every busy deck's queued blocks scaled by its
// fader level into channels 0 and 1. A deck that has played out is only
// marked (endOfTrackNoticed); the deck worker stops it.
void MixDecks(double* buffer, int sampleCount, int channelCount);

// The RenderCallback handed to AudioStreamer::Start: MixDecks over the
// streamer's buffer, never writing past its used size; returns 0. Marks the
// calling thread as the audio thread while it runs and publishes its task id.
int MixerRenderCallback(HeapBuf* buffer, int sampleCount, int channelCount);

// The task id of the thread that last ran MixerRenderCallback, 0 when none
// has since ForgetAudioThread. Any thread.
pid_t AudioThreadId();
// Called when the audio system stops, or gives up a lost server's stream:
// its thread is gone, and its id may be handed to another thread.
void ForgetAudioThread();

}  // namespace engine
