#pragma once
// A settings file and a program folder of the test's own, and ways to let the
// event loop run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/ini_file.h"
#include "pluginhost/program_state.h"
#include "support/temp_dir.h"

namespace windowtest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<IniFile>(dir_.File("bransomelle.ini"));
    program::SetSettings(settings_.get());
    program::SetProgramFolder(dir_.path() + "/");
    owner_ = std::make_unique<QWidget>();
    owner_->setWindowTitle("owner");
    owner_->resize(300, 200);
    owner_->show();
  }
  void TearDown() override {
    owner_.reset();
    program::SetSettings(nullptr);
  }

  int Setting(const char* key, int fallback = -12345) const {
    return settings_->ReadInt("bransomelle", key, fallback);
  }
  void SetSetting(const char* key, int value) { settings_->WriteIniInt(key, value, "bransomelle"); }

  testsupport::TempDir dir_;
  std::unique_ptr<IniFile> settings_;
  std::unique_ptr<QWidget> owner_;
};

// Runs the event loop until `done` holds or the time is up; the last answer.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void RunFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace windowtest
