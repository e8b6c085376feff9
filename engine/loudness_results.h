#pragma once
// The loudness figures of a prepared track, keyed by name, as the load job
// hands them to the deck ("ebur128normalization", "ebur128downwardonly",
// "ebur128reference", "ebur128mode", "ebur128momentary", "ebur128shortterm",
// "ebur128momentarywindow", "ebur128shorttermwindow", "ebur128integrated",
// "ebur128range", "ebur128samplepeak", "ebur128truepeak", "ebur128gain").
#include <map>
#include <string>

namespace engine {

using LoudnessResults = std::map<std::string, double>;

inline double LoudnessValue(const LoudnessResults& results, const char* key, double absent) {
  auto found = results.find(key);
  return found == results.end() ? absent : found->second;
}

}  // namespace engine
