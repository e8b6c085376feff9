// Load jobs against stand-ins of the decoder and pitch-shift plug-ins: the
// files a job writes, the reference counts, the hand-over to a deck and what
// happens when something goes wrong.
#include "engine/prepare/media_loader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>

#include "engine/deck_actions.h"
#include "engine/deck_worker.h"
#include "engine/global_state_lock.h"
#include "engine/output_rate.h"
#include "engine/prepare/cache_naming.h"
#include "engine/prepare/peaks_origin.h"
#include "media_loader_fixture.h"
#include "platform/file_identity.h"
#include "platform/paths.h"

namespace {

using namespace loadertest;

// The expected bytes come from the encoder itself, so this checks that the job picks the format of
// the current setting and writes nothing else. The signal includes both ends of full scale and a
// value close to zero.
TEST_F(MediaLoaderTest, CacheBytesFollowTheAntidoteSetting) {
  const std::vector<double> signal = {0.5, -0.25, 1.0, -1.0, 0.25, -0.00001};
  AddTrack("/music/known.flac", signal);
  for (int antidote : {0, 1, 2, 3, 4, 7}) {
    settings.SetInt("antidote", antidote);
    Prepare("/music/known.flac", engine::kDeckA);
    std::vector<uint8_t> expected;
    engine::EncodeCacheSamples(signal.data(), static_cast<int>(signal.size()),
                               engine::CacheFormatFromSetting(antidote), &expected);
    EXPECT_EQ(testsupport::ReadFileBytes(CacheOf("/music/known.flac")),
              std::string(expected.begin(), expected.end()))
        << antidote;
    EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
    // Without the eject the next round would find the file still in use and reuse it, and the new
    // setting would be compared with bytes of the old one.
    engine::EjectDeckA();  // the last holder: the files go
    Loader().DeleteReleasedFiles();
    EXPECT_FALSE(Exists(CacheOf("/music/known.flac")));
  }
  settings.SetInt("antidote", 0);
  Prepare("/music/known.flac", engine::kDeckA);
  // Setting 0 stores little-endian 16-bit samples: 0.5 * 32768 is 16384 or 0x4000, and -0.25 *
  // 32768 is -8192 or 0xE000. The length is passed because the literal starts with a zero byte.
  EXPECT_EQ(testsupport::ReadFileBytes(CacheOf("/music/known.flac")).substr(0, 4),
            std::string("\x00\x40\x00\xE0", 4));
}

TEST_F(MediaLoaderTest, PeaksFileHoldsWholeBlocksAtTheSourceRate) {
  std::vector<double> square(2000);
  // i / 2 is the frame number, so both channels hold the same value and the sign changes with each
  // frame. Any block of two or more frames therefore contains both -1 and 1.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 2) % 2 ? 1.0 : -1.0;
  AddTrack("/music/square.flac", square, 44100.0);
  Prepare("/music/square.flac", engine::kDeckA);
  const std::string peaks = testsupport::ReadFileBytes(PeaksOf("/music/square.flac"));
  // At 400 blocks per second a block lasts 44100 / 400 = 110.25 frames, and 1000 / 110.25 is about
  // 9.07. The incomplete tenth block is not written. Each block takes 8 bytes, two floats.
  ASSERT_EQ(peaks.size(), 9u * 8u);  // 1000 frames: blocks of 110 or 111 frames
  for (size_t i = 0; i < peaks.size(); i += 4) {
    float value;
    std::memcpy(&value, peaks.data() + i, 4);
    // The distance from -1 to 1.
    EXPECT_EQ(value, 2.0f) << i;
  }
  EXPECT_EQ(engine::DeckAt(engine::kDeckA)->peakBlocksPerSecond, 400);
}

// A finished job puts a new Deck object in the slot instead of filling the old one, so a pointer
// taken before the load must not be followed afterwards. Here it is only compared.
TEST_F(MediaLoaderTest, PreparedTrackIsHandedToItsDeck) {
  settings.SetInt("ebur128_normalization", 1);
  AddTrack("/music/a.flac", Sine(2.0, 48000.0));
  engine::Deck* before = engine::DeckAt(engine::kDeckB);
  Prepare("/music/a.flac", engine::kDeckB);
  engine::Deck* deck = engine::DeckAt(engine::kDeckB);
  EXPECT_NE(deck, before);
  EXPECT_TRUE(deck->loaded);
  EXPECT_DOUBLE_EQ(deck->length, 2.0);
  EXPECT_EQ(deck->position, 0.0);
  EXPECT_EQ(deck->title, "Title of /music/a.flac");
  EXPECT_EQ(deck->artist, "Artist of /music/a.flac");
  EXPECT_TRUE(deck->normalize);
  EXPECT_TRUE(deck->downwardOnly);
  EXPECT_TRUE(std::isfinite(deck->gainDb));
  EXPECT_EQ(Loader().Percent(), 100);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/a.flac")), 1);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckA)->loaded);

  // The deck plays what was prepared.
  engine::RunDeckWorkerPass();
  // The worker pass is what moves samples from the prepared file into the deck's queue; the
  // hand-over alone does not show that the file can be read.
  EXPECT_GT(deck->QueuedBytes(), 0);
}

TEST_F(MediaLoaderTest, OnePathInBothDecksIsWrittenOnceAndCounted) {
  const std::string path = "/music/shared.flac";
  AddTrack(path, Sine(1.0, 48000.0));
  Prepare(path, engine::kDeckA);
  std::string bytes = testsupport::ReadFileBytes(CacheOf(path));
  // The sine starts at zero, so a rewritten file would begin with a zero byte and the mark would
  // be lost.
  bytes[0] = 'X';  // a mark that a rewrite would remove
  testsupport::WriteFileBytes(CacheOf(path), bytes);

  Prepare(path, engine::kDeckB);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 2);
  EXPECT_EQ(testsupport::ReadFileBytes(CacheOf(path))[0], 'X');
  EXPECT_TRUE(engine::DeckAt(engine::kDeckB)->loaded);

