/*
 * Sends menu command ids to the app through OnCommand and checks what comes out at the far end:
 * calls in the fakes' shared log, questions put to the scripted dialogs, message boxes, opened
 * targets or new windows. The tests start the app first and clear the log before a command whose
 * calls they compare whole, as start-up leaves entries there too. Dialog answers and engine flags
 * are set before the command, since it needs them while it runs.
 */
#include <algorithm>
#include <functional>

#include "main_window_fixture.h"
#include "ui/main/command_ids.h"
#include "ui/main/version_info.h"

namespace testui {
namespace {

namespace cmd = ui::cmd;

TEST_F(MainWindowTest, PlaylistCommandsReachThePanel) {
  Start();
  const std::pair<int, const char*> cases[] = {
      {cmd::kCut, "CutSelected"},
      {cmd::kCopy, "CopySelected"},
      {cmd::kPaste, "PasteClipboard"},
      {cmd::kSort, "ShowSortMenu"},
      {cmd::kReversePlaylist, "Reverse"},
      {cmd::kRandomizePlaylist, "Randomize"},
      {cmd::kSelectAll, "SelectAll"},
      {cmd::kSelectNone, "SelectNone"},
      {cmd::kInvertSelection, "InvertSelection"},
      {cmd::kRemoveSelected, "RemoveSelected"},
      {cmd::kCropSelected, "CropSelected"},
      {cmd::kClearPlaylist, "Clear"},
      {cmd::kRemoveMissingFiles, "RemoveMissingFiles"},
      {cmd::kRemoveDuplicateEntries, "RemoveDuplicateEntries"},
      {cmd::kMoveSelectedUp, "MoveSelectedUp"},
      {cmd::kMoveSelectedDown, "MoveSelectedDown"},
  };
  for (const auto& [id, call] : cases) {
    // The log is compared whole, so a command that also triggers a second call fails.
    log_.clear();
    app_->OnCommand(id);
    EXPECT_EQ(log_, CallLog{std::string("playlist ") + call}) << id;
  }
  log_.clear();
  // 40325 and 40246 are the disabled menu headings "Text file:" and "Online:"; like the other ids
  // here, they must do nothing.
  for (int ignored : {0, 1, 40325, 40246, 99999}) app_->OnCommand(ignored);
  EXPECT_TRUE(log_.empty());
}

TEST_F(MainWindowTest, FileCommandsAskAndRequest) {
  Start();
  // The number in a file chooser's asked text is its filter count: 4 for media files and 3 for
  // playlists, as the lastFilters sizes further down confirm.
  struct Case {
    int id;
    std::string asked;
    std::string requested;
  } cases[] = {
      {cmd::kOpenFolder, "folder Open folder", "RequestFileTask OpenFolder /music/a"},
      {cmd::kAddFolder, "folder Add folder", "RequestFileTask AddFolder /music/a"},
      {cmd::kOpenFiles, "open Open files mp3 4 multiple", "RequestFileTask OpenFiles /m/1.flac /m/2.mp3"},
      {cmd::kAddFiles, "open Add files mp3 4 multiple", "RequestFileTask AddFiles /m/1.flac /m/2.mp3"},
      {cmd::kLoadPlaylist, "open Load playlist bpl 3 multiple",
       "RequestFileTask LoadPlaylists /m/1.flac /m/2.mp3"},
  };
  // A long path is handed on whole.
  const std::string longFolder = "/" + std::string(3000, 'd');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    dialogs_.asked.clear();
    // No folder and no files is how the script says that the user cancelled.
    dialogs_.folder.reset();
    dialogs_.files.clear();
    log_.clear();
    app_->OnCommand(c.id);  // cancelled
    EXPECT_EQ(dialogs_.asked, std::vector<std::string>{c.asked});
    EXPECT_TRUE(log_.empty()) << "a cancelled chooser requests nothing";

    dialogs_.folder = "/music/a";
    dialogs_.files = {"/m/1.flac", "/m/2.mp3"};
    app_->OnCommand(c.id);
    EXPECT_EQ(log_, CallLog{c.requested});
  }
  dialogs_.folder = longFolder;
  log_.clear();
  app_->OnCommand(cmd::kOpenFolder);
  EXPECT_EQ(log_, CallLog{"RequestFileTask OpenFolder " + longFolder});

  // The file answers of the last round still stand; here just the filters handed to the chooser
  // matter.
  app_->OnCommand(cmd::kOpenFiles);
  ASSERT_EQ(dialogs_.lastFilters.size(), 4u);
  EXPECT_EQ(dialogs_.lastFilters[0].name, "All supported media files");
  EXPECT_EQ(dialogs_.lastFilters[0].patterns, "*.flac;*.mp3");
  EXPECT_EQ(dialogs_.lastFilters[2].name, "MPEG audio files (*.MP3)");
  EXPECT_EQ(dialogs_.lastFilters[3].patterns, "*.*");
  app_->OnCommand(cmd::kLoadPlaylist);
  ASSERT_EQ(dialogs_.lastFilters.size(), 3u);
  EXPECT_EQ(dialogs_.lastFilters[0].name, "All supported playlists");
  EXPECT_EQ(dialogs_.lastFilters[1].name, "Bransomelle playlists (*.BPL)");
  // Each filter becomes its name, a space and its patterns in brackets, joined by two semicolons.
  // The second name already ends in (*.BPL), so that entry shows two pairs of brackets.
  EXPECT_EQ(ui::QtFilterText(dialogs_.lastFilters),
            "All supported playlists (*.bpl);;Bransomelle playlists (*.BPL) (*.bpl);;All files (*.*) (*.*)");
}

TEST_F(MainWindowTest, SavePlaylistAsksForAName) {
  Start();
  log_.clear();
  app_->OnCommand(cmd::kSavePlaylist);
  // saveFile is still unset, which counts as a cancel: the question is recorded but nothing is
  // saved.
  EXPECT_EQ(dialogs_.asked.back(), "save Save playlist bpl 2");
  EXPECT_TRUE(log_.empty());
  dialogs_.saveFile = "/home/u/set.bpl";
  app_->OnCommand(cmd::kSavePlaylist);
  EXPECT_EQ(log_, CallLog{"playlist SavePlaylist /home/u/set.bpl"});
  EXPECT_TRUE(messages_.shown.empty());

  // A failed save is told, with the file and the reason, over the main window.
  playlist_->saveFailure = "Permission denied";
  app_->OnCommand(cmd::kSavePlaylist);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "Bransomelle was unable to save:\n/home/u/set.bpl\n\nPermission denied");
  EXPECT_EQ(messages_.shown[0].caption, "Bransomelle error");
  EXPECT_EQ(messages_.shown[0].owner, static_cast<void*>(app_->mainWindow.data()));
}

