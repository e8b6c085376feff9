#pragma once
// The stages of a track preparation, each timed alone on the signal the job
// sees, in the job's blocks of 4096 values: decoding through the decoder
// plug-in, its resampling, the cache file, the peaks and the loudness.
#include <string>

namespace bench {

struct StageSeconds {
  double decode = 0.0;    // demux, decode, conversion to stereo doubles at the file's rate
  double resample = 0.0;  // decoding at the output rate less decoding alone
  double cacheWrite = 0.0;
  double peaks = 0.0;
  double loudness = 0.0;
  double Sum() const { return decode + resample + cacheWrite + peaks + loudness; }
};

// Each stage is the median of runs runs. The track is read through the
// loaded "pcmsrc" plug-in at fileRate and at outputRate (the published
// output rate is restored to outputRate afterwards); the cache file is
// written into folder with the job's default write settings.
StageSeconds TimeStages(const std::string& track, double fileRate, double outputRate, int cacheFormat,
                        const std::string& folder, int runs);

}  // namespace bench
