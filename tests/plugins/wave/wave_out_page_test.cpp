// The settings page under Qt's offscreen platform, on the tests' null ALSA
// devices (alsa_null.conf: output devices nulldev, speaker and default, with
// the capture-only mic taking up an index among them).
#include "wave/wave_out_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/ini_file.h"
#include "wave/wave_out_properties.h"
#include "wave/wave_settings.h"
#include "wave_test_support.h"

namespace {

QComboBox* List(QWidget* page, int id) { return page->findChild<QComboBox*>(QString::number(id)); }

qsizetype PagesOf(QWidget* parent) {
  return parent->findChildren<QWidget*>(QString::number(kWaveOutPageId), Qt::FindDirectChildrenOnly).size();
}

// What the combo box does when the user picks a row.
void Choose(QComboBox* list, int row) {
  list->setCurrentIndex(row);
  emit list->activated(row);
}

class WaveOutPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices_ = wavetest::FindNullDevices();
    ASSERT_GE(devices_.speaker, 0) << "the tests' ALSA configuration was not read";
    parent_ = std::make_unique<QWidget>();
    parent_->resize(640, 480);
  }
  QWidget* ShowPage(WaveOutProperties& properties) {
    properties.Show(parent_.get(), 170, 12);
    return properties.Page();
  }

  wavetest::SettingsFolder settings_;
  wavetest::NullDevices devices_;
  std::unique_ptr<QWidget> parent_;
};

TEST_F(WaveOutPageTest, WithoutAFileSelectsTheDefaultsAndWritesNothing) {
  WaveOutProperties properties;
  QWidget* page = ShowPage(properties);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->parentWidget(), parent_.get());
  EXPECT_EQ(page->pos(), QPoint(170, 12));
  EXPECT_EQ(page->size(), QSize(259 * 6 / 4, 204 * 13 / 8));
  EXPECT_FALSE(page->isHidden());
  QStringList texts;
  for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
  EXPECT_EQ(texts, QStringList({"Output device:", "Audio format:", "WAVEOUT SETTINGS"}));

  QComboBox* devices = List(page, kOutputDeviceListId);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->count(), 3);
  EXPECT_EQ(devices->itemText(1), "speaker");
  EXPECT_EQ(devices->itemData(0).toInt(), devices_.nulldev);
  EXPECT_EQ(devices->itemData(1).toInt(), devices_.speaker);
  EXPECT_EQ(devices->itemData(2).toInt(), devices_.defaultDevice);
  EXPECT_EQ(devices->currentIndex(), 2);  // the default output device

  QComboBox* formats = List(page, kAudioFormatListId);
  ASSERT_TRUE(formats);
  ASSERT_EQ(formats->count(), kAudioFormatRowCount);
  for (int row = 0; row < kAudioFormatRowCount; ++row) {
    EXPECT_EQ(formats->itemText(row).toStdString(), kAudioFormatRows[row].text);
    EXPECT_EQ(formats->itemData(row).toInt(), row);
  }
  EXPECT_EQ(formats->currentText(), "16 bit, 44100 Hz");
  EXPECT_TRUE(testsupport::ReadFileBytes(settings_.IniPath()).empty());
}

TEST_F(WaveOutPageTest, SelectsWhatTheFileHolds) {
  const struct {
    int format, rate, device;
    const char* formatText;  // "" for no selection
    int deviceRow;
  } cases[] = {
      {3224, 96000, 2, "24 bit, 96000 Hz", 1},
      {2424, 44100, 0, "24 bit, 44100 Hz", 0},
      {3232, 192000, 3, "32 bit, 192000 Hz", 2},
      {16, 22050, 1, "", -1},  // a rate outside the rows; the capture-only device
      {8, 44100, 99, "", -1},  // a width outside the rows; a device that is gone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << ", " << c.rate << ", device " << c.device);
    settings_.Write("wo_sample_fmt", c.format);
    settings_.Write("wo_samplerate", c.rate);
    settings_.Write("wo_output_dev", c.device);
    WaveOutProperties properties;
    QWidget* page = ShowPage(properties);
    ASSERT_TRUE(page);
    QComboBox* formats = List(page, kAudioFormatListId);
    EXPECT_EQ(formats->currentText().toStdString(), c.formatText);
    EXPECT_EQ(formats->currentIndex() < 0, *c.formatText == '\0');
    EXPECT_EQ(List(page, kOutputDeviceListId)->currentIndex(), c.deviceRow);
  }
}

