#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "main_window_fixture.h"
#include "ui/kit/capture_service.h"
#include "ui/main/command_ids.h"
#include "ui/main/load_window.h"
#include "ui/main/main_menu.h"
#include "ui/theme/theme_archive.h"
#include "ui/theme/theme_images.h"

namespace testui {
namespace {

using ui::MainMenu;

size_t IndexOf(const CallLog& log, const std::string& call) {
  auto it = std::find(log.begin(), log.end(), call);
  return it == log.end() ? log.size() : static_cast<size_t>(it - log.begin());
}

TEST(MainMenu, HasEveryCaptionAndIdentifier) {
  struct Expected {
    const char* popup;
    std::vector<std::pair<int, std::string>> items;  // id 0: separator
  };
  const Expected expected[] = {
      {"&FILE",
       {{40374, "&Open folder...\t Ctrl+F"},
        {40375, "&Open files...\t Ctrl+O"},
        {40217, "&Add folder...\t Ctrl+Shift+F"},
        {40350, "&Add files...\t Ctrl+Shift+O"},
        {0, ""},
        {40344, "&Load playlist...\t Ctrl+L"},
        {40345, "&Save playlist...\t Ctrl+Shift+S"},
        {0, ""},
        {40215, "E&xit\t Ctrl+Q"}}},
      {"&EDIT",
       {{40316, "&Find...\t Ctrl+Shift+G"},
        {0, ""},
        {40357, "Cu&t\t Ctrl+W"},
        {40358, "&Copy\t Alt+W"},
        {40359, "&Paste\t Ctrl+Y"},
        {0, ""},
        {40186, "&Sort...\tCtrl+S"},
        {40313, "Re&verse playlist\t Ctrl+R"},
        {40314, "Ra&ndomize playlist\t Ctrl+Shift+R"},
        {0, ""},
        {40304, "Select &all\t Ctrl+A"},
        {40305, "Select &none\t Ctrl+N"},
        {40306, "&Invert selection\t Ctrl+I"},
        {0, ""},
        {40307, "&Remove selected\t Delete"},
        {40308, "&Crop selected\t Ctrl+Delete"},
        {40309, "C&lear playlist\t Ctrl+Shift+Delete"},
        {40310, "Remove &missing files\t Alt+Delete"},
        {40312, "Remove &duplicate entries\t Shift+Delete"},
        {0, ""},
        {40321, "&Move selected up\t Alt+Up"},
        {40322, "&Move selected down\t Alt+Down"}}},
      {"&OPTIONS", {{40214, "&Preferences...\t Ctrl+P"}}},
      {"&HELP",
       {{40325, "Text file:"},
        {40247, "&Documentation"},
        {0, ""},
        {40222, "About &Bransomelle...\t Ctrl+F1"},
        {40212, "&Changelog...\t Ctrl+F2"},
        {40226, "&Version...\t Ctrl+F3"},
        {0, ""},
        {40246, "Online:"},
        {40245, "Official &website"},
        {0, ""},
        {40223, "&License..."}}},
  };
  ASSERT_EQ(MainMenu().size(), 4u);
  QWidget owner;
  QMenuBar* bar = ui::BuildMainMenuBar(&owner);
  ASSERT_EQ(bar->actions().size(), 4);
  for (size_t p = 0; p < 4; ++p) {
    SCOPED_TRACE(expected[p].popup);
    EXPECT_STREQ(MainMenu()[p].caption, expected[p].popup);
    QMenu* menu = bar->actions()[static_cast<int>(p)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), expected[p].popup);
    const auto actions = menu->actions();
    ASSERT_EQ(static_cast<size_t>(actions.size()), expected[p].items.size());
    for (size_t i = 0; i < expected[p].items.size(); ++i) {
      const auto& [id, caption] = expected[p].items[i];
      QAction* action = actions[static_cast<int>(i)];
      if (id == 0) {
        EXPECT_TRUE(action->isSeparator()) << i;
        continue;
      }
      EXPECT_EQ(action->data().toInt(), id);
      EXPECT_EQ(action->text().toStdString(), caption);
      EXPECT_EQ(action->isEnabled(), id != 40325 && id != 40246) << caption;
      EXPECT_TRUE(action->shortcut().isEmpty()) << "the hint binds no key: " << caption;
    }
  }
}

TEST_F(MainWindowTest, InitialisesAndTearsDownInOrder) {
  Start();
  ASSERT_NE(app_->mainWindow, nullptr);
  EXPECT_EQ(app_->mainWindow->windowTitle().toStdString(), "Bransomelle");
  EXPECT_EQ(app_->mainWindow->objectName().toStdString(), "bransomelle_superhost");
  EXPECT_NE(ui::TheKeyMap(), nullptr);
  EXPECT_NE(ui::TheThemeArchive(), nullptr);
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  const CallLog startup = log_;
  const std::vector<std::string> order = {"FileTasks Start", "CreatePlayer", "StartAudioSystem",
                                          "decks view created", "playlist created"};
  for (size_t i = 1; i < order.size(); ++i) {
    EXPECT_LT(IndexOf(startup, order[i - 1]), IndexOf(startup, order[i]))
        << order[i - 1] << " before " << order[i];
  }
  for (int id : {ui::kTimerPasteState, ui::kTimerTitleReset, ui::kTimerDeckRefresh, ui::kTimerModalWindows}) {
    EXPECT_TRUE(app_->timers.IsRunning(id)) << id;
  }
  EXPECT_EQ(app_->timers.Period(ui::kTimerDeckRefresh), 33);
  EXPECT_EQ(app_->timers.Period(ui::kTimerModalWindows), 50);

  // The panels sit in the client area: the deck view 125 high across the
  // top, the playlist below it, both following the width.
  QWidget* client = app_->mainWindow->clientArea();
  EXPECT_EQ(decksView_->Window()->geometry(), QRect(0, 0, client->width(), 125));
  EXPECT_EQ(playlist_->Window()->geometry(), QRect(0, 125, client->width(), client->height() - 125));

  auto* about = new RecordedWindow(log_, "about", app_->mainWindow);
  about->show();
  log_.clear();
  app_->OnCommand(ui::cmd::kExit);
  EXPECT_NE(app_->mainWindow, nullptr) << "the window goes once its handlers have returned";
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
  EXPECT_EQ(ui::TheKeyMap(), nullptr);
  EXPECT_EQ(ui::TheThemeArchive(), nullptr);
  // The exit ends a running file task at once; the destruction asks again
  // for the ends that come without the request.
  const std::vector<std::string> shutdown = {
      "FileTasks FinishForExit", "about destroyed",          "FileTasks FinishForExit",
      "AbortLoadJobForExit",     "StopAndEjectPlayingDecks", "StopAudioSystem",
      "DestroyPlayer",           "playlist destroyed",       "decks view destroyed"};
  EXPECT_EQ(log_, shutdown);
  Stop();
  EXPECT_EQ(log_.back(), "FileTasks destroyed");
}

TEST_F(MainWindowTest, EveryWayOfEndingGoesThroughTheDestruction) {
  Start();
  app_->mainWindow->close();  // the close box and Alt+F4
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
  EXPECT_NE(IndexOf(log_, "DestroyPlayer"), log_.size());
  Stop();

  log_.clear();
  Start();
  QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
  QApplication::sendEvent(playlist_->ListControl(), &quit);
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; })) << "the exit key";
  Stop();

  log_.clear();
  Start();
  raise(SIGTERM);  // a log-out or kill
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; })) << "a termination signal";
  Stop();

  log_.clear();
  Start();
  Stop();  // the loop ended without the window's destruction
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "DestroyPlayer"), 1);
}