  engine::EjectDeckA();
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 1);
  EXPECT_TRUE(Exists(CacheOf(path)));
  EXPECT_TRUE(Exists(PeaksOf(path)));
  engine::EjectDeckB();
  // The count drops with the eject, but the files are deleted by DeleteReleasedFiles, which the
  // test calls itself because the loader's thread is off.
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 0);
  Loader().DeleteReleasedFiles();
  EXPECT_FALSE(Exists(CacheOf(path)));
  EXPECT_FALSE(Exists(PeaksOf(path)));
}

TEST_F(MediaLoaderTest, PathsDifferingInCaseGetTheirOwnFiles) {
  AddTrack("/music/Track.flac", Sine(0.5, 48000.0));
  AddTrack("/music/track.flac", Sine(0.5, 48000.0));
  EXPECT_NE(CacheOf("/music/Track.flac"), CacheOf("/music/track.flac"));
  // The two tracks go to different decks so that both references are held and both files exist at
  // the same time.
  Prepare("/music/Track.flac", engine::kDeckA);
  Prepare("/music/track.flac", engine::kDeckB);
  EXPECT_TRUE(Exists(CacheOf("/music/Track.flac")));
  EXPECT_TRUE(Exists(CacheOf("/music/track.flac")));
  // settings folder + "cache/" + 2 hex digits + "/" + 38 hex digits
  const std::string name = CacheOf("/music/track.flac");
  ASSERT_EQ(name.size(), settings.folder().size() + 6 + 2 + 1 + 38);
  EXPECT_EQ(name.substr(settings.folder().size(), 6), "cache/");
  // Index 8 is the 6 characters of the folder name plus the 2 hex digits.
  EXPECT_EQ(name[settings.folder().size() + 8], '/');
}

// The callback runs inside RunPendingJob and cancels during the second read. Up to 3 calls are
// accepted, so one more block may be read before the job notices. The deck that was loaded before
// must still be the same object.
TEST_F(MediaLoaderTest, CancelStopsWithinABlockAndCleansUp) {
  AddTrack("/music/kept.flac", Sine(0.5, 48000.0));
  Prepare("/music/kept.flac", engine::kDeckA);
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);

  int calls = 0;
  AddTrack("/music/cancelled.flac", Sine(10.0, 48000.0), 48000.0, [&calls](FakePcmSource& source) {
    source.onGetSamples = [&calls] {
      if (++calls == 2) Loader().Cancel();
    };
  });
  Loader().Load("/music/cancelled.flac", engine::kDeckA);
  Loader().RunPendingJob();
  EXPECT_LE(calls, 3);
  EXPECT_FALSE(Loader().IsPending());
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/cancelled.flac")), 0);
  EXPECT_FALSE(Exists(CacheOf("/music/cancelled.flac")));
  EXPECT_FALSE(Exists(PeaksOf("/music/cancelled.flac")));
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  EXPECT_TRUE(deck->loaded);
}

