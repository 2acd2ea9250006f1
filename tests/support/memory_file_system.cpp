/*
 * Keeps a whole file system in maps and sets that a test can fill and inspect, so that disk
 * failures can be produced on demand. Operations look names up in these sets, and the first
 * condition that applies decides the failure reported. New files pass through mayCreate, and
 * appended bytes pass through write, which also advances a counter serving as write time. An open
 * append file is a File object that changes the shared maps directly and holds its name until it
 * is destroyed, so the file system must outlive it.
 */
#include "support/memory_file_system.hpp"

#include <algorithm>

namespace korvelin::system {
namespace {

// Sets the failure and returns the matching bool in one step, so the two can't disagree. The
// pointer is written unconditionally and must not be null.
bool done(FileFailure* failure, FileFailure result) {
  *failure = result;
  return result == FileFailure::kNone;
}

}  // namespace

// A handle on one name. It keeps no contents of its own: appended bytes go straight into the
// disk's map, where a test sees them at once.
class MemoryFileSystem::File final : public AppendFile {
 public:
  File(MemoryFileSystem& disk, std::string name) : disk_(disk), name_(std::move(name)) {
    disk_.held_.insert(name_);
  }
  // Gives the name up, after which openAppendFile no longer answers kLocked on its account.
  ~File() override { disk_.held_.erase(name_); }
  // A copy's destructor would release the name while the first handle was still in use.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool append(std::string_view bytes, FileFailure* failure) override {
    // Zero fails this append and later ones until the test changes the count; a negative count
    // sets no limit. With 2, two appends get through to write and the third reports a full disk.
    if (disk_.appendsBeforeFailure == 0) return done(failure, FileFailure::kDiskFull);
    if (disk_.appendsBeforeFailure > 0) --disk_.appendsBeforeFailure;
    return disk_.write(name_, bytes, failure);
  }

  bool sync(FileFailure* failure) override {
    // Failed syncs are counted too.
    ++disk_.syncs;
    const FileFailure result = disk_.nextSyncFailure;
    // The failure is used up by one sync, so the next succeeds unless the test sets it again.
    disk_.nextSyncFailure = FileFailure::kNone;
    return done(failure, result);
  }

 private:
  MemoryFileSystem& disk_;
  std::string name_;
};

// "day/a" gives "day", "/a" gives "/" and "a" gives an empty string, which stands for the working
// directory.
std::string MemoryFileSystem::directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : name.substr(0, slash);
}

std::string MemoryFileSystem::pathIn(const std::string& directory, const std::string& name) const {
  return directory.empty() ? name : directory + "/" + name;
}

// The directory is checked before the name, so kExists also tells the caller that the directory is
// there and accepts files. replaceWhole depends on this order.
bool MemoryFileSystem::mayCreate(const std::string& name, FileFailure* failure) const {
  const std::string directory = directoryOf(name);
  if (!directory.empty() && directories.count(directory) == 0)
    return done(failure, FileFailure::kPathNotFound);
  // The working directory needs no entry in directories, but it can refuse files if the empty
  // string is in refusingDirectories.
  if (refusingDirectories.count(directory) != 0) return done(failure, FileFailure::kAccessError);
  if (files.count(name) != 0 || notFiles.count(name) != 0)
    return done(failure, FileFailure::kExists);
  return done(failure, FileFailure::kNone);
}

bool MemoryFileSystem::write(const std::string& name, std::string_view bytes,
                             FileFailure* failure) {
  // Writing nothing succeeds even in a full directory, so an empty file can still be created
  // there. A refused write leaves contents and time unchanged.
  if (!bytes.empty() && fullDirectories.count(directoryOf(name)) != 0)
    return done(failure, FileFailure::kDiskFull);
  files[name] += bytes;
  touch(name);
  return done(failure, FileFailure::kNone);
}

// Time is a counter, one above the highest recorded so far, so two writes in quick succession
// still get different times. With times 3 and 7 recorded, the next write gets 8.
void MemoryFileSystem::touch(const std::string& name) {
  std::int64_t latest = 0;
  for (const auto& [path, time] : writeTimes) latest = std::max(latest, time);
  writeTimes[name] = latest + 1;
}

std::optional<std::int64_t> MemoryFileSystem::lastWriteTime(const std::string& name) {
  if (files.count(name) == 0 || notFiles.count(name) != 0) return std::nullopt;
  const auto found = writeTimes.find(name);
  // A file that a test put straight into the map has no recorded time and reads as 0, earlier than
  // a first touch, which gives 1.
  return found == writeTimes.end() ? 0 : found->second;
}

bool MemoryFileSystem::createNewFile(const std::string& name, std::string_view text,
                                     FileFailure* failure) {
  if (!mayCreate(name, failure)) return false;
  files[name];
  if (write(name, text, failure)) return true;
  // Takes back the empty entry made above, so a failed creation leaves no file behind.
  files.erase(name);
  return false;
}

bool MemoryFileSystem::readFile(const std::string& name, std::size_t maxBytes, std::string* text,
                                FileFailure* failure) {
  if (notFiles.count(name) != 0) return done(failure, FileFailure::kNotAFile);
  const auto found = files.find(name);
  if (found == files.end()) return done(failure, FileFailure::kPathNotFound);
  // A file of exactly maxBytes is still read. On a failure text keeps what it held.
  if (found->second.size() > maxBytes) return done(failure, FileFailure::kTooLarge);
  *text = found->second;
  return done(failure, FileFailure::kNone);
}

