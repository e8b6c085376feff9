/*
 * Copies fixture plug-ins into temporary folders, loads them and checks which modules are taken,
 * in what order, and what the user is told. A number picks the fixture's behaviour. Plug-ins
 * report back through a host function that the tests add before loading, and message boxes go to a
 * recording sink instead of the screen. Modules, item records and host functions are kept
 * program-wide, so they are cleared between tests and also before a second load within one test.
 */
#include "pluginhost/plugin_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/module_loader.h"
#include "pluginhost/file_tagger.h"
#include "pluginhost/lookups.h"
#include "pluginhost/program_state.h"
#include "pluginhost/registries.h"
#include "support/temp_dir.h"

namespace {

// Global because the plug-ins reach RecordEntry through a plain function pointer, which carries no
// object. The names are stored as strings, so they stay valid after a module is freed.
std::vector<std::string> g_entryOrder;
void RecordEntry(const char* name) { g_entryOrder.push_back(name); }

struct RecordingSink : platform::MessageSink {
  std::vector<platform::MessageRequest> boxes;
  // Answers Ok at once, so a load that reports an error runs on without a user.
  platform::MessageAnswer Show(const platform::MessageRequest& request) override {
    boxes.push_back(request);
    return platform::MessageAnswer::Ok;
  }
};

std::string Fixture(int behaviour) {
  // FIXTURE_PLUGIN_DIR must be set before the tests run, because getenv gives null otherwise and a
  // std::string cannot be made from that.
  return std::string(std::getenv("FIXTURE_PLUGIN_DIR")) + "/fixture_plugin_" + std::to_string(behaviour) +
         ".so";
}

// Copies are separate files, so the dynamic loader treats two copies of one fixture as two
// modules. A failed ASSERT_TRUE leaves this helper but not the test that called it.
void CopyFixture(int behaviour, const std::string& to) {
  ASSERT_TRUE(testsupport::WriteFileBytes(to, testsupport::ReadFileBytes(Fixture(behaviour))));
}

class PluginLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entryOrder.clear();
    platform::SetMessageSink(&sink_);
    // Has to be in place before the load, since the plug-ins' entries run during it.
    pluginhost::AddHostFunction("TestRecordEntry", reinterpret_cast<void*>(&RecordEntry));
  }
  void TearDown() override {
    // The sink is a member of this fixture, so the program must let go of it before the fixture is
    // destroyed.
    platform::SetMessageSink(nullptr);
    pluginhost::FreePluginModules();
    pluginhost::ClearPluginModuleTable();
    pluginhost::ClearPluginItemRegistry();
    pluginhost::ClearHostFunctionRegistry();
  }
  RecordingSink sink_;
  testsupport::TempDir dir_;
};

TEST_F(PluginLoader, OnlyLowerCaseSoFilesLoadAndEntriesRunInByteOrder) {
  const std::string folder = dir_.path() + "/plugins/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // Abc.so and abc.so hold the same fixture. The names ending in .SO and .so.1 are passed over
  // without a box, and so is the folder named x.so; y.so has a fitting name but cannot be loaded,
  // so it is the one that gets a box.
  CopyFixture(1, folder + "abc.so");
  CopyFixture(1, folder + "Abc.so");
  CopyFixture(1, folder + "bcd.SO");
  CopyFixture(1, folder + "lib.so.1");
  ASSERT_EQ(::mkdir((folder + "x.so").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + "y.so", "not a module"));

  ASSERT_EQ(pluginhost::LoadPluginsFrom(folder), pluginhost::LoadResult::Loaded);

  // Byte order puts 'A' (0x41) before 'a' (0x61), whatever the locale says.
  EXPECT_EQ(g_entryOrder, (std::vector<std::string>{"Abc.so", "abc.so"}));
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(sink_.boxes[0].caption, "Library error");
  EXPECT_EQ(sink_.boxes[0].text, "Bransomelle could not load the following library:\n\n" + folder + "y.so");
  ASSERT_EQ(pluginhost::PluginModules().size(), 2u);
  EXPECT_EQ(pluginhost::PluginModules()[0].path, folder + "Abc.so");
  // Two modules, each with its own record, both filed under "tagger".
  EXPECT_EQ(pluginhost::PluginItems().size(), 2u);
  FileTagger* tagger = GetCreateFileTagger("/x.flac");
  ASSERT_NE(tagger, nullptr);
  EXPECT_STREQ(tagger->GetType(), "FIXTURE");
  // The caller owns the tagger and must delete it before TearDown frees the module, as the
  // tagger's code lives there.
  delete tagger;
}