// Cancel ends the pending state at once, but the reference taken by Load is held until the loader
// deals with the job. That happens either when the job is run or when a new request takes its
// place.
TEST_F(MediaLoaderTest, JobCancelledBeforeItStartsGivesItsReferenceBack) {
  AddTrack("/music/never.flac", Sine(0.5, 48000.0));
  Loader().Load("/music/never.flac", engine::kDeckA);
  Loader().Cancel();
  EXPECT_FALSE(Loader().IsPending());
  // Still 1: a cancelled job keeps its reference until RunPendingJob drops it.
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/never.flac")), 1);
  Loader().RunPendingJob();
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/never.flac")), 0);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckA)->loaded);

  // A cancelled job that a new request replaces before it ran gives its
  // reference back too.
  AddTrack("/music/second.flac", Sine(0.5, 48000.0));
  Loader().Load("/music/never.flac", engine::kDeckA);
  Loader().Cancel();
  Loader().Load("/music/second.flac", engine::kDeckA);
  // Checked before any job is run, so it is the second Load that gave the reference back.
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/never.flac")), 0);
  Loader().RunPendingJob();
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_EQ(engine::DeckAt(engine::kDeckA)->title, "Title of /music/second.flac");
}

// Each case makes the job fail at a different point, and the outcome must be the same: the deck
// object unchanged, no reference and no files.
TEST_F(MediaLoaderTest, TrackThatReachesNoDeckLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"no plug-in decodes it", [] {}},
      {"the source has no rate", [] { AddTrack("/music/x.flac", Sine(0.5, 48000.0), 0.0); }},
      {"the source is not stereo",
       [] {
         enginetest::SetFakeTrack("/music/x.flac", [] {
           // Only the channel count differs from a usable source, so nothing else can be the cause
           // of the refusal.
           struct Mono : FakePcmSource {
             Mono() : FakePcmSource(std::vector<double>(2000, 0.1), 48000.0) {}
             int GetNumChannels() override { return 1; }
           };
           return std::make_unique<Mono>();
         });
       }},
      {"the deck is busy",
       [] {
         AddTrack("/music/x.flac", Sine(0.5, 48000.0));
         // A held cue makes the deck busy. The job itself can finish, but its hand-over is refused
         // and its files must go.
         engine::DeckAt(engine::kDeckA)->cueHeld = true;
       }},
  };
  for (const Case& c : cases) {
    // Removes the track of the previous case. The first case depends on this, since it registers
    // nothing and needs a path that no plug-in knows.
    enginetest::ForgetFakeTracks();
    engine::Deck* deck = engine::DeckAt(engine::kDeckA);
    c.arrange();
    Prepare("/music/x.flac", engine::kDeckA);
    EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck) << c.what;
    EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/x.flac")), 0) << c.what;
    EXPECT_FALSE(Exists(CacheOf("/music/x.flac"))) << c.what;
    EXPECT_FALSE(Exists(PeaksOf("/music/x.flac"))) << c.what;
    // The deck is still the same object, so the flag set by the busy case has to be cleared by
    // hand.
    deck->cueHeld = false;
  }
}

TEST_F(MediaLoaderTest, CacheFileThatCannotBeCreatedKeepsTheUsersDeck) {
  AddTrack("/music/kept.flac", Sine(0.5, 48000.0));
  Prepare("/music/kept.flac", engine::kDeckA);
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);

  const std::string path = "/music/blocked.flac";
  AddTrack(path, Sine(0.5, 48000.0));
  // A file where the job's folder should be: nothing can be created in it.
  const std::string folder = CacheOf(path).substr(0, CacheOf(path).rfind('/'));
  platform::MakeFolders(folder.substr(0, folder.rfind('/')));
  ASSERT_TRUE(testsupport::WriteFileBytes(folder, "in the way"));
  Prepare(path, engine::kDeckA);
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  EXPECT_TRUE(deck->loaded);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 0);

  // Once the obstacle is gone the same path loads, so the failed job has left no state that blocks
  // a second try.
  platform::RemoveFile(folder);
  Prepare(path, engine::kDeckA);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_EQ(engine::DeckAt(engine::kDeckA)->title, "Title of " + path);
}

// Makes every file write beyond limitBytes fail, as a full disk does.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so the object should live only as long as the job it is
  // meant for. SIGXFSZ ends a process by default; while it is ignored, the write returns an error
  // that the loader can handle. That is why the signal is set before the limit and restored after
  // it.
  explicit FileSizeLimit(rlim_t limitBytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. An unprivileged process could not raise the hard limit again
    // in the destructor.
    limit.rlim_cur = limitBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_;
  void (*previousHandler_)(int);
};