bool MemoryFileSystem::readFileFrom(const std::string& name, std::uint64_t offset,
                                    std::size_t maxBytes, std::string* text,
                                    FileFailure* failure) {
  if (notFiles.count(name) != 0) return done(failure, FileFailure::kNotAFile);
  const auto found = files.find(name);
  if (found == files.end()) return done(failure, FileFailure::kPathNotFound);
  const std::string& whole = found->second;
  // An offset at or past the end yields an empty part and success, not an error. The limit applies
  // to this part: with 100 bytes, offset 90 and a limit of 20, the last 10 are read.
  const std::string part = offset < whole.size() ? whole.substr(offset) : std::string();
  if (part.size() > maxBytes) return done(failure, FileFailure::kTooLarge);
  *text = part;
  return done(failure, FileFailure::kNone);
}

bool MemoryFileSystem::readStart(const std::string& name, std::size_t maxBytes,
                                 std::string* text) {
  // A longer file is cut to maxBytes instead of being refused, and a missing one is told by false
  // alone.
  const auto found = files.find(name);
  if (found == files.end()) return false;
  *text = found->second.substr(0, maxBytes);
  return true;
}

bool MemoryFileSystem::replaceWhole(const std::string& name, std::string_view text,
                                    FileFailure* failure) {
  // Text sent to such a name is accepted and dropped, and no entry appears in files.
  if (notFiles.count(name) != 0) return done(failure, FileFailure::kNone);  // a device
  FileFailure creatable = FileFailure::kNone;
  // An existing file is what a replacement expects, so kExists is let through while directory
  // failures are returned.
  if (!mayCreate(name, &creatable) && creatable != FileFailure::kExists)
    return done(failure, creatable);
  // Checked before the assignment, so the old contents survive a full disk.
  if (!text.empty() && fullDirectories.count(directoryOf(name)) != 0)
    return done(failure, FileFailure::kDiskFull);
  files[name] = std::string(text);
  touch(name);
  return done(failure, FileFailure::kNone);
}

std::unique_ptr<AppendFile> MemoryFileSystem::createAppendFile(const std::string& name,
                                                               FileFailure* failure) {
  if (!mayCreate(name, failure)) return nullptr;
  files[name];
  // An empty new file gets a write time as well, since no write has happened yet.
  touch(name);
  return std::make_unique<File>(*this, name);
}

std::unique_ptr<AppendFile> MemoryFileSystem::openAppendFile(const std::string& name,
                                                             FileFailure* failure) {
  if (notFiles.count(name) != 0) {
    *failure = FileFailure::kNotAFile;
    return nullptr;
  }
  if (files.count(name) == 0) {
    *failure = FileFailure::kPathNotFound;
    return nullptr;
  }
  // A handle still open in the same program blocks a second one, just as a name in lockedByOthers
  // does. The lock is tested before read-only, so a file that is both reports kLocked.
  if (lockedByOthers.count(name) != 0 || held_.count(name) != 0) {
    *failure = FileFailure::kLocked;
    return nullptr;
  }
  if (readOnlyFiles.count(name) != 0) {
    *failure = FileFailure::kPermissionDenied;
    return nullptr;
  }
  *failure = FileFailure::kNone;
  return std::make_unique<File>(*this, name);
}

std::unique_ptr<AppendFile> MemoryFileSystem::lockAppendFile(const std::string& name,
                                                             FileFailure* failure) {
  // Either way the returned handle holds the name; an existing file keeps its contents and is
  // appended to.
  if (files.count(name) == 0) return createAppendFile(name, failure);
  return openAppendFile(name, failure);
}

bool MemoryFileSystem::removeFile(const std::string& name, FileFailure* failure) {
  // The write time stays recorded, so a file made again under this name gets a later one.
  return done(failure, files.erase(name) != 0 ? FileFailure::kNone : FileFailure::kPathNotFound);
}

bool MemoryFileSystem::makeDirectories(const std::string& directory, FileFailure* failure) {
  // Works from the top down: "a/b/c" is taken as "a", "a/b" and "a/b/c". The search starts at 1 so
  // that a leading slash doesn't yield an empty first part.
  for (std::size_t at = directory.find('/', 1);; at = directory.find('/', at + 1)) {
    const std::string part = directory.substr(0, at);
    // A refusing parent matters only for a directory that doesn't exist yet. Levels made before
    // the refusal remain.
    if (refusingDirectories.count(directoryOf(part)) != 0 && directories.count(part) == 0)
      return done(failure, FileFailure::kAccessError);
    // madeDirectories records just the new ones, so a test can tell them from those already
    // present.
    if (directories.insert(part).second) madeDirectories.push_back(part);
    if (at == std::string::npos) break;
  }
  return done(failure, FileFailure::kNone);
}

bool MemoryFileSystem::listDirectory(const std::string& directory, std::vector<std::string>* names,
                                     FileFailure* failure) {
  names->clear();
  if (!directory.empty() && directories.count(directory) == 0)
    return done(failure, FileFailure::kPathNotFound);
  // The set sorts the names and merges one found in both files and notFiles.
  std::set<std::string> all;
  for (const auto& [path, text] : files) {
    // Direct entries only: for "day", "day/a" is listed as "a", while "day/x/b" belongs to
    // "day/x". Subdirectories themselves aren't listed.
    if (directoryOf(path) == directory) all.insert(path.substr(directory.empty() ? 0 : directory.size() + 1));
  }
  for (const std::string& path : notFiles) {
    if (directoryOf(path) == directory) all.insert(path.substr(directory.empty() ? 0 : directory.size() + 1));
  }
  names->assign(all.begin(), all.end());
  return done(failure, FileFailure::kNone);
}

}  // namespace korvelin::system
