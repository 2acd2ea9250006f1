#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_results.hpp"
#include "system/files.hpp"

namespace korvelin::system {
namespace {

namespace fs = std::filesystem;


struct ErrorCase {
  const char* name;
  int error;
  std::string_view message;
};

// Every error code the message table knows, with the message the operator must see; tests
// that make real files only meet a few of them (and as root never a refused permission).
constexpr ErrorCase kErrorCases[] = {
    {"ENAMETOOLONG", ENAMETOOLONG, "Bad file name"},
    {"EINVAL", EINVAL, "Bad file name"},
    {"EILSEQ", EILSEQ, "Bad file name"},
    {"ENOENT", ENOENT, "Path not found"},
    {"ENOTDIR", ENOTDIR, "Path not found"},
    {"ELOOP", ELOOP, "Path not found"},
    {"EISDIR", EISDIR, "Path/File access error"},
    {"EACCES", EACCES, "Path/File access error"},
    {"EROFS", EROFS, "Path/File access error"},
    {"EEXIST", EEXIST, "Path/File access error"},
    {"EOPNOTSUPP", EOPNOTSUPP, "Path/File access error"},
    {"EPERM", EPERM, "Permission denied"},
    {"ETXTBSY", ETXTBSY, "Permission denied"},
    {"EAGAIN", EAGAIN, "Permission denied"},
    {"ENOSPC", ENOSPC, "Disk full"},
    {"EDQUOT", EDQUOT, "Disk full"},
    {"EFBIG", EFBIG, "Disk full"},
    {"EMFILE", EMFILE, "Too many files"},
    {"ENFILE", ENFILE, "Too many files"},
    {"ENXIO", ENXIO, "Device unavailable"},
    {"ENODEV", ENODEV, "Device unavailable"},
    {"EBUSY", EBUSY, "Device unavailable"},
    {"ENOMEDIUM", ENOMEDIUM, "Disk not ready"},
    {"ETIMEDOUT", ETIMEDOUT, "Device timeout"},
    {"ENOMEM", ENOMEM, "Out of memory"},
    {"EIO", EIO, "Device I/O error"},
    {"EPIPE", EPIPE, "Device I/O error"},
    // A code outside the table.
    {"ECONNRESET", ECONNRESET, "Device I/O error"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FileFailureMessageTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileFailureMessageTest, EveryCodeHasItsMessage) {
  EXPECT_EQ(fileFailureMessage(fileFailureFromCode(GetParam().error)), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Codes, FileFailureMessageTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileFailureMessage, NoFailureHasNoMessage) {
  EXPECT_EQ(fileFailureFromCode(0), FileFailure::kNone);
  EXPECT_EQ(fileFailureMessage(FileFailure::kNone), "");
  EXPECT_EQ(fileFailureFromCode(EEXIST), FileFailure::kExists);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A text of size bytes that differs from every other seed's at every line.
std::string textOf(std::size_t size, char seed) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += std::string(1, static_cast<char>(seed + i % 7)) + std::to_string(i) + "\r\n";
  }
  text.resize(size);
  return text;
}

// Runs body in a child process and returns its exit status; 100 + the signal if it died.
int inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvelin-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // The names in the directory other than those given: what a save left behind.
  std::vector<std::string> othersThan(const std::vector<std::string>& expected) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
        others.push_back(name);
      }
    }
    return others;
  }

  fs::path dir_;
};

TEST_F(PosixFilesTest, ReplaceWritesANewFileAndReplacesAnExistingOneWhole) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(replaceFile(path("new.txt"), "first\r\n"), FileFailure::kNone);
  EXPECT_EQ(readFile(path("new.txt")), "first\r\n");
  EXPECT_EQ(fs::status(path("new.txt")).permissions(), fs::perms(0644));

  // A longer file is replaced, not overwritten from the front; its own bits stay.
  writeFile(path("old.txt"), std::string(5000, 'x'));
  ::chmod(path("old.txt").c_str(), 0604);
  EXPECT_EQ(replaceFile(path("old.txt"), "second\r\n"), FileFailure::kNone);
  EXPECT_EQ(readFile(path("old.txt")), "second\r\n");
  EXPECT_EQ(fs::status(path("old.txt")).permissions(), fs::perms(0604));
  ::umask(mask);

  // A name without a directory is a name in the working directory.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(replaceFile("here.txt", "third"), FileFailure::kNone);
  fs::current_path(before);
  EXPECT_EQ(readFile(path("here.txt")), "third");
  EXPECT_TRUE(othersThan({"new.txt", "old.txt", "here.txt"}).empty());
}