TEST_F(PluginLoader, RefusingAndExportlessModulesShareOneBoxInTableOrder) {
  const std::string folder = dir_.path() + "/";
  // The files are created out of order on purpose: the box must list a_refuses.so before
  // b_noexport.so. Both names share one box, unlike a module that cannot be loaded at all, which
  // is reported as a "Library error".
  CopyFixture(3, folder + "b_noexport.so");
  CopyFixture(2, folder + "a_refuses.so");
  CopyFixture(1, folder + "c_good.so");

  ASSERT_EQ(pluginhost::LoadPluginsFrom(folder), pluginhost::LoadResult::Loaded);

  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(sink_.boxes[0].caption, "Plugin error");
  EXPECT_EQ(sink_.boxes[0].text,
            "Bransomelle could not load the following plugin:\n\na_refuses.so\nb_noexport.so\n"
            "\nPress OK to continue with limited functionality.");
  EXPECT_EQ(pluginhost::PluginModules().size(), 3u);  // refusing modules stay loaded
  // Just the good module has filed a record, although all three remain in the table.
  EXPECT_EQ(pluginhost::PluginItems().size(), 1u);
}

// A FIFO among the plug-ins would hold dlopen until a writer comes; the
// helper thread plays that writer after a while, so that the fault shows as a
// "Library error" box rather than as a hung test.
TEST_F(PluginLoader, OnlyRegularFilesAreLoaded) {
  const std::string folder = dir_.path() + "/plugins/";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((folder + "x.so").c_str(), 0644), 0);
  // A link is judged by what it leads to: the one to a device is passed over, the one to a regular
  // file is loaded.
  ASSERT_EQ(::symlink("/dev/null", (folder + "device.so").c_str()), 0);
  CopyFixture(1, dir_.File("real.so"));
  ASSERT_EQ(::symlink(dir_.File("real.so").c_str(), (folder + "link.so").c_str()), 0);

  std::atomic<bool> done{false};
  std::thread unblocker([&] {
    // Waits at most 300 times 10 ms, about 3 seconds, and stops early once the load has returned.
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Opening a FIFO for writing with O_NONBLOCK fails at once if nobody is reading, so the helper
    // cannot hang itself. If dlopen is waiting, the open succeeds and lets it go on.
    int fd = ::open((folder + "x.so").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const pluginhost::LoadResult result = pluginhost::LoadPluginsFrom(folder);
  // Set before the join, or the test would sit out the helper's full wait.
  done = true;
  unblocker.join();

  EXPECT_EQ(result, pluginhost::LoadResult::Loaded);
  // The message after << is evaluated just when the check fails, so boxes[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(sink_.boxes.empty()) << sink_.boxes[0].text;
  ASSERT_EQ(pluginhost::PluginModules().size(), 1u);  // a link to a regular file counts
  EXPECT_EQ(pluginhost::PluginModules()[0].path, folder + "link.so");

  // Special files alone are no plug-in at all.
  ::unlink((folder + "link.so").c_str());
  // Brings the program back to its state before the first load, so that the second result depends
  // on the folder alone.
  pluginhost::FreePluginModules();
  pluginhost::ClearPluginModuleTable();
  pluginhost::ClearPluginItemRegistry();
  sink_.boxes.clear();
  EXPECT_EQ(pluginhost::LoadPluginsFrom(folder), pluginhost::LoadResult::NoPluginFound);
}

TEST_F(PluginLoader, NoPluginFileIsReported) {
  // A folder without plug-ins and a folder that does not exist give the same result and the same
  // box.
  for (const std::string& folder : {dir_.path() + "/", dir_.path() + "/missing/"}) {
    sink_.boxes.clear();
    EXPECT_EQ(pluginhost::LoadPluginsFrom(folder), pluginhost::LoadResult::NoPluginFound);
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_EQ(sink_.boxes[0].caption, "Plugin error");
    EXPECT_EQ(sink_.boxes[0].text, "Bransomelle could not find any plugin. Press OK to exit Bransomelle.");
  }
}

TEST_F(PluginLoader, GetIniFileIsTheSettingsObjectItself) {
  IniFile settings(dir_.File("bransomelle.ini"));
  program::SetSettings(&settings);
  CopyFixture(1, dir_.File("p.so"));
  pluginhost::LoadPluginsFrom(dir_.path());
  // No line here registers GetIniFile, so the load has to do it. What comes back under that name
  // is the settings object and not a function to call.
  EXPECT_EQ(pluginhost::GetFunc("GetIniFile"), &settings);
  // The settings object is local to this test, so the program must drop its pointer before the
  // object goes.
  program::SetSettings(nullptr);
}

// A plug-in whose thread may outlive the host's free of its module keeps its
// code mapped to the end; a module not kept goes with its free.
TEST_F(PluginLoader, AModuleKeptToTheEndOutlivesItsFree) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "not kept");
    // Each round has its own file, because the kept module stays mapped and would spoil the check
    // of the other one.
    const std::string path = dir_.File(kept ? "kept.so" : "freed.so");
    CopyFixture(1, path);
    void* module = platform::LoadModule(path);
    ASSERT_TRUE(module);
    void* entry = platform::FindModuleExport(module, "bransomelle_plugin_entry");
    ASSERT_TRUE(entry);
    if (kept) {
      // The module is named by an address inside it, here that of its entry.
      EXPECT_TRUE(platform::KeepModuleLoadedToTheEnd(entry));
    }
    platform::FreeModule(module);
    // With RTLD_NOLOAD dlopen loads nothing and gives a handle just for a module that is still in
    // memory, so the result tells whether the free unloaded it.
    EXPECT_EQ(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr, kept);
  }
}

}  // namespace
