// The values of the build: the version from the CMake project, and the
// revision and time written by the build script at every build.
#include "ui/kit/build_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// "Jan  2 2025 00:09:56", as __DATE__ " " __TIME__ reads.
const std::regex kTimestampForm(
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4} "
    "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
// The tests apply this with regex_match, so the whole string must be 40 lowercase hex digits; a
// suffix or a shortened revision fails.
const std::regex kRevisionForm("[0-9a-f]{40}");

// Gives the quoted value of the first matching define, or an empty string when there is none,
// which neither form above accepts. The name goes into the pattern unescaped, so it must hold no
// regex characters.
std::string Define(const std::string& header, const std::string& name) {
  std::smatch match;
  const std::regex line("#define " + name + " \"([^\"]*)\"");
  return std::regex_search(header, match, line) ? match[1].str() : std::string();
}

TEST(BuildValues, TheProgramCarriesTheProjectVersionTheBuildTimeAndTheRevision) {
  // The version is a literal here and has to be raised together with the project's version.
  EXPECT_STREQ(ui::ProductVersion(), "1.15");
  EXPECT_TRUE(std::regex_match(ui::BuildTimestamp(), kTimestampForm)) << ui::BuildTimestamp();
  EXPECT_TRUE(std::regex_match(ui::SourceRevision(), kRevisionForm)) << ui::SourceRevision();
}

// Runs the script twice on one output path: first with no header there, then over a planted header
// that has the right revision but an old time.
TEST(BuildValues, TheBuildScriptWritesTheTimeAtEveryBuild) {
  testsupport::TempDir dir;
  const std::string header = dir.File("build_revision.h");
  // The quotes keep paths with spaces in one argument. CMake needs the -D definitions before -P
  // for the script to see them.
  const std::string run = std::string("\"") + BRANSOMELLE_CMAKE_COMMAND + "\" -DSOURCE_DIR=\"" +
                          BRANSOMELLE_SOURCE_DIR + "\" -DOUTPUT=\"" + header + "\" -P \"" +
                          BRANSOMELLE_SOURCE_DIR + "/ui/kit/write_build_revision.cmake\"";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string first = testsupport::ReadFileBytes(header);
  const std::string revision = Define(first, "BRANSOMELLE_SOURCE_REVISION");
  EXPECT_TRUE(std::regex_match(revision, kRevisionForm)) << first;
  EXPECT_TRUE(std::regex_match(Define(first, "BRANSOMELLE_BUILD_TIMESTAMP"), kTimestampForm)) << first;

  // A build of the same revision, long after: the time is the new build's.
  const std::string earlier = "#pragma once\n#define BRANSOMELLE_SOURCE_REVISION \"" + revision +
                              "\"\n#define BRANSOMELLE_BUILD_TIMESTAMP \"Jan  2 2000 00:09:56\"\n";
  // With the revision already right, a script that rewrites its output only when the revision
  // changes would leave the planted time in place and fail the last check.
  ASSERT_TRUE(testsupport::WriteFileBytes(header, earlier));
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string again = testsupport::ReadFileBytes(header);
  EXPECT_EQ(Define(again, "BRANSOMELLE_SOURCE_REVISION"), revision);
  const std::string time = Define(again, "BRANSOMELLE_BUILD_TIMESTAMP");
  EXPECT_TRUE(std::regex_match(time, kTimestampForm)) << again;
  // Compared with the planted time and not with the first run's, since both runs can fall within
  // the same second.
  EXPECT_NE(time, "Jan  2 2000 00:09:56");
}

}  // namespace
