#pragma once
// Both decks play while tracks are prepared: the real deck worker thread fills
// the decks from their cache files, and a thread standing in for the audio
// thread mixes them every 512 frames at the output rate's pace. A period in
// which a playing deck has less than the period queued is a gap the listener
// would hear.
#include <string>

namespace bench {

struct DeckGaps {
  int periods = 0;     // periods mixed
  int shortDeckA = 0;  // periods in which deck A had too little queued
  int shortDeckB = 0;
  double seconds = 0.0;  // wall time of the phase
};

struct DecksWhilePreparing {
  bool ok = false;
  bool realTimeMixer = false;  // the mixing thread got a real-time priority
  int cores = 0;               // processors this process may run on
  DeckGaps quiet;              // both decks playing, nothing prepared
  DeckGaps preparing;          // while preparations run back to back
  int preparations = 0;
};

// Loads playedTrack into both decks, plays A forward and B in reverse at tempo
// 1.1 and pitch 1.05, mixes quietSeconds without a preparation and then
// prepares preparedTrack preparations times (each time anew: the decks are
// busy, so no job hands its track over and each job's files are removed at
// its end). The media loader must run its jobs on the calling thread, and the
// output rate must be published.
DecksWhilePreparing PlayDecksWhilePreparing(const std::string& playedTrack, const std::string& preparedTrack,
                                            double outputRate, double quietSeconds, int preparations);

}  // namespace bench
