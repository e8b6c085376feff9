// Start-up rules, checked by running the program as a child process from a
// program folder of the test's own.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/settings_location.h"
#include "platform/file_replacement.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProgramFolder {
 public:
  ProgramFolder() {
    program_ = dir_.File("prog");
    ::mkdir(program_.c_str(), 0755);
    ::mkdir((program_ + "/plugins").c_str(), 0755);
    ::mkdir(dir_.File("tmp").c_str(), 0755);
    const std::string exe = program_ + "/bransomelle";
    if (::link(std::getenv("BRANSOMELLE_EXE"), exe.c_str()) != 0) {
      testsupport::WriteFileBytes(exe, testsupport::ReadFileBytes(std::getenv("BRANSOMELLE_EXE")));
      ::chmod(exe.c_str(), 0755);
    }
  }

  void AddPlugin() {
    testsupport::WriteFileBytes(program_ + "/plugins/fixture.so",
                                testsupport::ReadFileBytes(std::getenv("FIXTURE_PLUGIN")));
  }

  testsupport::Child Start(const std::vector<std::string>& args, bool withHome = true) {
    testsupport::SpawnRequest request;
    request.stderrPath = dir_.File("stderr" + std::to_string(runs_++) + ".txt");
    request.env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir_.File("tmp")};
    if (withHome) {
      request.env.push_back("XDG_CONFIG_HOME=" + dir_.File("config"));
      request.env.push_back("HOME=" + dir_.path());
    }
    for (const std::string& option : testsupport::SanitizerOptions()) request.env.push_back(option);
    request.argv = {program_ + "/bransomelle"};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    testsupport::Child child = testsupport::Spawn(std::move(request));
    EXPECT_TRUE(child.Unreaped()) << "the program did not start";
    return child;
  }

  // Exit code, or -1 when the child did not end within the time.
  int Wait(testsupport::Child& child, std::chrono::seconds limit = std::chrono::seconds(60)) {
    return child.WaitForExit(limit);
  }

  int Run(const std::vector<std::string>& args, bool withHome = true) {
    testsupport::Child child = Start(args, withHome);
    return Wait(child);
  }

  std::string Stderr(int run) {
    return testsupport::ReadFileBytes(dir_.File("stderr" + std::to_string(run) + ".txt"));
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  const std::string& program() const { return program_; }

 private:
  testsupport::TempDir dir_;
  std::string program_;
  int runs_ = 0;
};

TEST(Startup, EmptyPluginFolderEndsWithExitCodeOne) {
  ProgramFolder folder;
  EXPECT_EQ(folder.Run({}), 1);
  EXPECT_NE(folder.Stderr(0).find(
                "Plugin error: Bransomelle could not find any plugin. Press OK to exit Bransomelle."),
            std::string::npos)
      << folder.Stderr(0);
  // A fresh account without ~/.config: the settings folder is made with its parents.
  EXPECT_TRUE(platform::IsFolder(folder.Path("config/Bransomelle")));
}

TEST(Startup, NoRoamingFolderIsReported) {
  ProgramFolder folder;
  EXPECT_EQ(folder.Run({}, /*withHome=*/false), 1);
  EXPECT_NE(folder.Stderr(0).find("Bransomelle error: Bransomelle cannot retrieve user's roaming directory. "
                                  "Press OK to exit Bransomelle."),
            std::string::npos)
      << folder.Stderr(0);
}

TEST(Startup, PortableFolderButNotPortableFile) {
  std::string settings;
  {
    ProgramFolder folder;
    ASSERT_EQ(::mkdir((folder.program() + "/portable").c_str(), 0755), 0);
    EXPECT_EQ(folder.Run({}), 1);
    EXPECT_FALSE(platform::IsFolder(folder.Path("config")));
    ASSERT_TRUE(ChooseSettingsFolder(folder.program() + "/", &settings));
    EXPECT_EQ(settings, folder.program() + "/portable/");
  }
  ProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteFileBytes(folder.program() + "/portable", "a file"));
  EXPECT_EQ(folder.Run({}), 1);
  EXPECT_TRUE(platform::IsFolder(folder.Path("config/Bransomelle")));
}

// A file in place of the settings folder: the start goes on (here to the
// empty plug-in folder), and the folder is named once, with the reason and
// what it costs: the decks' cache cannot be kept there either.
TEST(Startup, SettingsFolderThatIsAFileIsNamedOnce) {
  ProgramFolder folder;
  ASSERT_EQ(::mkdir(folder.Path("config").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::WriteFileBytes(folder.Path("config/Bransomelle"), "a file"));
  EXPECT_EQ(folder.Run({}), 1);
  const std::string told = "Bransomelle error: Bransomelle cannot keep its settings in:\n" +
                           folder.Path("config/Bransomelle/") +
                           "\n\nNot a directory\n\nSettings and the playlist will not be saved.\n\n"
                           "No track can be loaded into a deck either: the decks play from a cache kept "
                           "in that folder.\n";
  const std::string output = folder.Stderr(0);
  const size_t first = output.find(told);
  EXPECT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(told, first + 1), std::string::npos) << output;
  EXPECT_EQ(testsupport::ReadFileBytes(folder.Path("config/Bransomelle")), "a file");
}

