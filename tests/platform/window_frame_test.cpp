// The frame of a window that asks for no minimise or maximise box, on an X
// server of the test's own: under Openbox, which takes those boxes away only
// for some window types, and with no window manager at all.
#include "platform/window_frame.h"

#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

constexpr Qt::WindowFlags kCaptionAndClose =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

xcb_connection_t* Connection() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The names in an atom-list property of the window; empty when it has none.
std::vector<std::string> AtomNames(xcb_window_t window, const char* property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      Connection(), xcb_get_property(Connection(), 0, window, Atom(property), XCB_ATOM_ATOM, 0, 64), nullptr);
  std::vector<std::string> names;
  if (!reply) return names;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i) {
    xcb_get_atom_name_reply_t* name =
        xcb_get_atom_name_reply(Connection(), xcb_get_atom_name(Connection(), atoms[i]), nullptr);
    if (!name) continue;
    names.emplace_back(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
    std::free(name);
  }
  std::free(reply);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The limit only catches a window manager that never answers.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Asks for its frame at its show event, as the program's small windows do.
class AskingWindow : public QWidget {
 public:
  explicit AskingWindow(QWidget* owner) : QWidget(owner, kCaptionAndClose) {}

 protected:
  void showEvent(QShowEvent* event) override {
    platform::LeaveOutMinimiseAndMaximiseBoxes(this);
    QWidget::showEvent(event);
  }
};

class OnTheTestsXServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = x_.Start(); !why.empty()) GTEST_SKIP() << why;
    setenv("DISPLAY", x_.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }

  // Qt connects after the window manager has started: it reads what the
  // manager supports once, as it connects.
  void StartQt() {
    application_ = std::make_unique<QApplication>(argc_, argv_);
    owner_ = std::make_unique<QWidget>();
    owner_->setWindowTitle("owner");
    owner_->resize(400, 300);
    owner_->show();
  }
  void TearDown() override {
    owner_.reset();
    application_.reset();
    if (manager_.Signal(SIGTERM)) manager_.WaitForExit(std::chrono::seconds(10));
  }

  // Openbox on the server, once it manages new windows; empty, else why
  // not. The name it puts on the root window comes too early: it names
  // itself, then reads its settings and its theme, and takes in the events
  // that come meanwhile. A window mapped then waits unmanaged in its queue
  // until some later event wakes the manager, and in this test none comes.
  // The --startup command runs once all that is done, as the manager turns
  // to wait for events.
  std::string StartOpenbox() {
    const std::string touch = testsupport::FindInPath("touch");
    if (touch.empty()) return "touch is not installed";
    const std::string ready = home_.File("openbox-ready");
    testsupport::SpawnRequest request;
    request.argv = {testsupport::FindInPath("openbox"), "--startup", touch + " '" + ready + "'"};
    request.env = {"DISPLAY=" + x_.display(), "HOME=" + home_.path(), "PATH=/usr/bin:/bin"};
    manager_ = testsupport::Spawn(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::access(ready.c_str(), F_OK) == 0) return "";
      if (std::optional<int> code = manager_.ExitCodeWithin(std::chrono::milliseconds(50)))
        return "openbox ended as it started, with " + std::to_string(*code);
    }
    return "openbox did not start within 60 s";
  }

  // Shows the window and waits until the window manager has said what it
  // allows it (or, with none, a moment).
  std::vector<std::string> ShowAndReadAllowedActions(QWidget* window, bool resizable) {
    if (resizable)
      window->resize(300, 200);
    else
      window->setFixedSize(300, 40);
    window->show();
    const auto id = static_cast<xcb_window_t>(window->winId());
    RunUntil([&] { return !AtomNames(id, "_NET_WM_ALLOWED_ACTIONS").empty(); },
             manager_.Unreaped() ? 30000 : 300);
    return AtomNames(id, "_NET_WM_ALLOWED_ACTIONS");
  }

  testsupport::XServer x_;
  testsupport::TempDir home_;
  testsupport::Child manager_;
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QWidget> owner_;
};

TEST_F(OnTheTestsXServer, UnderOpenboxTheWindowHasACloseBoxAloneAndTakesTheFocus) {
  if (testsupport::FindInPath("openbox").empty())
    GTEST_SKIP() << "openbox is not installed (package openbox)";
  ASSERT_EQ(StartOpenbox(), "");
  StartQt();

  // Openbox's own way with a dialog, whatever its hints say: both boxes.
  QWidget plain(owner_.get(), kCaptionAndClose);
  const std::vector<std::string> plainActions = ShowAndReadAllowedActions(&plain, false);
  ASSERT_FALSE(plainActions.empty()) << "openbox manages no window";
  EXPECT_TRUE(Has(plainActions, "_NET_WM_ACTION_MINIMIZE"));
  plain.hide();

  for (const bool resizable : {false, true}) {
    SCOPED_TRACE(resizable ? "resizable" : "fixed size");
    AskingWindow window(owner_.get());
    const std::vector<std::string> actions = ShowAndReadAllowedActions(&window, resizable);
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MOVE"));
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MINIMIZE"));
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_EQ(Has(actions, "_NET_WM_ACTION_RESIZE"), resizable) << "the sizing border";
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == &window; }))
        << "a new dialog gets the focus, and so does this window";
  }
}

TEST_F(OnTheTestsXServer, WithoutOpenboxTheWindowKeepsItsType) {
  StartQt();
  AskingWindow window(owner_.get());
  ShowAndReadAllowedActions(&window, false);
  EXPECT_TRUE(Has(AtomNames(static_cast<xcb_window_t>(window.winId()), "_NET_WM_WINDOW_TYPE"),
                  "_NET_WM_WINDOW_TYPE_DIALOG"));
}

}  // namespace
