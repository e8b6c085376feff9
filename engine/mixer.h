#pragma once
// The mixer behind the host's render callback. Called on the audio thread;
// must not block: it takes DeckSwapLock for the callback (held elsewhere only
// around a pointer swap) and each busy deck's DeckQueueLock (held elsewhere
// only for short queue operations), never the GlobalStateLock, allocates
// nothing and does no I/O.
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