// A dialog of the main window lives in the frame that runs its modal loop,
// as the choosers and message boxes do. A signal closes it as by Cancel, and
// the destruction waits until that frame has returned.
TEST_F(MainWindowTest, ASignalDuringAModalLoopCancelsItBeforeTheDestruction) {
  Start();
  int result = -1;
  bool mainWindowOutlivedTheLoop = false;
  QTimer::singleShot(0, app_->mainWindow, [&] {
    QDialog dialog(app_->mainWindow);
    QTimer::singleShot(50, &dialog, [] { raise(SIGTERM); });
    result = dialog.exec();
    mainWindowOutlivedTheLoop = app_->mainWindow != nullptr;
  });
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(mainWindowOutlivedTheLoop);
  EXPECT_NE(IndexOf(log_, "DestroyPlayer"), log_.size());
  Stop();
}

// A box that a file task shows (its load failure) runs a loop of its own, in
// which the main window's timers go on. The progress and loading windows do
// not open over it: Qt would give input to the one shown last alone, and the
// task would wait for an answer the box cannot take. Once it is answered
// both open, the loading window over the progress window.
TEST_F(MainWindowTest, NoModalWindowOpensOverABoxThatWaitsForItsAnswer) {
  ui::Components().createFileTasksProgress = [](App&, QWidget* owner) {
    auto* progress = new QDialog(owner);
    progress->setAttribute(Qt::WA_DeleteOnClose);  // as the real one
    return progress;
  };
  Start();
  fileTasks_->busy = true;
  engine_.job.pending = true;
  bool openedOverTheBox = true;
  bool boxTookInput = false;
  QTimer::singleShot(0, app_->mainWindow, [&] {
    QDialog box(app_->mainWindow);
    QTimer::singleShot(300, &box, [&] {  // six ticks of the timer
      openedOverTheBox = app_->fileTasksProgress || ui::LoadWindowHandle();
      boxTookInput = QApplication::activeModalWidget() == &box;
      box.accept();
    });
    box.exec();
  });
  EXPECT_TRUE(RunEventsUntil([this] { return app_->fileTasksProgress && ui::LoadWindowHandle(); }));
  EXPECT_FALSE(openedOverTheBox);
  EXPECT_TRUE(boxTookInput);
  EXPECT_EQ(QApplication::activeModalWidget(), ui::LoadWindowHandle());

  fileTasks_->busy = false;
  engine_.job.pending = false;
  EXPECT_TRUE(RunEventsUntil([this] { return !app_->fileTasksProgress && !ui::LoadWindowHandle(); }));
}

