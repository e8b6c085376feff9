#pragma once
// Shared set-up of the engine tests: a player with two decks at a published
// output rate, decks loaded with in-memory fakes, a settings file of the
// test's own and a recorder of message boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/deck.h"
#include "engine/player.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "support/fake_pcm_source.h"
#include "support/fake_pitch_shift.h"
#include "support/temp_dir.h"

namespace enginetest {

constexpr double kTestRate = 48000.0;

// A settings file in a fresh folder, installed as the program's settings for
// the object's life.
class ScopedSettings {
 public:
  ScopedSettings();
  ~ScopedSettings();
  IniFile& ini() { return *ini_; }
  void SetInt(const char* key, int value) { ini_->WriteIniInt(key, value, "preferences"); }
  void SetString(const char* key, const char* value) { ini_->WriteString("preferences", key, value); }
  const std::string& folder() const { return folder_; }

 private:
  testsupport::TempDir dir_;
  std::string folder_;
  std::unique_ptr<IniFile> ini_;
};

// Records every message box and answers with the default.
class RecordingMessageSink : public platform::MessageSink {
 public:
  RecordingMessageSink() { platform::SetMessageSink(this); }
  ~RecordingMessageSink() override { platform::SetMessageSink(nullptr); }
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    texts.push_back(request.text);
    return platform::DefaultAnswer(request.buttons);
  }
  std::vector<std::string> texts;
};

struct FakeTrack {
  engine::Deck* deck = nullptr;
  testsupport::FakePcmSource* source = nullptr;
  testsupport::FakePitchShift* shifter = nullptr;
};

// Puts a fake source and shifter into the deck, as a track load would.
FakeTrack LoadFakeTrack(int deckIndex, std::vector<double> signal, int shifterLatencyFrames = 0);
FakeTrack LoadFakeSource(int deckIndex, std::unique_ptr<testsupport::FakePcmSource> source,
                         int shifterLatencyFrames = 0);

// A player with two fresh decks and a published output rate; both go away
// after the test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Mixes frames x channels values, as one audio callback.
std::vector<double> Mix(int frames, int channels = 2);
// Frames queued in a deck.
int64_t QueuedFrames(engine::Deck& deck);

}  // namespace enginetest
