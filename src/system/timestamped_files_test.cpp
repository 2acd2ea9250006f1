#include "system/timestamped_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.hpp"

namespace korvelin::system {
namespace {

TEST(TimestampedNames, ANameReadsBackAsWhatMadeIt) {
  EXPECT_EQ(numberedName("korvelin-journal-20261223-210509", 1),
            "korvelin-journal-20261223-210509.txt");
  EXPECT_EQ(numberedName("korvelin-journal-20261223-210509", 2),
            "korvelin-journal-20261223-210509-2.txt");
  for (const int number : {1, 2, 9, 10, 99999}) {
    const auto read = readTimestampedName(numberedName("p-20261223-210509", number), "p-");
    ASSERT_TRUE(read) << number;
    EXPECT_EQ(read->stamp, "20261223-210509");
    EXPECT_EQ(read->number, number);
  }
  for (const char* other :
       {"p-20261223-210509", "p-20261223-210509.TXT", "q-20261223-210509.txt",
        "p-2026122x-210509.txt", "p-20261223_210509.txt", "p-20261223-210509-.txt",
        "p-20261223-210509-1.txt", "p-20261223-210509-02.txt", "p-20261223-210509-x.txt",
        "p-20261223-210509-123456.txt", "p-20261223-210509.txt.bak"}) {
    EXPECT_FALSE(readTimestampedName(other, "p-")) << other;
  }
  // Newer moments sort after older ones, and a later number after an earlier one.
  EXPECT_LT(*readTimestampedName("p-20261223-210509-9.txt", "p-"),
            *readTimestampedName("p-20261223-210509-10.txt", "p-"));
  EXPECT_LT(*readTimestampedName("p-20261223-210509-10.txt", "p-"),
            *readTimestampedName("p-20261223-210510.txt", "p-"));
}

// Each call makes the next file, as the program makes journals and rescues in one second.
TEST(CreateTimestampedFile, ATakenNameGoesOnFromTwoAndAFailingPlaceToTheStateDirectory) {
  MemoryFileSystem files;
  files.files["s.txt"] = "earlier run";
  const auto create = [&](const std::string& path, FileFailure* failure) {
    return files.createNewFile(path, "new", failure);
  };
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) {
    std::string path;
    FileFailure failure = FileFailure::kDeviceIoError;
    ASSERT_TRUE(createTimestampedFile(files, "s", create, &path, &failure));
    EXPECT_EQ(failure, FileFailure::kNone);
    made.push_back(path);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"s-2.txt", "s-3.txt", "s-4.txt"}));
  EXPECT_EQ(files.files["s.txt"], "earlier run");

  // A working directory that takes no file: the state directory, made for it.
  files.refusingDirectories.insert("");
  std::string path;
  FileFailure failure = FileFailure::kNone;
  ASSERT_TRUE(createTimestampedFile(files, "s", create, &path, &failure));
  EXPECT_EQ(path, "/state/s.txt");
  EXPECT_EQ(files.madeDirectories, std::vector<std::string>{"/state"});

  // Nowhere to go: the working directory's failure, no path.
  files.refusingDirectories.insert("/state");
  EXPECT_FALSE(createTimestampedFile(files, "t", create, &path, &failure));
  EXPECT_EQ(failure, FileFailure::kAccessError);
  EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace korvelin::system
