// The machine's own files as the program uses them, with every fsync, fdatasync and rename
// seen at the system call: this binary is linked with ld's --wrap for those three, so that
// they go through the wrappers below, which note the call with the file's path and can make
// one of them fail with EIO as a failing disk does.
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "journal/journal.hpp"
#include "report/report_file.hpp"
#include "run/run.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temporary_directory.hpp"
#include "system/files.hpp"

namespace {

// The calls so far, each as "fsync PATH", "fdatasync PATH" or "rename FROM TO".
std::vector<std::string> calls;
// The call ("fsync", "fdatasync", "rename") to fail next with EIO; empty: none fails.
std::string failNext;

std::string pathOf(int fd) {
  char path[PATH_MAX];
  const ssize_t length =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return length < 0 ? "?" : std::string(path, static_cast<std::size_t>(length));
}

bool failing(const char* call) {
  if (failNext != call) return false;
  failNext.clear();
  errno = EIO;
  return true;
}

}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
  calls.push_back("fsync " + pathOf(fd));
  return failing("fsync") ? -1 : __real_fsync(fd);
}

int __wrap_fdatasync(int fd) {
  calls.push_back("fdatasync " + pathOf(fd));
  return failing("fdatasync") ? -1 : __real_fdatasync(fd);
}

int __wrap_rename(const char* from, const char* to) {
  calls.push_back(std::string("rename ") + from + " " + to);
  return failing("rename") ? -1 : __real_rename(from, to);
}
}

namespace korvelin {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::canonical(support::makeTemporaryDirectory("korvelin-sync-"));
    calls.clear();
    failNext.clear();
  }
  void TearDown() override {
    fs::current_path(before_);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The calls with the test's folder cut from their paths, and the temporary file's own name
  // as TMP.
  std::vector<std::string> seen() const {
    std::vector<std::string> shown;
    for (std::string call : calls) {
      for (std::size_t at; (at = call.find(dir_.string())) != std::string::npos;)
        call.replace(at, dir_.string().size(), "DIR");
      for (std::size_t at; (at = call.find("/.korvelin-")) != std::string::npos;)
        call.replace(at, call.find(".tmp", at) + 4 - at, "/TMP");
      shown.push_back(call);
    }
    return shown;
  }

  system::FileSystem& files_ = system::systemFileSystem();
  fs::path dir_;
  fs::path before_ = fs::current_path();
};

using Calls = std::vector<std::string>;

TEST_F(FileSyncTest, AReportIsOnTheDiskBeforeItsRenameAndTheRenameAfterIt) {
  const std::string report = path("report.txt");
  system::FileFailure failure = system::FileFailure::kDeviceIoError;
  ASSERT_TRUE(files_.replaceFile(report, "old report\r\n", &failure));
  EXPECT_EQ(seen(), (Calls{"fsync DIR/TMP", "rename DIR/TMP DIR/report.txt", "fsync DIR"}));
  EXPECT_EQ(fileText(report), "old report\r\n");
}

TEST_F(FileSyncTest, AReportWhoseSyncFailsIsNotSavedAndTheOldOneStays) {
  const std::string report = path("report.txt");
  system::FileFailure failure = system::FileFailure::kNone;
  ASSERT_TRUE(files_.replaceFile(report, "old report\r\n", &failure));
  calls.clear();
  failNext = "fsync";
  std::string error;
  EXPECT_FALSE(report::saveFile(files_, report, "new report\r\n", &error));
  EXPECT_EQ(error, "Device I/O error");
  EXPECT_EQ(seen(), Calls{"fsync DIR/TMP"});
  EXPECT_EQ(fileText(report), "old report\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileSyncTest, ANewFileIsSyncedAndThenItsDirectory) {
  system::FileFailure failure = system::FileFailure::kNone;
  ASSERT_TRUE(files_.createNewFile(path("rescue.txt"), "laps", &failure));
  EXPECT_EQ(seen(), (Calls{"fsync DIR/rescue.txt", "fsync DIR"}));
}

TEST_F(FileSyncTest, EveryDirectoryMadeIsSyncedIntoItsParent) {
  fs::create_directory(dir_ / "home");
  system::FileFailure failure = system::FileFailure::kNone;
  ASSERT_TRUE(files_.makeDirectories(path("home/.local/state/korvelin"), &failure));
  EXPECT_EQ(seen(),
            (Calls{"fsync DIR/home", "fsync DIR/home/.local", "fsync DIR/home/.local/state"}));
  calls.clear();
  ASSERT_TRUE(files_.makeDirectories(path("home/.local/state/korvelin"), &failure));
  EXPECT_EQ(seen(), Calls{});
}

// The journal: its name made durable when it is made, its lines synced once per wait of the
// program, and a sync that fails stops it with a notice while the timing goes on.
TEST_F(FileSyncTest, TheJournalIsSyncedBeforeEachWaitAndStopsWhenASyncFails) {
  fs::current_path(dir_);
  console::ScriptedClock clock(36000);
  journal::Journal journal(clock, files_, [] { return std::time_t{1800000000}; });
  run::RunModel run;
  run.addObserver(journal);
  run.start(36000);
  ASSERT_TRUE(journal.writing()) << journal.takeNotice();
  const std::string name = journal.path();
  EXPECT_EQ(seen(), Calls{"fsync DIR"});

  calls.clear();
  ASSERT_TRUE(run.press(1, 36010));
  ASSERT_TRUE(run.press(2, 36011));
  EXPECT_EQ(seen(), Calls{});
  // The wait asks the journal's thread for the sync; sync() waits for what was asked.
  journal.beforeBlocking();
  journal.sync();
  EXPECT_EQ(seen(), Calls{"fdatasync DIR/" + name});
  journal.beforeBlocking();  // nothing new: no sync
  journal.sync();
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(journal.syncCount(), 1);  // the opening lines and the presses, in one

  // A sync that fails on the thread stops the journal at the next pass of the wait.
  calls.clear();
  ASSERT_TRUE(run.press(1, 36070));
  failNext = "fdatasync";
  journal.beforeBlocking();
  journal.sync();
  EXPECT_EQ(seen(), Calls{"fdatasync DIR/" + name});
  const std::string notice = journal.beforeBlocking();
  EXPECT_FALSE(journal.writing());
  EXPECT_EQ(notice,
            "Journal stopped: Device I/O error - the laps stay in memory, key 8 saves them");
  // What was written stays on the disk; nothing more is.
  ASSERT_TRUE(run.press(2, 36071));
  const std::string text = fileText(dir_ / name);
  EXPECT_NE(text.find(" press 1 36070\n"), std::string::npos);
  EXPECT_EQ(text.find(" press 2 36071"), std::string::npos);
}

}  // namespace
}  // namespace korvelin
