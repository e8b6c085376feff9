// The Disk I/O, EBU R128 and PS/TS pages.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "preferences_fixture.h"
#include "ui/preferences/disk_io_page.h"
#include "ui/preferences/ebur128_page.h"
#include "ui/preferences/page_tree.h"
#include "ui/preferences/ps_ts_page.h"

namespace prefstest {
namespace {

// Opens the window on a given page by storing the page id as last_page, so the same number serves
// as id and as stored value.
class PagesTest : public PreferencesTest {
 protected:
  // Needs a closed window, since opening a living one only focuses it and leaves the old page; use
  // Reopen otherwise.
  void OpenPage(int pageId) {
    Write("last_page", std::to_string(pageId));
    Open();
    ASSERT_NE(Page(), nullptr);
  }
  // Closes without OK, so queued changes are dropped and the next page starts from the settings
  // file. The case loops call it in their first round too, before a window exists.
  void Reopen(int pageId) {
    window_.Destroy();
    DeleteClosedWidgets();
    OpenPage(pageId);
  }
  QComboBox* List(int id) { return PageControlAs<QComboBox>(id); }
  QLineEdit* Field(int id) { return PageControlAs<QLineEdit>(id); }
};

TEST_F(PagesTest, DiskModesShowTheirItemAndUnknownValuesShowTheDefault) {
  // The same number can mean different things in the two lists: 0 is asynchronous buffered for
  // reading but synchronous for writing. Read mode 5 and write mode 7 match no item and fall back
  // to the default.
  struct Case {
    const char* readMode;
    const char* readItem;
    const char* writeMode;
    const char* writeItem;
  } cases[] = {
      {"0", "Asynchronous buffered (default)", "7", "Asynchronous buffered (default)"},
      {"1", "Asynchronous unbuffered", "0", "Synchronous"},
      {"-1", "Synchronous unbuffered", "2", "Asynchronous write-through"},
      {"5", "Asynchronous buffered (default)", "3", "Asynchronous unbuffered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readMode);
    Write("read_mode", c.readMode);
    Write("write_mode", c.writeMode);
    Reopen(prefs::kDiskIoPageId);
    EXPECT_EQ(List(prefs::kReadModeListId)->currentText(), c.readItem);
    EXPECT_EQ(List(prefs::kWriteModeListId)->currentText(), c.writeItem);
    // -1 is a real read mode, so the mark for "not queued" has to be a number that no item uses.
    EXPECT_EQ(Queued("read_mode"), -12345);
    EXPECT_EQ(Queued("write_mode"), -12345);
  }
  QComboBox* readMode = List(prefs::kReadModeListId);
  // The last case left this list on its default item, so the choice is a change and queues the
  // item's value, -1.
  readMode->setCurrentIndex(readMode->findText("Synchronous unbuffered"));
  EXPECT_EQ(Queued("read_mode"), -1);
}

TEST_F(PagesTest, OpeningDiskIoAndPressingOkWritesEveryNumberWithItsDefault) {
  // Just this one value is stored; the other fields fill themselves with their defaults.
  Write("read_buffers", "9");
  OpenPage(prefs::kDiskIoPageId);
  EXPECT_EQ(Field(prefs::kReadBufferFieldId)->text(), "262144");
  EXPECT_EQ(Field(prefs::kReadBuffersFieldId)->text(), "9");
  // Filling a number field already queues its text, so OK writes defaults that nobody edited. The
  // lists are filled without queueing, which is why both modes stay absent from the file.
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(Read("read_buffer"), "262144");
  EXPECT_EQ(Read("read_buffers"), "9");
  EXPECT_EQ(Read("write_buffer"), "65536");
  EXPECT_EQ(Read("min_write_buffers"), "16");
  EXPECT_EQ(Read("max_write_buffers"), "128");
  EXPECT_EQ(Read("read_mode"), "<missing>") << "lists queue only changes";
  EXPECT_EQ(Read("write_mode"), "<missing>");
}

TEST_F(PagesTest, NumberFieldsQueueWhatTheyHoldWithoutARangeCheck) {
  OpenPage(prefs::kDiskIoPageId);
  Field(prefs::kReadBuffersFieldId)->clear();
  // An empty field counts as 0 and does not keep the earlier number.
  EXPECT_EQ(Queued("read_buffers"), 0);
  Field(prefs::kWriteBufferFieldId)->setText("0");
  EXPECT_EQ(Queued("write_buffer"), 0);
  // The largest 32-bit int is 2147483647. A longer number becomes 0 instead of being cut to that
  // limit.
  Field(prefs::kMaxWriteBuffersFieldId)->setText("99999999999");  // does not fit an int
  EXPECT_EQ(Queued("max_write_buffers"), 0);
  Field(prefs::kMinWriteBuffersFieldId)->setText("4096");
  EXPECT_EQ(Queued("min_write_buffers"), 4096);
}

TEST_F(PagesTest, LoudnessListsShowTheirItemAndUnknownValuesShowTheDefault) {
  // References 5 and -1 both show the -23 LUFS item, so a number outside the list does not leave
  // it without a selection. Mode 9 likewise ends on the integrated item.
  struct Case {
    const char* reference;
    const char* referenceItem;
    const char* mode;
    const char* modeItem;
  } cases[] = {
      {"5", "-23 LUFS (standard)", "9", "I (integrated)"},
      {"-1", "-23 LUFS (standard)", "0", "M (momentary)"},
      {"1", "-18 LUFS (RG2 - backwards compatible with RG1)", "5", "True peak"},
      {"4", "-11 LUFS", "3", "LRA (range)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    Write("ebur128_reference", c.reference);
    Write("ebur128_mode", c.mode);
    Reopen(prefs::kEbur128PageId);
    EXPECT_EQ(List(prefs::kReferenceListId)->currentText(), c.referenceItem);
    EXPECT_EQ(List(prefs::kModeListId)->currentText(), c.modeItem);
  }
  // HasPending looks at the whole queue, so this also covers the check boxes, which Queued with a
  // single key would miss.
  EXPECT_FALSE(prefs::ActivePendingSettings()->HasPending()) << "filling the page queues nothing";
  QComboBox* mode = List(prefs::kModeListId);
  mode->setCurrentIndex(mode->findText("Sample peak"));
  EXPECT_EQ(Queued("ebur128_mode"), 4);
}

TEST_F(PagesTest, TheNormalizationBoxEnablesTheLoudnessControlsAndQueuesItsState) {
  OpenPage(prefs::kEbur128PageId);
  auto* normalization = PageControlAs<QCheckBox>(prefs::kNormalizationBoxId);
  auto* downward = PageControlAs<QCheckBox>(prefs::kDownwardOnlyBoxId);
  EXPECT_EQ(normalization->text(), "Enable EBU R128 normalization");
  EXPECT_FALSE(normalization->isChecked());
  EXPECT_TRUE(downward->isChecked()) << "downwards only defaults to on";
  // The labels follow the box as well as the controls. The normalization box itself is not among
  // them, as it has to stay clickable.
  const int dependents[] = {prefs::kDownwardOnlyBoxId, prefs::kReferenceLabelId, prefs::kReferenceListId,
                            prefs::kModeLabelId, prefs::kModeListId};
  // Looks the controls up by id at each call, so it still works after Reopen, when the two check
  // box pointers above no longer point to living widgets.
  auto expectEnabled = [&](bool enabled) {
    for (int id : dependents) EXPECT_EQ(PageControl(id)->isEnabled(), enabled) << id;
  };
  expectEnabled(false);

  normalization->click();
  EXPECT_EQ(Queued("ebur128_normalization"), 1);
  expectEnabled(true);
  // Clicked while normalization is on, because Qt ignores a click on a disabled button. The box
  // starts checked, so one click queues 0.
  downward->click();
  EXPECT_EQ(Queued("ebur128_downward_only"), 0);
  normalization->click();
  EXPECT_EQ(Queued("ebur128_normalization"), 0);
  expectEnabled(false);

  // A stored value other than 1 can also mean "on": 3 checks the box and enables its controls.
  Write("ebur128_normalization", "3");
  Reopen(prefs::kEbur128PageId);
  EXPECT_TRUE(PageControlAs<QCheckBox>(prefs::kNormalizationBoxId)->isChecked());
  expectEnabled(true);
}

TEST_F(PagesTest, StepsAreShownAndQueuedAsThePageOpens) {
  // Two steps are stored and two are absent, so the queue should hold 250 and -3 beside the
  // defaults 100 and 10.
  Write("pitch_shift_step", "250");
  Write("time_stretch_altstep", "-3");
  OpenPage(prefs::kPsTsPageId);
  EXPECT_EQ(Field(prefs::kPitchShiftStepFieldId)->text(), "250");
  EXPECT_EQ(Queued("pitch_shift_step"), 250);
  EXPECT_EQ(Queued("time_stretch_step"), 100);
  EXPECT_EQ(Queued("pitch_shift_altstep"), 10);
  EXPECT_EQ(Queued("time_stretch_altstep"), -3);
  // Zero is taken like any other number and reaches the file.
  Field(prefs::kTimeStretchStepFieldId)->setText("0");
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(Read("time_stretch_step"), "0");
  EXPECT_EQ(Read("time_stretch_altstep"), "-3");
}

TEST_F(PagesTest, QueuedValuesSurviveSwitchingPages) {
  OpenPage(prefs::kPsTsPageId);
  Field(prefs::kPitchShiftAltStepFieldId)->setText("7");
  // The queue belongs to the window and not to the page, so the 7 stays queued when its page is
  // replaced.
  SelectPage(prefs::kDiskIoPageId);
  EXPECT_NE(List(prefs::kReadModeListId), nullptr);
  SelectPage(prefs::kGeneralPageId);
  Click(Window(), prefs::kOkButtonId);
  EXPECT_EQ(Read("pitch_shift_altstep"), "7");
  // Visiting the Disk I/O page was enough to queue its defaults, so OK writes them too.
  EXPECT_EQ(Read("read_buffer"), "262144");
}

}  // namespace
}  // namespace prefstest
