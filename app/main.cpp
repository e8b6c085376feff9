// Start-up and shut-down of the program, in their order.
#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "app/settings_location.h"
#include "app/shutdown_order.h"
#include "platform/display_connection.h"
#include "platform/file_replacement.h"
#include "platform/ini_file.h"
#include "platform/key_repeat.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/qt_message_sink.h"
#include "platform/single_instance.h"
#include "platform/window_activation.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "ui/main/app.h"
#include "ui/main/install_decks_view.h"
#include "ui/main/install_playlist_panel.h"

namespace {

constexpr auto kSleepArgumentDelay = std::chrono::milliseconds(888);

// Each "--sleep" (exact, case-sensitive) waits, so that a restarting instance
// can let the old one finish first.
void SleepPerArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sleep") == 0) std::this_thread::sleep_for(kSleepArgumentDelay);
  }
}

// After the message loop: the application record, the media loader, the
// settings file and the plug-ins go, in this order.
void ShutDown(App* app, std::unique_ptr<IniFile>& settings) {
  DestroyApp(app);
  ShutDownBeforePluginsUnload();
  program::SetSettings(nullptr);
  // What is still pending reaches the disk before the process ends.
  platform::SetIniWriteBehind(false);
  settings.reset();
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
  pluginhost::ClearHostFunctionRegistry();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt would take options of its own from the command line ("-platform",
  // "-display", ...); the program reads only "--sleep", so Qt is given its
  // name alone and takes its platform from the environment.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  // A held deck key must reach the keyboard dispatcher as one press, its
  // repeats and one release, however Qt's reads of the X events fall.
  platform::RequestDetectableAutoRepeat();
  platform::QtMessageSink messageSink;
  platform::SetMessageSink(&messageSink);

  SleepPerArgument(argc, argv);

  program::SetProgramFolder(platform::ExecutableFolder());
  std::string settingsFolder;
  if (!ChooseSettingsFolder(program::ProgramFolder(), &settingsFolder)) {
    platform::ShowMessage(
        "Bransomelle cannot retrieve user's roaming directory. Press OK to exit Bransomelle.",
        "Bransomelle error");
    return 1;
  }
  // One instance per settings folder: a later start only raises it.
  platform::SingleInstance instance(settingsFolder);
  if (instance.OtherInstanceRuns()) {
    instance.AskOtherInstanceToRaise(platform::StartupActivationToken());
    return 0;
  }
  program::SetSettingsFolder(settingsFolder);
  // Named once, here: the quit leaves out the folder's files that fail the
  // same way.
  if (const int folderError = platform::FolderWriteError(settingsFolder)) {
    platform::ShowMessage(
        SettingsFolderProblemText(settingsFolder, folderError, CacheCanBeKeptIn(settingsFolder)),
        "Bransomelle error");
    program::SetSettingsFolderErrorNamedAtStart(folderError);
  }
  // What a run killed in the middle of writing a setting left behind.
  platform::RemoveStaleReplacementFiles(settingsFolder);
  program::SetSettingsFilePath(settingsFolder + "bransomelle" + ".ini");
  auto settings = std::make_unique<IniFile>(program::SettingsFilePath());
  program::SetSettings(settings.get());
  // The settings are written behind the UI, never making it wait for a sync.
  platform::SetIniWriteBehind(true);

  if (pluginhost::LoadPlugins() == pluginhost::LoadResult::NoPluginFound) return 1;
  // After the plug-ins, which are loaded before any other thread starts: the
  // files go on the media loader's thread.
  ClaimCacheFolder(settingsFolder);

  ui::InstallDecksView();
  ui::InstallPlaylistPanel();
  App* app = CreateApp();
  instance.ListenForRaise([app](const std::string& token) { RaiseMainWindow(app, token); });
  // Without its display the run cannot go on, and Qt would end the process
  // at once; it ends as at Exit instead. A modal window open then stays to the
  // end of the process: the frame that runs it never gets control back, and
  // whatever waits for its answer is given up. The instance's lock goes with
  // the process, which makes its socket stale.
  platform::OnDisplayConnectionLost([&] {
    AbandonModalLoops(app);
    ShutDown(app, settings);
    std::exit(0);
  });
  if (CreateMainWindow(app)) RunMessageLoop(app);
  ShutDown(app, settings);
  platform::SetMessageSink(nullptr);
  return 0;
}