TEST_F(MediaLoaderTest, WriteErrorKeepsTheUsersDeckAndOnlyRemovesWhatTheJobMade) {
  AddTrack("/music/kept.flac", Sine(0.5, 48000.0));
  Prepare("/music/kept.flac", engine::kDeckA);
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);

  // The track is a real file here, because the peaks origin is compared with the identity of the
  // file on disk.
  testsupport::TempDir music;
  const std::string path = music.File("big.flac");
  testsupport::WriteFileBytes(path, "track");
  AddTrack(path, Sine(3.0, 48000.0));
  engine::CachePathFor(path, true);
  // There before the job, made from the track as it is: the job reuses it.
  testsupport::WriteFileBytes(PeaksOf(path), "PEAK");
  engine::WritePeaksOrigin(CacheOf(path), platform::IdentityOf(path));
  // Load and RunPendingJob are called separately so that the limit covers the run alone. Three
  // seconds need 3 * 48000 * 4 = 576000 bytes, so the job fails soon after 16384 bytes, which is
  // 4096 frames.
  Loader().Load(path, engine::kDeckA);
  {
    FileSizeLimit diskFull(16384);
    Loader().RunPendingJob();
  }
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  EXPECT_TRUE(deck->loaded);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 0);
  EXPECT_FALSE(Exists(CacheOf(path)));
  // The peaks file was there before the job and is kept, while the cache file that the job began
  // is removed.
  EXPECT_EQ(testsupport::ReadFileBytes(PeaksOf(path)), "PEAK");

  // With room again, the same track is prepared anew.
  Prepare(path, engine::kDeckA);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_EQ(testsupport::ReadFileBytes(CacheOf(path)).size(), 3u * 48000u * 4u);
}

// Silence gives no level to compute a gain from, so normalisation ends up off although the setting
// asks for it. The track itself still loads.
TEST_F(MediaLoaderTest, SilenceTurnsNormalisationOff) {
  settings.SetInt("ebur128_normalization", 1);
  AddTrack("/music/silence.flac", std::vector<double>(2 * 48000 * 2, 0.0));
  Prepare("/music/silence.flac", engine::kDeckA);
  EXPECT_EQ(Loader().loudness().Results().at("ebur128normalization"), 0.0);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckA)->normalize);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
}

TEST_F(MediaLoaderTest, ShortTrackKeepsItsProgressAtZero) {
  AddTrack("/music/short.flac", Sine(0.5, 48000.0));
  Prepare("/music/short.flac", engine::kDeckA);
  // A finished job does not force the figure to 100, so Percent cannot be used to tell whether a
  // job is done; IsPending can.
  EXPECT_EQ(Loader().Percent(), 0);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
}

// Unlike a failed job, this one does reach the deck: the source is set, but the deck does not
// count as loaded and the worker queues nothing for it.
TEST_F(MediaLoaderTest, DeckWithoutShifterOrRateIsNotLoaded) {
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  enginetest::SetFakeShifterAvailable(false);
  Prepare("/music/a.flac", engine::kDeckA);
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);
  EXPECT_FALSE(deck->loaded);
  EXPECT_NE(deck->source, nullptr);
  engine::RunDeckWorkerPass();
  EXPECT_EQ(deck->QueuedBytes(), 0);

  enginetest::SetFakeShifterAvailable(true);
  engine::PublishActiveSampleRate(0.0);  // the output stream is gone
  Prepare("/music/a.flac", engine::kDeckB);
  EXPECT_FALSE(engine::DeckAt(engine::kDeckB)->loaded);
}

TEST_F(MediaLoaderTest, LoadWithoutACacheFileShowsTagsButDoesNotPlay) {
  AddTrack("/music/gone.flac", Sine(0.5, 48000.0));
  engine::Deck* deck = engine::DeckAt(engine::kDeckB);
  // There is no entry for the downward-only setting, and the deck then takes it as false. A track
  // that was prepared by a job gets true from the default settings.
  engine::LoudnessResults results = {{"ebur128normalization", 1.0}, {"ebur128gain", -4.5}};
  {
    // LoadTrack is called without a job, so no cache file exists. The test has to take the global
    // state lock itself.
    std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
    EXPECT_FALSE(deck->LoadTrack("/music/gone.flac", 400, results));
  }
  EXPECT_EQ(deck->source, nullptr);
  EXPECT_EQ(deck->title, "Title of /music/gone.flac");
  EXPECT_TRUE(deck->normalize);
  EXPECT_FALSE(deck->downwardOnly);
  EXPECT_EQ(deck->gainDb, -4.5);
  // Neither play nor seek may act on a deck without a source.
  engine::TogglePlayDeckB();
  EXPECT_FALSE(deck->playing);
  deck->Seek(1.0);
  EXPECT_EQ(deck->position, 0.0);
}

