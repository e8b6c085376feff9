/*
 * Builds the application that the main window tests run against. SetUp registers the fake engine,
 * the factories for the other parts and the scripted services; Start then creates the app and its
 * main window, and Stop takes them down, so a test can go through several runs on the same
 * settings. The fakes that are given log_ share it, which lets a test compare the order of calls
 * across them.
 */
#pragma once
// A main window over fakes, with its settings in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "application_quit.h"
#include "fakes.h"
#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "tests/support/temp_dir.h"
#include "ui/kit/shell_open.h"
#include "ui/main/app.h"
#include "ui/main/app_record.h"
#include "ui/main/app_window.h"
#include "ui/main/main_window.h"

namespace testui {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<IniFile>(dir_.File("bransomelle.ini"));
    program::SetSettings(settings_.get());
    program::SetSettingsFolder(dir_.path() + "/");
    program::SetSettingsFolderErrorNamedAtStart(0);
    program::SetProgramFolder(dir_.path() + "/");
    ui::Components() = {};
    ui::Components().engine = &engine_;
    ui::Components().createFileTasks = [this] {
      auto tasks = std::make_unique<FakeFileTasks>(log_);
      // Ownership goes to the caller; this plain pointer just lets a test reach the fake and is
      // cleared in Stop.
      fileTasks_ = tasks.get();
      return tasks;
    };
    ui::Components().createDecksView = [this](App&, QWidget* parent) {
      auto view = std::make_unique<FakeDecksView>(log_, parent);
      decksView_ = view.get();
      return view;
    };
    ui::Components().createPlaylistPanel = [this](App&, QWidget* parent) {
      auto panel = std::make_unique<FakePlaylist>(log_, parent);
      playlist_ = panel.get();
      return panel;
    };
    ui::SetDialogService(&dialogs_);
    platform::SetMessageSink(&messages_);
    ui::SetDesktopOpener([this](const std::string& target) { opened_.push_back(target); });
  }

  void TearDown() override {
    // The app must go first: its shut-down still calls the engine and writes settings.
    Stop();
    ui::Components() = {};
    ui::SetDialogService(nullptr);
    platform::SetMessageSink(nullptr);
    ui::SetDesktopOpener(nullptr);
    program::SetSettings(nullptr);
  }

  App* Start() {
    app_ = CreateApp();
    EXPECT_TRUE(CreateMainWindow(app_));
    return app_;
  }

  void Stop() {
    // Lets TearDown call this after a test has already stopped the app itself.
    if (!app_) return;
    DestroyApp(app_);
    ResetApplicationQuit();
    app_ = nullptr;
    fileTasks_ = nullptr;
    decksView_ = nullptr;
    playlist_ = nullptr;
  }

  static void RunEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // Runs the event loop until done() holds, for at most two seconds.
  static bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met in the last pass still counts.
    return done();
  }

  // The odd default makes a missing key differ from a stored 0 or -1.
  int Setting(const char* section, const char* key) { return settings_->ReadInt(section, key, -12345); }

  testsupport::TempDir dir_;
  std::unique_ptr<IniFile> settings_;
  // Must stay above engine_, which takes it when it is built.
  CallLog log_;
  FakeEngine engine_{log_};
  FakeFileTasks* fileTasks_ = nullptr;
  FakeDecksView* decksView_ = nullptr;
  FakePlaylist* playlist_ = nullptr;
  ScriptedDialogs dialogs_;
  RecordingMessages messages_;
  std::vector<std::string> opened_;
  App* app_ = nullptr;
};

}  // namespace testui
