/*
 * Runs the file functions against the real Windows file system and checks both the result codes
 * and what is left on disk. One parameterised suite turns each Win32 code in a table into a
 * failure value and then into its message. The fixture gives each file test a folder of its own,
 * builds UTF-8 paths into it, and reads files back through the standard library, so results are
 * judged independently of the functions under test. The last test changes an environment variable
 * of the whole process and puts it back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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
  // Also serves as the suffix of the generated test name, so it must be unique in the table and
  // hold only letters, digits and underscores.
  const char* name;
  DWORD error;
  std::string_view message;
};

// The Win32 codes with the message the operator must see: the same words as the errno table
// of the Unix build for the same kind of fault.
constexpr ErrorCase kErrorCases[] = {
    {"ERROR_INVALID_NAME", ERROR_INVALID_NAME, "Bad file name"},
    {"ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE, "Bad file name"},
    {"ERROR_NO_UNICODE_TRANSLATION", ERROR_NO_UNICODE_TRANSLATION, "Bad file name"},
    {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, "Path not found"},
    {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, "Path not found"},
    {"ERROR_INVALID_DRIVE", ERROR_INVALID_DRIVE, "Path not found"},
    {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, "Path/File access error"},
    {"ERROR_WRITE_PROTECT", ERROR_WRITE_PROTECT, "Path/File access error"},
    {"ERROR_FILE_EXISTS", ERROR_FILE_EXISTS, "Path/File access error"},
    {"ERROR_ALREADY_EXISTS", ERROR_ALREADY_EXISTS, "Path/File access error"},
    {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION, "Permission denied"},
    {"ERROR_LOCK_VIOLATION", ERROR_LOCK_VIOLATION, "Permission denied"},
    {"ERROR_DISK_FULL", ERROR_DISK_FULL, "Disk full"},
    {"ERROR_HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL, "Disk full"},
    {"ERROR_DISK_QUOTA_EXCEEDED", 1295, "Disk full"},
    {"ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, "Too many files"},
    {"ERROR_DEV_NOT_EXIST", ERROR_DEV_NOT_EXIST, "Device unavailable"},
    {"ERROR_BAD_NET_NAME", ERROR_BAD_NET_NAME, "Device unavailable"},
    {"ERROR_NOT_READY", ERROR_NOT_READY, "Disk not ready"},
    {"ERROR_SEM_TIMEOUT", ERROR_SEM_TIMEOUT, "Device timeout"},
    {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY, "Out of memory"},
    {"ERROR_OUTOFMEMORY", ERROR_OUTOFMEMORY, "Out of memory"},
    {"ERROR_WRITE_FAULT", ERROR_WRITE_FAULT, "Device I/O error"},
    {"ERROR_CRC", ERROR_CRC, "Device I/O error"},
    // A code outside the table.
    {"ERROR_INVALID_FUNCTION", ERROR_INVALID_FUNCTION, "Device I/O error"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class WindowsFileFailure : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsFileFailure, EveryCodeHasItsMessage) {
  // The code passes through the failure value on its way to the text, so this pins the wording but
  // cannot tell apart two failure values that share a message.
  EXPECT_EQ(fileFailureMessage(fileFailureFromCode(static_cast<int>(GetParam().error))),
            GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsFileFailure, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh folder of the test's own in the temporary folder, removed at the end.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart, and the test name keeps tests within one run
    // apart.
    directory_ = fs::temp_directory_path() /
                 ("korvelin-files-" + std::to_string(GetCurrentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that was killed may have left a folder of the same name.
    // Removing a path that does not exist is not an error.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    // The overload taking an error code does not throw when a removal fails, so a file still held
    // open cannot turn cleanup into a test failure.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // The UTF-8 name of leaf (itself UTF-8, possibly not valid) in the folder.
  std::string name(const std::string& leaf) const {
    // The bytes are copied one by one from char8_t because string() would convert to the native
    // narrow encoding instead of UTF-8.
    const std::u8string folder = directory_.u8string();
    // The leaf is joined as plain bytes, not through fs::path, so malformed UTF-8 reaches the
    // tested function unchanged.
    return std::string(folder.begin(), folder.end()) + "\\" + leaf;
  }

  static std::string content(const std::string& path) {
    // Going through u8string makes the path decode as UTF-8, and binary mode keeps "\r\n" from
    // being read as "\n". A file that cannot be opened gives an empty string, just like an empty
    // file.
    std::ifstream in(fs::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The names in the folder, to show that no temporary file was left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory_;
};

TEST_F(WindowsFiles, ReplaceFileCreatesAndReplacesLeavingNothingElse) {
  const std::string report = name("run.txt");
  EXPECT_EQ(replaceFile(report, "first\r\n"), FileFailure::kNone);
  EXPECT_EQ(content(report), "first\r\n");
  // The texts go from short to longer to empty, so both a growing and a shrinking replacement are
  // covered.
  EXPECT_EQ(replaceFile(report, "second, longer\r\n"), FileFailure::kNone);
  EXPECT_EQ(content(report), "second, longer\r\n");
  EXPECT_EQ(replaceFile(report, ""), FileFailure::kNone);
  EXPECT_EQ(content(report), "");
  // This also proves that the emptied file still exists, which the empty content above cannot
  // show.
  EXPECT_EQ(entries(), std::vector<std::string>{"run.txt"});
}

TEST_F(WindowsFiles, TheLastWriteTimeOfAFileAndOfNothingElse) {
  FileSystem& files = systemFileSystem();
  ASSERT_EQ(replaceFile(name("older.txt"), "a"), FileFailure::kNone);
  ASSERT_EQ(replaceFile(name("newer.txt"), "b"), FileFailure::kNone);
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(directory_ / "older.txt", hourAgo);
  const auto older = files.lastWriteTime(name("older.txt"));
  const auto newer = files.lastWriteTime(name("newer.txt"));
  ASSERT_TRUE(older.has_value());
  ASSERT_TRUE(newer.has_value());
  // The times are compared in nanoseconds: one hour is 3600e9, and the 2e9 tolerance allows two
  // seconds. If newer.txt was written 0.01 s before the clock was read, the difference is 3599.99
  // s and passes.
  EXPECT_NEAR(static_cast<double>(*newer - *older), 3600e9, 2e9);
  EXPECT_FALSE(files.lastWriteTime(name("none.txt")).has_value());
  const std::u8string folder = directory_.u8string();
  // The folder exists and has a write time of its own, so an empty result here shows that folders
  // are excluded on purpose, not merely missing paths.
  EXPECT_FALSE(files.lastWriteTime(std::string(folder.begin(), folder.end())).has_value());
}

TEST_F(WindowsFiles, UnicodeNamesArriveAsTyped) {
  const std::string report = name("R\xC3\xA9sum\xC3\xA9 \xC2\xBD.txt");  // "Résumé ½.txt"
  EXPECT_EQ(replaceFile(report, "laps\r\n"), FileFailure::kNone);
  // The wide literal names the file without any UTF-8 decoding, so a name converted through the
  // wrong code page would not be found.
  EXPECT_TRUE(fs::exists(directory_ / L"R\u00E9sum\u00E9 \u00BD.txt"));
  // 0xC3 starts a two-byte sequence, but the next byte is a full stop, not a continuation byte, so
  // the name is not valid UTF-8.
  EXPECT_EQ(replaceFile(name("bad \xC3.txt"), "x"), FileFailure::kBadFileName);
  EXPECT_EQ(replaceFile("", "x"), FileFailure::kBadFileName);
}

TEST_F(WindowsFiles, FailuresLeaveTheOldFileAsItWas) {
  EXPECT_EQ(replaceFile(name("missing\\run.txt"), "x"), FileFailure::kPathNotFound);
  fs::create_directory(directory_ / "folder");
  EXPECT_EQ(replaceFile(name("folder"), "x"), FileFailure::kAccessError);
  EXPECT_TRUE(fs::is_directory(directory_ / "folder"));

  // A file another program holds open without sharing cannot be replaced: it keeps its old
  // text, and the new copy is removed again.
  const std::string report = name("held.txt");
  ASSERT_EQ(replaceFile(report, "old\r\n"), FileFailure::kNone);
  const std::wstring wide = (directory_ / "held.txt").wstring();
  // A share mode of 0 refuses other opens for reading, writing or deleting until this handle is
  // closed.
  const HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const FileFailure failure = replaceFile(report, "new\r\n");
  // The handle is closed before the checks because content() could not open the file while it is
  // held.
  CloseHandle(held);
  EXPECT_NE(failure, FileFailure::kNone);
  EXPECT_EQ(content(report), "old\r\n");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "held.txt"}));
}

TEST_F(WindowsFiles, CreateNewFileNeverReplaces) {
  const std::string rescue = name("korvelin-rescue.txt");
  EXPECT_EQ(createNewFile(rescue, "laps\r\n"), FileFailure::kNone);
  EXPECT_EQ(content(rescue), "laps\r\n");
  EXPECT_EQ(createNewFile(rescue, "other"), FileFailure::kExists);
  EXPECT_EQ(content(rescue), "laps\r\n");
  EXPECT_EQ(fileFailureMessage(FileFailure::kExists), "Path/File access error");
  EXPECT_EQ(createNewFile(name("missing\\r.txt"), "x"), FileFailure::kPathNotFound);
}

TEST_F(WindowsFiles, AppendFilesOnlyGrow) {
  const std::string journal = name("journal.txt");
  // Starts as a value that no check here expects, so a match proves that the call set it.
  FileFailure failure = FileFailure::kDeviceIoError;
  {
    // The inner block ends the life of this handle, so the later open for appending does not meet
    // its lock.
    auto file = createAppendFile(journal, failure);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(failure, FileFailure::kNone);
    EXPECT_EQ(append(*file, "one\r\n"), FileFailure::kNone);
    EXPECT_EQ(sync(*file), FileFailure::kNone);
    // What append returned from is in the file for any other reader.
    EXPECT_EQ(content(journal), "one\r\n");
  }
  EXPECT_EQ(createAppendFile(journal, failure), nullptr);
  EXPECT_EQ(failure, FileFailure::kExists);
  {
    auto file = openAppendFile(journal, failure);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(append(*file, "two\r\n"), FileFailure::kNone);
    EXPECT_EQ(sync(*file), FileFailure::kNone);
  }
  EXPECT_EQ(content(journal), "one\r\ntwo\r\n");
  // Opening for appending does not create a missing file; that takes createAppendFile.
  EXPECT_EQ(openAppendFile(name("none.txt"), failure), nullptr);
  EXPECT_EQ(failure, FileFailure::kPathNotFound);
}

// One program appends to a journal at a time; the report and the CSV still read it.
TEST_F(WindowsFiles, AJournalOpenForAppendingIsLockedButReadable) {
  const std::string journal = name("journal.txt");
  FileFailure failure = FileFailure::kDeviceIoError;
  auto writer = createAppendFile(journal, failure);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(append(*writer, "one\n"), FileFailure::kNone);
  // The lock holds even against a second open from the same process.
  EXPECT_EQ(openAppendFile(journal, failure), nullptr);
  EXPECT_EQ(failure, FileFailure::kLocked);
  std::string text;
  EXPECT_EQ(readRegularFile(journal, 100, &text), FileFailure::kNone);
  EXPECT_EQ(text, "one\n");
  // The text is four bytes, "one" and a newline, so a limit of 3 is one too few, while 100 above
  // was enough.
  EXPECT_EQ(readRegularFile(journal, 3, &text), FileFailure::kTooLarge);
  // Releasing the writer frees the lock, which the next open depends on.
  writer.reset();
  EXPECT_NE(openAppendFile(journal, failure), nullptr);
  fs::create_directory(directory_ / "folder");
  EXPECT_EQ(readRegularFile(name("folder"), 100, &text), FileFailure::kNotAFile);
  // NUL is a reserved device name that can be opened like a file, so a successful open alone does
  // not prove a regular file.
  EXPECT_EQ(readRegularFile("NUL", 100, &text), FileFailure::kNotAFile);
}

TEST_F(WindowsFiles, DirectoriesAreMadeWithTheirParentsAndListed) {
  FileFailure failure = FileFailure::kDeviceIoError;
  const std::string deep = name("a\\b\\c");
  EXPECT_TRUE(systemFileSystem().makeDirectories(deep, &failure));
  EXPECT_TRUE(fs::is_directory(directory_ / "a" / "b" / "c"));
  // Repeating the call on an existing tree also counts as success.
  EXPECT_TRUE(systemFileSystem().makeDirectories(deep, &failure));
  EXPECT_EQ(createNewFile(systemFileSystem().pathIn(deep, "x.txt"), "x"), FileFailure::kNone);
  std::vector<std::string> names;
  EXPECT_TRUE(systemFileSystem().listDirectory(deep, &names, &failure));
  // The listing gives bare names without the folder path, and leaves out the "." and ".." entries.
  EXPECT_EQ(names, std::vector<std::string>{"x.txt"});
}

// The folder a journal falls back to is the user's local application data, names kept whole.
TEST(StateDirectory, IsTheKorvelinFolderOfLocalAppData) {
  const wchar_t* saved = _wgetenv(L"LOCALAPPDATA");
  // The text is copied at once because changing the environment can invalidate the pointer from
  // _wgetenv.
  const std::wstring before = saved ? saved : L"";
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\Z\u00e9lie\\AppData\\Local"), 0);
  // The wide é set above is expected back as the UTF-8 bytes C3 A9.
  EXPECT_EQ(stateDirectory(), "C:\\Users\\Z\xc3\xa9lie\\AppData\\Local\\korvelin");
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", L""), 0);
  EXPECT_EQ(stateDirectory(), "");
  // An empty value makes _wputenv_s remove the variable, so one that was unset at the start ends
  // up unset again.
  _wputenv_s(L"LOCALAPPDATA", before.c_str());
}

}  // namespace
}  // namespace korvelin::system