TEST_F(PosixFilesTest, TheLastWriteTimeOfAFileAndOfNothingElse) {
  FileSystem& files = systemFileSystem();
  writeFile(path("older.txt"), "a");
  writeFile(path("newer.txt"), "b");
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(path("older.txt"), hourAgo);
  const auto older = files.lastWriteTime(path("older.txt"));
  const auto newer = files.lastWriteTime(path("newer.txt"));
  ASSERT_TRUE(older.has_value());
  ASSERT_TRUE(newer.has_value());
  // An hour apart, in nanoseconds, give or take the second the two writes took.
  EXPECT_NEAR(static_cast<double>(*newer - *older), 3600e9, 2e9);
  EXPECT_FALSE(files.lastWriteTime(path("none.txt")).has_value());
  EXPECT_FALSE(files.lastWriteTime(dir_.string()).has_value());
}

TEST_F(PosixFilesTest, ReplaceThroughASymbolicLinkReplacesItsTarget) {
  fs::create_directory(dir_ / "reports");
  writeFile(dir_ / "reports" / "day.txt", "old report");
  ::chmod(path("reports/day.txt").c_str(), 0600);
  fs::create_symlink("reports/day.txt", dir_ / "latest.txt");
  fs::create_symlink("latest.txt", dir_ / "link-to-link.txt");
  fs::create_symlink("reports/tomorrow.txt", dir_ / "dangling.txt");

  EXPECT_EQ(replaceFile(path("link-to-link.txt"), "new report"), FileFailure::kNone);
  EXPECT_TRUE(fs::is_symlink(dir_ / "latest.txt"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link-to-link.txt"));
  EXPECT_EQ(readFile(dir_ / "reports" / "day.txt"), "new report");
  EXPECT_EQ(fs::status(dir_ / "reports" / "day.txt").permissions(), fs::perms(0600));

  // A link to a file still to be written: the file is made where the link points.
  EXPECT_EQ(replaceFile(path("dangling.txt"), "made"), FileFailure::kNone);
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.txt"));
  EXPECT_EQ(readFile(dir_ / "reports" / "tomorrow.txt"), "made");

  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  EXPECT_EQ(replaceFile(path("loop-a"), "x"), FileFailure::kPathNotFound);
  EXPECT_TRUE(
      othersThan({"reports", "latest.txt", "link-to-link.txt", "dangling.txt", "loop-a", "loop-b"})
          .empty());
}

TEST_F(PosixFilesTest, DevicesAndPipesAreWrittenDirectly) {
  EXPECT_EQ(replaceFile("/dev/null", "text"), FileFailure::kNone);
  EXPECT_EQ(replaceFile("/dev/full", "text"), FileFailure::kDiskFull);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // Nobody reads: the open does not wait for a reader.
  EXPECT_EQ(replaceFile(path("pipe"), "lost"), FileFailure::kDeviceUnavailable);
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(replaceFile(path("pipe"), "through the pipe"), FileFailure::kNone);
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  EXPECT_TRUE(othersThan({"pipe"}).empty());
}

TEST_F(PosixFilesTest, NamesThatCannotBeWrittenTellWhy) {
  fs::create_directory(dir_ / "folder");
  writeFile(dir_ / "plain", "plain file");
  struct Case {
    const char* what;
    std::string name;
    FileFailure failure;
  };
  const Case cases[] = {
      {"a directory", path("folder"), FileFailure::kAccessError},
      {"a name ending in a slash", path("new-folder/"), FileFailure::kAccessError},
      {"a missing directory", path("gone/r.txt"), FileFailure::kPathNotFound},
      {"a file as directory", path("plain/r.txt"), FileFailure::kPathNotFound},
      {"a NUL in the name", path(std::string("a\0b", 3)), FileFailure::kBadFileName},
      {"a name too long", path(std::string(300, 'n')), FileFailure::kBadFileName},
      {"the empty name", "", FileFailure::kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceFile(c.name, "text"), c.failure) << c.what;
  }
  EXPECT_EQ(readFile(dir_ / "plain"), "plain file");
  EXPECT_TRUE(othersThan({"folder", "plain"}).empty());
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

// A file size limit stops the writes part of the way, as a disk that fills up does.
TEST_F(PosixFilesTest, ReplaceThatRunsOutOfRoomLeavesTheOldFileAsItWas) {
  const std::string old = textOf(6000, 'a');
  writeFile(dir_ / "report.txt", old);
  const int status = inChild([&] {
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
    return static_cast<int>(replaceFile(path("report.txt"), textOf(3000, 'b')));
  });
  EXPECT_EQ(status, static_cast<int>(FileFailure::kDiskFull));
  EXPECT_EQ(readFile(dir_ / "report.txt"), old);
  EXPECT_TRUE(othersThan({"report.txt"}).empty());
}

// A real full disk: a small tmpfs in a mount namespace of the child's own, so that nothing
// of it is seen outside. Where the test may not mount (no root, a container), it is skipped;
// the file size limit above shows the same.
TEST_F(PosixFilesTest, ReplaceOnAFullDiskLeavesTheOldFileByteForByte) {
  const std::string disk = path("disk");
  fs::create_directory(disk);
  const std::string old = textOf(20000, 'a');
  const std::string bigger = textOf(30000, 'n');
  const int status = inChild([&] {
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    const std::string report = disk + "/report.txt";
    if (replaceFile(report, old) != FileFailure::kNone) return 1;
    // Fill the rest of the disk.
    {
      std::ofstream filler(disk + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) filler.flush();
    }
    if (replaceFile(report, bigger) != FileFailure::kDiskFull) return 2;
    if (replaceFile(report, "tiny") != FileFailure::kDiskFull) return 3;
    if (readFile(report) != old) return 4;
    if (std::distance(fs::directory_iterator(disk), fs::directory_iterator()) != 2) return 5;
    // With room again, the save goes through.
    fs::remove(disk + "/filler");
    if (replaceFile(report, bigger) != FileFailure::kNone) return 6;
    if (readFile(report) != bigger) return 7;
    if (std::distance(fs::directory_iterator(disk), fs::directory_iterator()) != 1) return 8;
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(status, 0) << "the step that failed";
}

// A save killed at any moment leaves the old report or the new one, whole. Each round stops
// a process that saves in a loop, looks at the file, then kills the process. The process
// tells through a pipe as each save begins, and each round stops it just after a later one,
// so that the stop falls inside a save without the test sleeping.
TEST_F(PosixFilesTest, SaveKilledAtAnyMomentLeavesOneWholeReport) {
  const std::string first = textOf(3'000'000, 'a');
  const std::string second = textOf(2'000'000, 'n');
  const std::string report = path("report.txt");
  writeFile(report, first);
  int caughtMidSave = 0;
  for (int round = 0; round < 12; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(started[0]);
      for (int i = 0;; ++i) {
        const char mark = 's';
        if (::write(started[1], &mark, 1) != 1) ::_exit(1);
        replaceFile(report, i % 2 == 0 ? second : first);
      }
    }
    ::close(started[1]);
    for (int save = 0; save <= round % 4; ++save) {
      char mark = 0;
      ASSERT_EQ(::read(started[0], &mark, 1), 1);
    }
    ::kill(pid, SIGSTOP);
    ::close(started[0]);
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    const std::string stopped = readFile(report);
    EXPECT_TRUE(stopped == first || stopped == second)
        << "round " << round << ", " << stopped.size() << " bytes";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    const std::string killed = readFile(report);
    EXPECT_TRUE(killed == first || killed == second) << "round " << round;
    // What the killed save leaves is at most its own unfinished file, never under the name.
    const std::vector<std::string> left = othersThan({"report.txt"});
    EXPECT_LE(left.size(), 1u);
    for (const std::string& name : left) {
      EXPECT_EQ(name.rfind(".korvelin-", 0), 0u) << name;
      fs::remove(dir_ / name);
      ++caughtMidSave;
    }
  }
  // The rounds did stop saves part of the way, or the test would show nothing.
  EXPECT_GT(caughtMidSave, 0);
}

TEST_F(PosixFilesTest, CreateNewFileNeverReplacesAndLeavesNoHalfFile) {
  EXPECT_EQ(createNewFile(path("rescue.txt"), "laps"), FileFailure::kNone);
  EXPECT_EQ(readFile(path("rescue.txt")), "laps");
  EXPECT_EQ(createNewFile(path("rescue.txt"), "other"), FileFailure::kExists);
  EXPECT_EQ(readFile(path("rescue.txt")), "laps");
  // A link, even one to nothing, is a name taken.
  fs::create_symlink("nowhere.txt", dir_ / "link.txt");
  EXPECT_EQ(createNewFile(path("link.txt"), "laps"), FileFailure::kExists);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.txt"));
  EXPECT_EQ(createNewFile(path("gone/rescue.txt"), "laps"), FileFailure::kPathNotFound);

  const int status = inChild([&] {
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
    return static_cast<int>(createNewFile(path("cut.txt"), textOf(3000, 'c')));
  });
  EXPECT_EQ(status, static_cast<int>(FileFailure::kDiskFull));
  EXPECT_FALSE(fs::exists(dir_ / "cut.txt"));
}

TEST_F(PosixFilesTest, AppendFilesGrowByWholeAppends) {
  FileFailure failure = FileFailure::kDeviceIoError;
  {
    std::unique_ptr<AppendFile> file = createAppendFile(path("journal"), failure);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(failure, FileFailure::kNone);
    EXPECT_EQ(append(*file, "one\n"), FileFailure::kNone);
    // What append returned from is in the file, with no buffer in the program.
    EXPECT_EQ(readFile(path("journal")), "one\n");
    EXPECT_EQ(append(*file, "two\n"), FileFailure::kNone);
    EXPECT_EQ(sync(*file), FileFailure::kNone);
  }
  EXPECT_EQ(createAppendFile(path("journal"), failure), nullptr);
  EXPECT_EQ(failure, FileFailure::kExists);
  {
    std::unique_ptr<AppendFile> file = openAppendFile(path("journal"), failure);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(append(*file, "three\n"), FileFailure::kNone);
    // One writer at a time, in this process or another; readers are not held back.
    EXPECT_EQ(openAppendFile(path("journal"), failure), nullptr);
    EXPECT_EQ(failure, FileFailure::kLocked);
    EXPECT_EQ(inChild([&] {
                FileFailure childFailure = FileFailure::kNone;
                return openAppendFile(path("journal"), childFailure) == nullptr &&
                               childFailure == FileFailure::kLocked
                           ? 0
                           : 1;
              }),
              0);
    std::string text;
    EXPECT_EQ(readRegularFile(path("journal"), 100, &text), FileFailure::kNone);
    EXPECT_EQ(text, "one\ntwo\nthree\n");
  }
  EXPECT_EQ(readFile(path("journal")), "one\ntwo\nthree\n");
  EXPECT_EQ(openAppendFile(path("missing"), failure), nullptr);
  EXPECT_EQ(failure, FileFailure::kPathNotFound);

  const int status = inChild([&] {
    FileFailure childFailure = FileFailure::kNone;
    std::unique_ptr<AppendFile> file = openAppendFile(path("journal"), childFailure);
    if (file == nullptr) return 91;
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
    return static_cast<int>(append(*file, std::string(200, 'x')));
  });
  EXPECT_EQ(status, static_cast<int>(FileFailure::kDiskFull));
}

// Only a regular file is read, and only up to the limit; nothing waits for a writer.
TEST_F(PosixFilesTest, ReadFileTakesOnlyARegularFileUpToItsLimit) {
  writeFile(dir_ / "journal.txt", "0123456789");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("journal.txt", dir_ / "link.txt");
  fs::create_symlink("/dev/zero", dir_ / "zero.txt");
  std::string text;
  EXPECT_EQ(readRegularFile(path("link.txt"), 10, &text), FileFailure::kNone);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(readRegularFile(path("journal.txt"), 9, &text), FileFailure::kTooLarge);
  for (const std::string& name : {path("fifo"), path("zero.txt"), dir_.string(),
                                  std::string("/dev/null")}) {
    EXPECT_EQ(readRegularFile(name, 100, &text), FileFailure::kNotAFile) << name;
  }
  EXPECT_EQ(readRegularFile("/proc/self/mem", 100, &text), FileFailure::kDeviceIoError);
  EXPECT_EQ(readRegularFile(path("none"), 100, &text), FileFailure::kPathNotFound);
}

// The folder a journal falls back to, from the environment as the base directory rules read it.
TEST(StateDirectory, FollowsXdgStateHomeThenHome) {
  struct Case {
    const char* xdgStateHome;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/var/state", "/home/op", "/var/state/korvelin"},
      {nullptr, "/home/op", "/home/op/.local/state/korvelin"},
      {"relative/state", "/home/op", "/home/op/.local/state/korvelin"},
      {"", "/home/op", "/home/op/.local/state/korvelin"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  const char* savedXdg = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string xdgBefore = savedXdg ? savedXdg : "";
  const std::string homeBefore = savedHome ? savedHome : "";
  for (const Case& c : cases) {
    if (c.xdgStateHome)
      setenv("XDG_STATE_HOME", c.xdgStateHome, 1);
    else
      unsetenv("XDG_STATE_HOME");
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(stateDirectory(), c.expected)
        << "XDG_STATE_HOME=" << (c.xdgStateHome ? c.xdgStateHome : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
  if (savedXdg)
    setenv("XDG_STATE_HOME", xdgBefore.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  if (savedHome)
    setenv("HOME", homeBefore.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
}  // namespace korvelin::system
