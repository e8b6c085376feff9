#pragma once
// The code the audio thread runs: the output plug-in's stream callback calls
// MixerRenderCallback once a period, and no other code of the engine runs on
// that thread. It may take two locks, in this order: DeckSwapLock for the
// whole callback (held elsewhere only around the swap of a deck pointer) and
// each busy deck's DeckQueueLock (held elsewhere only for short queue
// operations). It must never allocate or free memory (blocks go from a deck's
// queue to its free list and keep their memory), take the GlobalStateLock
// (the UI, the media loader and the deck worker hold it for milliseconds),
// touch a file, log, or wait for another thread in any other way; of a deck
// it reads, beyond the queue, only atomic fields. What it calls keeps the same
// rules: ThePlayer, Deck::IsBusy, DbToGain and the block lists of
// engine/deck_block.h.
#include "pluginhost/heap_buf.h"

namespace engine {

// Fills the first sampleCount doubles of buffer (frames x channelCount,
// interleaved): zeros, then every busy deck's queued blocks scaled by its
// fader level into channels 0 and 1. A deck that has played out is only
// marked (endOfTrackNoticed); the deck worker stops it.
void MixDecks(double* buffer, int sampleCount, int channelCount);

// The RenderCallback handed to AudioStreamer::Start: MixDecks over the
// streamer's buffer, never writing past its used size; returns 0.
int MixerRenderCallback(HeapBuf* buffer, int sampleCount, int channelCount);

}  // namespace engine
