#pragma once
#include "pluginhost/heap_buf.h"

// The host's mixer, handed to AudioStreamer::Start. Called on the streamer's
// audio thread once per device period, from a successful Start until Stop
// returns; must not block. buffer is the streamer's own buffer, already grown
// so that its used size holds at least sampleCount doubles; sampleCount is
// frames times channelCount. The host writes exactly sampleCount doubles
// (zeros, then the decks into values 0 and 1 of each frame) and returns 0.
typedef int (*RenderCallback)(HeapBuf* buffer, int sampleCount, int channelCount);
