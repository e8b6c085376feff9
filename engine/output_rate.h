#pragma once
// The rate of every sample in the engine: the active streamer's rate, kept in
// one atomic value (behind the host function "GetHardwareSampleRate") so that
// the deck worker, the media loader and the decoder never touch the streamer
// object itself, which the audio system may be destroying.

namespace engine {

// The published rate in Hz, 0.0 when no streamer exists. Never negative, never
// infinite or NaN, so a caller that tests for > 0 may divide by it.
double ActiveSampleRate();
// Publishes a streamer's rate; anything not finite and positive becomes 0.
void PublishActiveSampleRate(double hz);

}  // namespace engine
