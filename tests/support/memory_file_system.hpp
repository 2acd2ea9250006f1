// Files in memory for the tests: a FileSystem whose folders, locks and failures a test sets up
// and whose files it reads back, with no disk touched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "system/files.hpp"

namespace korvelin::system {

class MemoryFileSystem final : public FileSystem {
 public:
  /// The files by path; the working directory's have bare names.
  std::map<std::string, std::string> files;
  /// The folders there are besides the working directory ("" for it is always there).
  std::set<std::string> directories = {"/"};
  /// Folders in which no file can be made (read-only, gone).
  std::set<std::string> refusingDirectories;
  /// Folders that take a name but no bytes (a full disk, a quota).
  std::set<std::string> fullDirectories;
  /// Names that are a folder, a pipe or a device: there, but no file to read.
  std::set<std::string> notFiles;
  /// Files that can be read but not opened for appending (a read-only medium).
  std::set<std::string> readOnlyFiles;
  /// Files another program holds open for appending.
  std::set<std::string> lockedByOthers;
  /// Appends that succeed before every further one fails with a full disk; -1: none fails.
  int appendsBeforeFailure = -1;
  /// The failure of the next sync; kNone: syncs succeed.
  FileFailure nextSyncFailure = FileFailure::kNone;
  /// The syncs of appended files so far.
  int syncs = 0;
  /// The folders makeDirectories made, in order.
  std::vector<std::string> madeDirectories;
  /// When each file was last written; every write of the program's takes the next moment
  /// after all of them, and a test may set one.
  std::map<std::string, std::int64_t> writeTimes;
  /// What stateDirectory() says.
  std::string state = "/state";

  bool createNewFile(const std::string& name, std::string_view text,
                     FileFailure* failure) override;
  bool readFileFrom(const std::string& name, std::uint64_t offset, std::size_t maxBytes,
                    std::string* text, FileFailure* failure) override;
  bool readFile(const std::string& name, std::size_t maxBytes, std::string* text,
                FileFailure* failure) override;
  std::unique_ptr<AppendFile> createAppendFile(const std::string& name,
                                               FileFailure* failure) override;
  std::unique_ptr<AppendFile> openAppendFile(const std::string& name,
                                             FileFailure* failure) override;
  /// One program's files: the lock is never held by another, so it never waits.
  std::unique_ptr<AppendFile> lockAppendFile(const std::string& name,
                                             FileFailure* failure) override;
  bool removeFile(const std::string& name, FileFailure* failure) override;
  bool makeDirectories(const std::string& directory, FileFailure* failure) override;
  bool listDirectory(const std::string& directory, std::vector<std::string>* names,
                     FileFailure* failure) override;
  std::optional<std::int64_t> lastWriteTime(const std::string& name) override;
  std::string stateDirectory() const override { return state; }
  std::string pathIn(const std::string& directory, const std::string& name) const override;

  /// Whether this program holds the file open for appending now.
  bool heldOpen(const std::string& name) const { return held_.count(name) != 0; }

 protected:
  bool readStart(const std::string& name, std::size_t maxBytes, std::string* text) override;
  bool replaceWhole(const std::string& name, std::string_view text,
                    FileFailure* failure) override;

 private:
  class File;
  static std::string directoryOf(const std::string& name);
  // Whether a new file can be made under name; failure set when not.
  bool mayCreate(const std::string& name, FileFailure* failure) const;
  bool write(const std::string& name, std::string_view bytes, FileFailure* failure);
  // Marks name as written now: after every moment the files were written so far.
  void touch(const std::string& name);

  std::set<std::string> held_;
};

}  // namespace korvelin::system