// Both decks still hold their tracks, so Shutdown deletes by its list and does not wait for the
// counts to reach zero.
TEST_F(MediaLoaderTest, ShutdownDeletesEveryListedFile) {
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  AddTrack("/music/b.flac", Sine(0.5, 48000.0));
  Prepare("/music/a.flac", engine::kDeckA);
  Prepare("/music/b.flac", engine::kDeckB);
  Loader().Shutdown();
  for (const char* path : {"/music/a.flac", "/music/b.flac"}) {
    EXPECT_FALSE(Exists(CacheOf(path)));
    EXPECT_FALSE(Exists(PeaksOf(path)));
    EXPECT_EQ(Loader().ReferenceCount(CacheOf(path)), 0);
  }
  Loader().Shutdown();  // nothing left to do
}

TEST_F(MediaLoaderTest, BackgroundThreadPicksUpJobs) {
  Loader().SetBackgroundThreadEnabled(true);
  AddTrack("/music/a.flac", Sine(0.5, 48000.0));
  AddTrack("/music/b.flac", Sine(0.5, 48000.0));
  Loader().Load("/music/a.flac", engine::kDeckA);
  ASSERT_TRUE(WaitFor([] { return !Loader().IsPending(); }));
  // Sent only after the first job has ended, because a request that comes during a job is refused.
  Loader().Load("/music/b.flac", engine::kDeckB);
  ASSERT_TRUE(WaitFor([] { return !Loader().IsPending(); }));
  // The loader's thread is still running, so the decks are read under the lock.
  std::lock_guard<engine::GlobalStateMutex> lock(engine::GlobalStateLock());
  EXPECT_TRUE(engine::DeckAt(engine::kDeckA)->loaded);
  EXPECT_TRUE(engine::DeckAt(engine::kDeckB)->loaded);
}

TEST_F(MediaLoaderTest, ExitAbortsAndJoinsTheJobBeforeThePlayerGoes) {
  Loader().SetBackgroundThreadEnabled(true);
  // Atomic because the loader's thread writes it while the test's thread polls it.
  std::atomic<bool> started{false};
  AddTrack("/music/long.flac", Sine(20.0, 48000.0), 48000.0, [&started](FakePcmSource& source) {
    source.onGetSamples = [&started] {
      started = true;
      // The pause for each block keeps the 20-second track in work long enough for Shutdown to
      // meet a running job.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  });
  engine::Deck* deck = engine::DeckAt(engine::kDeckA);
  Loader().Load("/music/long.flac", engine::kDeckA);
  ASSERT_TRUE(WaitFor([&started] { return started.load(); }));
  // The main window's order at exit: the loader first, then the player.
  Loader().Shutdown();
  EXPECT_FALSE(Loader().IsPending());
  // The aborted job has handed nothing over. The player must still exist for this check, so it is
  // destroyed last.
  EXPECT_EQ(engine::DeckAt(engine::kDeckA), deck);
  EXPECT_FALSE(Exists(CacheOf("/music/long.flac")));
  engine::DestroyPlayer();
}

// The source destroys the player from inside the job at every read, so the calls after the first
// find none. The job must look the player up again before the hand-over, and on finding none give
// up its reference and its files.
TEST_F(MediaLoaderTest, JobThatOutlivesThePlayerReachesNoDeck) {
  Loader().SetBackgroundThreadEnabled(true);
  AddTrack("/music/late.flac", Sine(1.0, 48000.0), 48000.0,
           [](FakePcmSource& source) { source.onGetSamples = [] { engine::DestroyPlayer(); }; });
  Loader().Load("/music/late.flac", engine::kDeckA);
  ASSERT_TRUE(WaitFor([] { return !Loader().IsPending(); }));
  EXPECT_EQ(engine::ThePlayer(), nullptr);
  EXPECT_EQ(Loader().ReferenceCount(CacheOf("/music/late.flac")), 0);
  EXPECT_FALSE(Exists(CacheOf("/music/late.flac")));
}

}  // namespace
