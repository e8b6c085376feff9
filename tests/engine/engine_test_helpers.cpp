/*
 * Puts the engine into a known state for one test and takes it down again. A scope object installs
 * and withdraws the settings, the fixture publishes the output rate before it creates the player,
 * and decks are filled directly with fakes. Mix then runs the mixer on the calling thread.
 */
#include "engine_test_helpers.h"

#include "engine/audio_thread/mixer.h"
#include "engine/output_rate.h"
#include "pluginhost/program_state.h"

namespace enginetest {

ScopedSettings::ScopedSettings() : folder_(dir_.path() + "/") {
  ini_ = std::make_unique<IniFile>(folder_ + "bransomelle.ini");
  program::SetSettingsFolder(folder_);
  program::SetSettings(ini_.get());
}

ScopedSettings::~ScopedSettings() {
  // Withdrawn here because ini_ is destroyed right after this body.
  program::SetSettings(nullptr);
  program::SetSettingsFolder("");
}

FakeTrack LoadFakeTrack(int deckIndex, std::vector<double> signal, int shifterLatencyFrames) {
  return LoadFakeSource(deckIndex, std::make_unique<testsupport::FakePcmSource>(std::move(signal), kTestRate),
                        shifterLatencyFrames);
}

FakeTrack LoadFakeSource(int deckIndex, std::unique_ptr<testsupport::FakePcmSource> source,
                         int shifterLatencyFrames) {
  FakeTrack track;
  track.deck = engine::DeckAt(deckIndex);
  auto shifter = std::make_unique<testsupport::FakePitchShift>(shifterLatencyFrames);
  // Plain pointers are kept before the moves; the deck owns both fakes, so these dangle once it is
  // ejected.
  track.source = source.get();
  track.shifter = shifter.get();
  track.deck->length = source->GetLength();
  track.deck->source = std::move(source);
  track.deck->pitchShifter = std::move(shifter);
  track.deck->loaded = true;
  return track;
}

void EngineTest::SetUp() {
  engine::PublishActiveSampleRate(kTestRate);
  engine::CreatePlayer();
}

void EngineTest::TearDown() {
  engine::DestroyPlayer();
  engine::PublishActiveSampleRate(0.0);
}

std::vector<double> Mix(int frames, int channels) {
  // Filled with 99.0 so that a value the mixer leaves unwritten shows up.
  std::vector<double> out(static_cast<size_t>(frames) * channels, 99.0);
  engine::MixDecks(out.data(), static_cast<int>(out.size()), channels);
  return out;
}

int64_t QueuedFrames(engine::Deck& deck) { return deck.QueuedBytes() / 16; }

}  // namespace enginetest