TEST_F(WaveOutPageTest, ChoosingAFormatWritesItsBitsAndRate) {
  settings_.Write("wo_samplerate", 22050);
  WaveOutProperties properties;
  QComboBox* formats = List(ShowPage(properties), kAudioFormatListId);
  ASSERT_EQ(formats->currentIndex(), -1);
  Choose(formats, 13);  // "32 bit, 48000 Hz"
  EXPECT_EQ(settings_.Read("wo_sample_fmt"), "32");
  EXPECT_EQ(settings_.Read("wo_samplerate"), "48000");
  Choose(formats, 0);
  EXPECT_EQ(settings_.Read("wo_sample_fmt"), "16");
  EXPECT_EQ(settings_.Read("wo_samplerate"), "44100");
  Choose(formats, 11);
  EXPECT_EQ(settings_.Read("wo_sample_fmt"), "24");
  EXPECT_EQ(settings_.Read("wo_samplerate"), "192000");
  EXPECT_EQ(settings_.Read("wo_output_dev"), "");
}

// A choice on the page returns before the file is replaced, so the UI
// thread never waits for the syncs of a busy disk; the choice is read at
// once, by the page and by the streamer's next open, and reaches the file
// behind the page.
TEST_F(WaveOutPageTest, AChoiceReachesTheFileBehindThePage) {
  settings_.Write("wo_samplerate", 22050);
  const std::string before = testsupport::ReadFileBytes(settings_.IniPath());
  WaveOutProperties properties;
  QWidget* page = ShowPage(properties);
  const uint64_t replacements = platform::IniFileReplacementCount();
  const auto chosenAt = std::chrono::steady_clock::now();
  Choose(List(page, kAudioFormatListId), 13);  // "32 bit, 48000 Hz"
  Choose(List(page, kOutputDeviceListId), 1);
  const uint64_t replacementsAfter = platform::IniFileReplacementCount();
  const std::string after = testsupport::ReadFileBytes(settings_.IniPath());
  // Within the time the settings' thread gathers a burst, only a writer that
  // replaced the file itself can have changed it.
  if (std::chrono::steady_clock::now() - chosenAt < std::chrono::milliseconds(150)) {
    EXPECT_EQ(replacementsAfter, replacements);
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(settings_.Read("wo_sample_fmt"), "32");
  const WaveStreamSettings opened = ReadWaveStreamSettings(IniFile(settings_.IniPath()), -1);
  EXPECT_EQ(opened.sampleBits, 32);
  EXPECT_EQ(opened.sampleRate, 48000);
  EXPECT_EQ(opened.device, devices_.speaker);

  platform::FlushIniFiles();
  const std::string flushed = testsupport::ReadFileBytes(settings_.IniPath());
  EXPECT_NE(flushed.find("wo_sample_fmt=32\n"), std::string::npos) << flushed;
  EXPECT_NE(flushed.find("wo_output_dev=" + std::to_string(devices_.speaker) + "\n"), std::string::npos)
      << flushed;
  platform::SetIniWriteBehind(false);
}

TEST_F(WaveOutPageTest, ChoosingADeviceWritesItsIndexNotItsRow) {
  WaveOutProperties properties;
  QComboBox* devices = List(ShowPage(properties), kOutputDeviceListId);
  Choose(devices, 1);
  ASSERT_NE(devices_.speaker, 1);
  EXPECT_EQ(settings_.Read("wo_output_dev"), std::to_string(devices_.speaker));
  EXPECT_EQ(settings_.Read("wo_sample_fmt"), "");
}

TEST_F(WaveOutPageTest, SecondShowOnlyFocusesThePage) {
  parent_->show();
  QApplication::processEvents();
  WaveOutProperties properties;
  QWidget* page = ShowPage(properties);
  properties.Show(parent_.get(), 5, 5);
  EXPECT_EQ(properties.Page(), page);
  EXPECT_EQ(PagesOf(parent_.get()), 1);
  EXPECT_EQ(page->pos(), QPoint(170, 12));
  EXPECT_EQ(parent_->focusWidget(), page);
}

TEST_F(WaveOutPageTest, PageGoneWithItsParentIsNotTouchedAgain) {
  auto properties = std::make_unique<WaveOutProperties>();
  ASSERT_TRUE(ShowPage(*properties));
  parent_.reset();
  EXPECT_EQ(properties->Page(), nullptr);
  // A later Show builds a fresh page.
  parent_ = std::make_unique<QWidget>();
  properties->Show(parent_.get(), 0, 0);
  ASSERT_TRUE(properties->Page());
  EXPECT_EQ(properties->Page()->parentWidget(), parent_.get());
  EXPECT_EQ(PagesOf(parent_.get()), 1);
  // Destroying the object takes its page with it.
  properties.reset();
  EXPECT_EQ(PagesOf(parent_.get()), 0);
}

}  // namespace
