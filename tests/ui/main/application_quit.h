#pragma once
// What the program's shut-down leaves in the QApplication that the tests
// share: it ends with QCoreApplication::exit, which sets the thread's quit
// flag, and only QCoreApplication::exec clears that. The tests pump events
// without exec, so while the flag stays set every later QDialog::exec, a
// message box's included, returns at once without running its loop.
#include <QCoreApplication>
#include <QTimer>

namespace testui {

// One round of exec, ended at once, clears the flag; the events still
// queued for the test that ended are delivered in it.
inline void ResetApplicationQuit() {
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

}  // namespace testui