// What the shut-down could not write (here the settings file: a folder
// stands in its place) is named once the shut-down has run. After a
// termination signal nobody waits for a box: the text goes to standard error.
TEST_F(MainWindowTest, TheShutDownNamesTheFilesItCouldNotSave) {
  ASSERT_EQ(::mkdir(dir_.File("bransomelle.ini").c_str(), 0755), 0);
  const std::string told =
      "Bransomelle was unable to save:\n" + dir_.File("bransomelle.ini") + "\n\nIs a directory";
  Start();
  app_->OnCommand(ui::cmd::kExit);
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, told);
  EXPECT_EQ(messages_.shown[0].caption, "Bransomelle error");
  Stop();

  messages_.shown.clear();
  Start();
  testing::internal::CaptureStderr();
  raise(SIGTERM);
  EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_NE(output.find("Bransomelle error: " + told), std::string::npos) << output;
  Stop();
}

// A settings folder that the start named as unwritable is not named again
// at quit, file by file. What the start did not foresee still is: a folder
// that went bad during the run, or one that fails in another way now.
TEST_F(MainWindowTest, TheQuitDoesNotNameAgainTheFolderTheStartNamed) {
  struct Case {
    const char* name;
    bool folderIsAFile;  // else a folder whose settings file is a folder
    int namedAtStart;
    size_t boxes;
  };
  const Case cases[] = {
      {"named", true, ENOTDIR, 0},
      {"went bad during the run", true, 0, 1},
      {"fails in another way", false, ENOTDIR, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.File(std::string("settings ") + c.name);
    if (c.folderIsAFile) {
      ASSERT_TRUE(testsupport::WriteFileBytes(folder, "a file"));
    } else {
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(::mkdir((folder + "/bransomelle.ini").c_str(), 0755), 0);
    }
    IniFile settings(folder + "/bransomelle.ini");
    program::SetSettings(&settings);
    program::SetSettingsFolder(folder + "/");
    program::SetSettingsFolderErrorNamedAtStart(c.namedAtStart);
    messages_.shown.clear();
    Start();
    app_->OnCommand(ui::cmd::kExit);
    EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
    EXPECT_EQ(messages_.shown.size(), c.boxes);
    Stop();
    program::SetSettings(settings_.get());
  }
}

// A setting the disk refused during the run is still owed at the quit: the
// quit writes it once the folder takes it again, and names the file when the
// setting was lost, even where the quit's own writes succeed.
TEST_F(MainWindowTest, TheQuitWritesOrNamesWhatTheDiskRefusedDuringTheRun) {
  struct Case {
    const char* name;
    bool fileIsAFolderAtTheWrite;  // else the file's folder is missing then
    size_t boxes;
  };
  const Case cases[] = {
      {"its folder was missing", false, 0},
      {"the file could not be read", true, 1},
  };
  platform::SetIniWriteBehind(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.File(c.name);
    const std::string path = folder + "/bransomelle.ini";
    if (c.fileIsAFolderAtTheWrite) {
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    IniFile settings(path);
    program::SetSettings(&settings);
    messages_.shown.clear();
    Start();
    settings.WriteIniInt("seek_step", 250, "preferences");
    platform::FlushIniFiles();
    if (c.fileIsAFolderAtTheWrite) {
      ASSERT_EQ(::rmdir(path.c_str()), 0);
    } else {
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    app_->OnCommand(ui::cmd::kExit);
    EXPECT_TRUE(RunEventsUntil([this] { return app_->mainWindow == nullptr; }));
    ASSERT_EQ(messages_.shown.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(messages_.shown[0].text, "Bransomelle was unable to save:\n" + path + "\n\nIs a directory");
    } else {
      EXPECT_EQ(IniFile(path).ReadInt("preferences", "seek_step", -1), 250);
    }
    Stop();
    program::SetSettings(settings_.get());
  }
  platform::SetIniWriteBehind(false);
}

TEST_F(MainWindowTest, LoadsTheShippedTheme) {
  const char* programDir = std::getenv("BRANSOMELLE_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  program::SetProgramFolder(std::string(programDir) + "/");
  Start();
  ASSERT_NE(ui::TheThemeArchive(), nullptr);
  EXPECT_TRUE(ui::TheThemeArchive()->IsLoaded());
  EXPECT_NE(ui::TransportImages().images[0], nullptr);
  Stop();
  EXPECT_NE(ui::TransportImages().images[0], nullptr) << "the images outlive the archive";
}

TEST_F(MainWindowTest, StatusFlashShowsForFiveTicks) {
  Start();
  app_->FlashStatus("| Cut 1 bytes");
  app_->FlashStatus("| Cut 12 bytes");  // each flash starts again
  EXPECT_FALSE(app_->timers.IsRunning(ui::kTimerTitleReset));
  EXPECT_EQ(app_->timers.Period(ui::kTimerStatusFlash), 90);
  for (int tick = 1; tick <= 5; ++tick) {
    app_->OnTimer(ui::kTimerStatusFlash);
    EXPECT_EQ(app_->mainWindow->windowTitle().toStdString(), "Bransomelle | Cut 12 bytes") << tick;
  }
  app_->OnTimer(ui::kTimerStatusFlash);
  EXPECT_FALSE(app_->timers.IsRunning(ui::kTimerStatusFlash));
  EXPECT_TRUE(app_->timers.IsRunning(ui::kTimerTitleReset));
  app_->OnTimer(ui::kTimerTitleReset);
  EXPECT_EQ(app_->mainWindow->windowTitle().toStdString(), "Bransomelle");

  // While a window holds the capture (a drag shows its own title), the
  // title is left alone.
  app_->mainWindow->setWindowTitle("Moving 3 rows");
  ui::CaptureService::Instance().SetCapture(playlist_->ListControl());
  app_->OnTimer(ui::kTimerTitleReset);
  EXPECT_EQ(app_->mainWindow->windowTitle().toStdString(), "Moving 3 rows");
  ui::CaptureService::Instance().ReleaseCapture(playlist_->ListControl());
  app_->OnTimer(ui::kTimerTitleReset);
  EXPECT_EQ(app_->mainWindow->windowTitle().toStdString(), "Bransomelle");
}

TEST_F(MainWindowTest, TimersKeepPasteStateAndDecksUpToDate) {
  Start();
  QAction* paste = ui::FindMenuAction(app_->menu, ui::cmd::kPaste);
  ASSERT_NE(paste, nullptr);
  app_->OnTimer(ui::kTimerPasteState);
  EXPECT_FALSE(paste->isEnabled());
  engine_.clipboard = true;
  app_->OnTimer(ui::kTimerPasteState);
  EXPECT_TRUE(paste->isEnabled());

  app_->OnTimer(ui::kTimerDeckRefresh);
  EXPECT_EQ(decksView_->refreshesA, 1);
  EXPECT_EQ(decksView_->refreshesB, 1);

  // A press on the frame holds the playlist's redrawing until the drag ends.
  app_->OnNonClientLeftButtonDown();
  EXPECT_FALSE(playlist_->ListControl()->updatesEnabled());
  ui::CaptureService::Instance().SetCapture(app_->mainWindow);
  app_->OnTimer(ui::kTimerTitleDrag);
  EXPECT_FALSE(playlist_->ListControl()->updatesEnabled());
  ui::CaptureService::Instance().ReleaseCapture(app_->mainWindow);
  app_->OnTimer(ui::kTimerTitleDrag);
  EXPECT_TRUE(playlist_->ListControl()->updatesEnabled());
  EXPECT_FALSE(app_->timers.IsRunning(ui::kTimerTitleDrag));
}

TEST_F(MainWindowTest, GeometryRoundTrip) {
  Start();
  EXPECT_EQ(app_->mainWindow->geometry(), QRect(50, 50, 1024, 768)) << "first start";
  EXPECT_FALSE(app_->mainWindow->isMaximized());
  app_->mainWindow->setGeometry(120, 130, 700, 500);
  Stop();
  EXPECT_EQ(Setting("bransomelle", "main_wnd_x"), 120);
  EXPECT_EQ(Setting("bransomelle", "main_wnd_y"), 130);
  EXPECT_EQ(Setting("bransomelle", "main_wnd_w"), 700);
  EXPECT_EQ(Setting("bransomelle", "main_wnd_h"), 500);
  EXPECT_EQ(Setting("bransomelle", "main_wnd_maximized"), 0);

  Start();
  EXPECT_EQ(app_->mainWindow->geometry(), QRect(120, 130, 700, 500));
  app_->mainWindow->showMaximized();
  QCoreApplication::processEvents();
  Stop();
  EXPECT_EQ(Setting("bransomelle", "main_wnd_maximized"), 1);
  EXPECT_EQ(Setting("bransomelle", "main_wnd_w"), 700) << "the normal size is kept";

  Start();
  EXPECT_TRUE(app_->mainWindow->isMaximized());
  EXPECT_EQ(app_->mainWindow->normalGeometry(), QRect(120, 130, 700, 500));
  Stop();
}

TEST_F(MainWindowTest, APositionOffEveryScreenComesBack) {
  settings_->WriteIniInt("main_wnd_x", 20000, "bransomelle");
  settings_->WriteIniInt("main_wnd_y", -9000, "bransomelle");
  settings_->WriteIniInt("main_wnd_w", 400, "bransomelle");
  settings_->WriteIniInt("main_wnd_h", 300, "bransomelle");
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(app_->mainWindow->geometry())) << "placed inside the nearest screen";
  EXPECT_EQ(app_->mainWindow->size(), QSize(400, 300));
}

TEST_F(MainWindowTest, SavesAScreenshot) {
  Start();
  app_->mainWindow->resize(800, 500);
  QCoreApplication::processEvents();
  const QPixmap picture = app_->mainWindow->grab();
  EXPECT_FALSE(picture.isNull());
  if (const char* folder = std::getenv("BRANSOMELLE_TEST_ARTIFACTS")) {
    EXPECT_TRUE(picture.save(QString::fromUtf8(folder) + "/main_window.png"));
  }
}

}  // namespace
}  // namespace testui