TEST_F(MainWindowTest, HelpCommands) {
  Start();
  app_->OnCommand(cmd::kDocumentation);
  app_->OnCommand(cmd::kWebsite);
  ASSERT_EQ(opened_.size(), 2u);
  // The fixture makes the temporary folder the program folder, so the documentation is looked for
  // there.
  EXPECT_EQ(opened_[0], dir_.path() + "/documentation.txt");
  EXPECT_EQ(opened_[1], ui::WebsiteAddress());

  app_->OnCommand(cmd::kVersion);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Version details");
  EXPECT_EQ(messages_.shown[0].buttons, platform::MessageButtons::Ok);
  const std::string& text = messages_.shown[0].text;
  const std::string head = "Bransomelle version: 1.15 (x64)\n\nBuild timestamp: ";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // Twenty characters fit an 11-character date, a space and an 8-character time: 11 + 1 + 8. The
  // space checked at index 11 parts the two.
  const std::string stamp = text.substr(head.size(), 20);
  EXPECT_EQ(stamp, ui::BuildTimestamp());
  EXPECT_EQ(stamp[3], ' ');
  EXPECT_EQ(stamp[11], ' ');
  // The marker is 13 characters long with its line break, so adding 13 lands on the hash. The rest
  // of the text must be the 40 lowercase hex digits and nothing more.
  const std::string commit = text.substr(text.find("\nGit commit: ") + 13);
  EXPECT_EQ(commit.size(), 40u);
  EXPECT_EQ(commit.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(MainWindowTest, ModelessWindowsOpenOnceAndThenTakeTheFocus) {
  int made = 0;
  ui::Components().createFind = [&](App&, QWidget* owner) -> QWidget* {
    ++made;
    return new RecordedWindow(log_, "find", owner);
  };
  Start();
  app_->OnCommand(cmd::kFind);
  app_->OnCommand(cmd::kFind);
  EXPECT_EQ(made, 1);
  ASSERT_NE(app_->findDialog.window, nullptr);
  EXPECT_TRUE(app_->findDialog.window->isVisible());
  EXPECT_TRUE(app_->findDialog.window->isWindow());
  EXPECT_EQ(app_->findDialog.window->parentWidget(), app_->mainWindow);
  // Deleting the widget stands for its closing; the next command must notice that it is gone and
  // call the factory again, not use the old pointer.
  delete app_->findDialog.window;
  app_->OnCommand(cmd::kFind);
  EXPECT_EQ(made, 2) << "a closed window opens anew";

  // Functions and not pointers, because the windows do not exist until their command has run.
  const std::pair<int, std::function<QWidget*()>> windows[] = {
      {cmd::kAbout, [this] { return app_->aboutWindow.window(); }},
      {cmd::kChangelog, [this] { return app_->changelogWindow.window(); }},
      {cmd::kLicense, [this] { return app_->licenseWindow.window(); }},
  };
  for (const auto& [id, window] : windows) {
    app_->OnCommand(id);
    QWidget* opened = window();
    ASSERT_NE(opened, nullptr) << id;
    app_->OnCommand(id);
    EXPECT_EQ(window(), opened) << "opened once: " << id;
    EXPECT_EQ(opened->parentWidget(), app_->mainWindow);
  }
}

TEST_F(MainWindowTest, PreferencesAskToStopPlayback) {
  Start();
  engine_.busy = true;
  messages_.answer = platform::MessageAnswer::No;
  log_.clear();
  app_->OnCommand(cmd::kPreferences);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "Do you want to stop playback?");
  EXPECT_EQ(messages_.shown[0].caption, "Preferences");
  EXPECT_EQ(messages_.shown[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(app_->preferencesWindow.window(), nullptr);
  EXPECT_TRUE(log_.empty()) << "No leaves everything as it was";

  messages_.answer = platform::MessageAnswer::Yes;
  app_->OnCommand(cmd::kPreferences);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "StopBothDecks");
  QWidget* preferences = app_->preferencesWindow.window();
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->parentWidget(), app_->mainWindow);
  engine_.busy = true;
  app_->OnCommand(cmd::kPreferences);  // open already: only focused, nothing asked
  EXPECT_EQ(app_->preferencesWindow.window(), preferences);
  // One box for No and one for Yes; a third would mean that the open window had asked again
  // because the engine was busy.
  EXPECT_EQ(messages_.shown.size(), 2u);

  // Quitting with the window open closes it first; it starts no audio
  // system on the way out.
  engine_.busy = false;
  engine_.audioRunning = false;
  log_.clear();
  Stop();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "StartAudioSystem"), 0);
}

}  // namespace
}  // namespace testui