// --- Whether a settings folder the start names can still keep the cache ------

struct CacheFolderCase {
  const char* name;
  bool folderIsAFile;
  bool writableCache;  // a writable "cache" folder in the read-only folder
  bool kept;
};

const CacheFolderCase kCacheFolderCases[] = {
    {"FolderIsAFile", true, false, false},
    {"ReadOnlyFolder", false, false, false},
    {"ReadOnlyFolderWithAWritableCache", false, true, true},
};

void PrintTo(const CacheFolderCase& c, std::ostream* out) { *out << c.name; }

// CacheCanBeKeptIn as an ordinary user sees it: root may write anywhere, so
// a child that has given its rights up asks.
int AskAsAnOrdinaryUser(const std::string& settingsFolder) {
  if (::getuid() != 0) return CacheCanBeKeptIn(settingsFolder) ? 1 : 0;
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(2);
    ::_exit(CacheCanBeKeptIn(settingsFolder) ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class CacheFolder : public ::testing::TestWithParam<CacheFolderCase> {};

TEST_P(CacheFolder, IsKeptOnlyWhereItStandsWritable) {
  const CacheFolderCase& c = GetParam();
  testsupport::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string settings = dir.File("Bransomelle");
  if (c.folderIsAFile) {
    ASSERT_TRUE(testsupport::WriteFileBytes(settings, "a file"));
  } else {
    ASSERT_EQ(::mkdir(settings.c_str(), 0755), 0);
    if (c.writableCache) {
      ASSERT_EQ(::mkdir((settings + "/cache").c_str(), 0777), 0);
      ASSERT_EQ(::chmod((settings + "/cache").c_str(), 0777), 0);  // past the umask
    }
    ASSERT_EQ(::chmod(settings.c_str(), 0555), 0);
  }
  EXPECT_EQ(AskAsAnOrdinaryUser(settings + "/"), c.kept ? 1 : 0);
  ::chmod(settings.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, CacheFolder, ::testing::ValuesIn(kCacheFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, EachExactSleepArgumentWaits) {
  ProgramFolder folder;
  auto timed = [&](const std::vector<std::string>& args) {
    auto start = Clock::now();
    EXPECT_EQ(folder.Run(args), 1);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double plain = timed({"--SLEEP", "sleep"});
  double twice = timed({"--sleep", "x", "--sleep"});
  EXPECT_GE(twice, 1.776);
  EXPECT_LT(plain, twice - 1.0);
}

TEST(Startup, QtTakesNoOptionFromTheCommandLine) {
  ProgramFolder folder;
  // The platform stays the environment's (offscreen); the start goes on to
  // the plug-in folder, which is empty.
  EXPECT_EQ(folder.Run({"-platform", "nosuch"}), 1);
  EXPECT_EQ(folder.Run({"--platform", "nosuch", "-style", "nosuch"}), 1);
  for (int run = 0; run < 2; ++run) {
    EXPECT_NE(folder.Stderr(run).find("Bransomelle could not find any plugin"), std::string::npos)
        << folder.Stderr(run);
  }
}

// Names and contents of every file in the folder.
std::string SettingsSnapshot(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, &entries);
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  std::string snapshot;
  for (const auto& entry : entries)
    snapshot += entry.name + "\n" + testsupport::ReadFileBytes(folder + "/" + entry.name) + "\n";
  return snapshot;
}

TEST(Startup, SecondInstanceRaisesTheFirstAndTouchesNoSetting) {
  ProgramFolder folder;
  folder.AddPlugin();
  testsupport::Child first = folder.Start({});
  const std::string socket =
      folder.Path("config/Bransomelle/.bransomelle_superhost-" + std::to_string(::getuid()));
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline && ::access(socket.c_str(), F_OK) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::access(socket.c_str(), F_OK), 0) << folder.Stderr(0);

  // The first instance writes settings of its own while it starts (with no
  // output plug-in it opens the preferences), behind the UI on a thread of
  // its own; compare once it has settled: no replacement under way, and the
  // same files over a wait longer than the one before a gathered write goes.
  const std::string settings = folder.Path("config/Bransomelle");
  auto replacing = [](const std::string& snapshot) {
    return snapshot.find(platform::kReplacementFilePrefix) != std::string::npos;
  };
  std::string before = SettingsSnapshot(settings);
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string now = SettingsSnapshot(settings);
    if (now == before && !replacing(now)) break;
    before = now;
  }
  EXPECT_EQ(folder.Run({}), 0);
  EXPECT_EQ(SettingsSnapshot(settings), before);

  first.Signal(SIGTERM);
  folder.Wait(first);
}

}  // namespace
