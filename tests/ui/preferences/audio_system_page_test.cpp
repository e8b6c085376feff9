/*
 * Checks the audio system page inside a real preferences window, with fake plug-ins and a settings
 * file of the test's own. A test first registers audio systems and stores values, then opens the
 * window, because the page takes its lists and selections from what exists at that moment. The
 * audio system choice goes straight to the settings file, while resampler, antidote and seek step
 * wait in the pending queue until OK.
 */
#include "ui/preferences/audio_system_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "preferences_fixture.h"
#include "ui/preferences/page_tree.h"

namespace prefstest {
namespace {

class AudioSystemPageTest : public PreferencesTest {
 protected:
  // Storing 2 makes the window open on this page. The tree has the page only when an output
  // plug-in is registered, so RegisterAudioSystem must come first. A failed assertion leaves this
  // helper but not the calling test.
  void OpenAudioSystemPage() {
    Write("last_page", "2");
    Open();
    ASSERT_NE(PageControl(prefs::kAudioSystemListId), nullptr);
  }
  QComboBox* List(int id) { return PageControlAs<QComboBox>(id); }
};

TEST_F(AudioSystemPageTest, ListsTheAudioSystemsAndSelectsTheStoredOne) {
  RegisterAudioSystem(0);
  OpenAudioSystemPage();
  QComboBox* systems = List(prefs::kAudioSystemListId);
  ASSERT_EQ(systems->count(), 1);
  EXPECT_EQ(systems->itemText(0), "WaveOut");
  EXPECT_EQ(systems->currentIndex(), 0) << "the default name is WaveOut";
}

TEST_F(AudioSystemPageTest, AStoredNameNoPluginOffersSelectsNothingAndAChoiceIsWrittenAtOnce) {
  RegisterAudioSystem(0);
  RegisterAudioSystem(2);
  Write("audio_system_name", "waveout");  // names are compared exactly
  OpenAudioSystemPage();
  QComboBox* systems = List(prefs::kAudioSystemListId);
  ASSERT_EQ(systems->count(), 2);
  EXPECT_EQ(systems->currentIndex(), -1);
  EXPECT_EQ(Read("audio_system_name"), "waveout") << "opening writes nothing";

  systems->setCurrentIndex(systems->findText("Pulse"));
  // Item data is the position in the list, not the registry row, which also counts the
  // audio_properties items.
  EXPECT_EQ(systems->currentData().toInt(), systems->currentIndex());
  EXPECT_EQ(Read("audio_system_name"), "Pulse");
  Click(Window(), prefs::kCancelButtonId);
  EXPECT_EQ(Read("audio_system_name"), "Pulse") << "not part of the queue";
}

TEST_F(AudioSystemPageTest, StoredResamplerAndAntidoteValuesPickTheirItemOrTheDefault) {
  RegisterAudioSystem(0);
  struct Case {
    const char* sinc;
    const char* sincItem;
    const char* antidote;
    const char* antidoteItem;
  } cases[] = {
      {"100", "64pt sinc (default)", "7", "16-bit integer"},
      {"768", "768pt sinc", "3", "32-bit floating-point"},
      {"16", "16pt sinc", "-1", "16-bit integer"},
      {"", "64pt sinc (default)", "4", "64-bit floating-point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sinc);
    Write("resampler_sinc", c.sinc);
    Write("antidote", c.antidote);
    OpenAudioSystemPage();
    EXPECT_EQ(List(prefs::kResamplerListId)->currentText(), c.sincItem);
    EXPECT_EQ(List(prefs::kAntidoteListId)->currentText(), c.antidoteItem);
    // -12345 is the fixture's answer for a key that is not queued.
    EXPECT_EQ(Queued("resampler_sinc"), -12345) << "showing a value queues nothing";
    EXPECT_EQ(Queued("antidote"), -12345);
    // Open on a living window would only focus it, so the old one has to go before the next case.
    window_.Destroy();
    DeleteClosedWidgets();
  }
}

TEST_F(AudioSystemPageTest, ChoicesAreQueuedWithTheirItemData) {
  RegisterAudioSystem(0);
  Write("resampler_sinc", "100");
  OpenAudioSystemPage();
  QComboBox* resampler = List(prefs::kResamplerListId);
  // The stored 100 shows the 64pt item, so this is a real change; Qt reports none when the index
  // stays the same.
  resampler->setCurrentIndex(resampler->findText("16pt sinc"));
  EXPECT_EQ(Queued("resampler_sinc"), 16);
  QComboBox* antidote = List(prefs::kAntidoteListId);
  antidote->setCurrentIndex(antidote->findText("24-bit integer"));
  EXPECT_EQ(Queued("antidote"), 1);
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(Read("resampler_sinc"), "16");
  EXPECT_EQ(Read("antidote"), "1");
}

TEST_F(AudioSystemPageTest, SeekStepQueuesEveryEditAndOnlyTheLastIsWritten) {
  RegisterAudioSystem(0);
  Write("seek_step", "40");
  OpenAudioSystemPage();
  auto* seekStep = PageControlAs<QLineEdit>(prefs::kSeekStepFieldId);
  EXPECT_EQ(seekStep->text(), "40");
  EXPECT_EQ(Queued("seek_step"), 40) << "the edit reports the text it was given";

  seekStep->clear();
  EXPECT_EQ(Queued("seek_step"), 0);
  std::vector<int> seen;
  // Qt runs slots in the order they were connected, so the page has already queued the new value
  // when this one reads it.
  QObject::connect(seekStep, &QLineEdit::textChanged, [&] { seen.push_back(Queued("seek_step")); });
  // The rejected x and - change no text, so five keys give three reports: 2, 25 and 250.
  QTest::keyClicks(seekStep, "2x5-0");  // only digits get in
  EXPECT_EQ(seekStep->text(), "250");
  EXPECT_EQ(seen, (std::vector<int>{2, 25, 250}));
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(Read("seek_step"), "250");
}

}  // namespace
}  // namespace prefstest
