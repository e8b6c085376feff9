// Cover pictures decoded into 200 x 200 thumbnails, as the artwork preview's
// search decodes them. Each file is decoded several times; the figures are
// the median time and the largest growth of the resident set over the
// resident set before the decode (the peak is reset before each one).
//   bench_artwork [runs, default 7]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "jpeg_fixture.h"
#include "ui/windows/artwork_search.h"
#include "ui/windows/jpeg_thumbnail.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A field of /proc/self/status in kB, or -1.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

// Writing 5 sets the peak resident set back to the present one.
bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

struct Figures {
  double medianMs = 0;
  double peakGrowthMb = 0;
  bool decoded = false;
};

Figures Measure(const std::string& path, int runs) {
  Figures figures;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    ResetPeakMemory();
    const long before = StatusKilobytes("VmRSS");
    const Clock::time_point start = Clock::now();
    const bool decoded = ui::windows::DecodeJpegFileThumbnail(path, 200, 200).has_value();
    times.push_back(Milliseconds(Clock::now() - start));
    const long peak = StatusKilobytes("VmHWM");
    figures.peakGrowthMb = std::max(figures.peakGrowthMb, (peak - before) / 1024.0);
    figures.decoded = decoded;
  }
  std::sort(times.begin(), times.end());
  figures.medianMs = times[times.size() / 2];
  return figures;
}

// Something like a photographed cover: smooth light, edges and fine grain,
// so that it compresses as real pictures do (a flat colour would not).
std::string MakeCover(int size) {
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 29) - 4;
      const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
      const double ring = std::sin(40.0 * std::hypot(u - 0.4, v - 0.6));
      const bool stripe = ((x / 150) + (y / 220)) % 3 == 0;
      unsigned char* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 3];
      pixel[0] =
          static_cast<unsigned char>(std::clamp(static_cast<int>(200 * u + 40 * ring) + grain, 0, 255));
      pixel[1] = static_cast<unsigned char>(
          std::clamp(static_cast<int>(150 * v + (stripe ? 60 : 0)) + grain, 0, 255));
      pixel[2] =
          static_cast<unsigned char>(std::clamp(static_cast<int>(120 + 80 * ring * u) + grain, 0, 255));
    }
  }
  return windowtest::CompressJpeg(size, size, 3, JCS_RGB, pixels, 90, false);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The longest time a paint waits for the thumbnail list while a search goes
// through three tracks, each beside the given cover file.
double LongestPaintWaitMs(const std::string& folder, const std::string& cover) {
  const std::string album = folder + "/album";
  std::filesystem::create_directories(album);
  WriteFile(album + "/cover.jpg", cover);
  ui::windows::ArtworkSearch search([](const char*) -> AttachedPicture* { return nullptr; });
  search.Start({album + "/1.flac", album + "/2.flac", album + "/3.flac"}, {0, 1, 2});
  double longest = 0;
  while (search.searchedCount() < search.pathCount()) {
    const Clock::time_point start = Clock::now();
    search.WithThumbnails([](const auto&) {});
    longest = std::max(longest, Milliseconds(Clock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  search.Stop();
  std::filesystem::remove_all(album);
  return longest;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/bench-artwork-XXXXXX";
  if (!mkdtemp(folder.data())) return 1;
  if (!ResetPeakMemory())
    std::printf("(peak memory cannot be reset here: growth figures are upper bounds)\n");

  // Tiny pictures written with libjpeg's defaults whose frame header then
  // declares a huge size. The first two are the files that used to stall the
  // window; the others show the worst a hostile file can still cost within
  // the size bound and the decoder's memory cap.
  const std::vector<unsigned char> flat(8 * 8 * 3, 90);
  const std::string baselineTiny = windowtest::CompressJpeg(8, 8, 3, JCS_RGB, flat, 75, false);
  const std::string progressiveTiny = windowtest::CompressJpeg(8, 8, 3, JCS_RGB, flat, 75, true);
  const std::string baseline = windowtest::DeclareSize(baselineTiny, 65500, 65500);
  const std::string progressive = windowtest::DeclareSize(progressiveTiny, 20000, 20000);
  const std::string baselineAtBound = windowtest::DeclareSize(baselineTiny, 10000, 10000);
  const std::string progressiveBeyondCap = windowtest::DeclareSize(progressiveTiny, 9000, 9000);
  const std::string progressiveWithinCap = windowtest::DeclareSize(progressiveTiny, 4500, 4500);
  const std::string cover = MakeCover(3000);
  struct Case {
    const char* name;
    const std::string* bytes;
    bool searched;  // also measured inside a search
  } cases[] = {
      {"hostile baseline 65500x65500", &baseline, true},
      {"hostile progressive 20000x20000", &progressive, true},
      {"hostile baseline 10000x10000", &baselineAtBound, false},
      {"hostile progressive 9000x9000", &progressiveBeyondCap, false},
      {"hostile progressive 4500x4500", &progressiveWithinCap, false},
      {"cover 3000x3000 quality 90", &cover, true},
  };

  std::printf("%-34s %9s %10s %12s %s\n", "file", "bytes", "median ms", "peak +MB", "result");
  for (const Case& c : cases) {
    const std::string path = folder + "/cover.jpg";
    WriteFile(path, *c.bytes);
    const Figures figures = Measure(path, runs);
    std::printf("%-34s %9zu %10.3f %12.1f %s\n", c.name, c.bytes->size(), figures.medianMs,
                figures.peakGrowthMb, figures.decoded ? "thumbnail" : "refused");
  }
  for (const Case& c : cases) {
    if (!c.searched) continue;
    std::printf("longest paint wait, 3 tracks beside the %s: %.3f ms\n", c.name,
                LongestPaintWaitMs(folder, *c.bytes));
  }
  std::filesystem::remove_all(folder);
  return 0;
}
