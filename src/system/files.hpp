// The program's way to the disk. Every file the program reads or writes (the report, the
// rescue report, the CSV, the run journal, the journals --resume looks through) goes through
// one FileSystem: the machine's own (POSIX calls on Unix, the Win32 wide-character file API
// on Windows, each in its platform's folder) or a test's files in memory. Names are UTF-8
// everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::system {

/// What went wrong with a file, in the operator's terms. Each platform maps its own error
/// codes (errno, GetLastError) onto these, so every platform shows the same messages.
enum class FileFailure {
  kNone,
  kBadFileName,
  kPathNotFound,
  kAccessError,
  kPermissionDenied,
  kExists,  ///< The name is taken and was not to be replaced; shown as an access error.
  kDiskFull,
  kTooManyFiles,
  kDeviceUnavailable,
  kDiskNotReady,
  kDeviceTimeout,
  kOutOfMemory,
  kDeviceIoError,
  kLocked,        ///< Another program holds the file open for appending.
  kNotAFile,      ///< A folder, a pipe or a device where a file was to be read.
  kTooLarge,      ///< Longer than the reader takes.
  kKeptFile,      ///< A file the program never replaces (a run journal).
};

/// The message the operator sees for a failure ("Disk full", "Path not found" ...); empty for
/// kNone.
std::string_view fileFailureMessage(FileFailure failure);

/// The failure for one of this platform's error codes (errno on Unix, a Win32 error code on
/// Windows); a code the table does not know is a device I/O error.
FileFailure fileFailureFromCode(int code);

/// A file that only grows, written without a buffer in the program and locked against every
/// other program that would append to it: what append returns from has reached the operating
/// system, and what sync returns from has reached the disk.
class AppendFile {
 public:
  virtual ~AppendFile() = default;

  /// Appends bytes with one write to the operating system; false with failure set when the
  /// bytes did not all go.
  virtual bool append(std::string_view bytes, FileFailure* failure) = 0;

  /// Makes everything appended so far durable; false with failure set when it could not.
  virtual bool sync(FileFailure* failure) = 0;
};

/// The file operations of the program. Every operation that can fail returns false and sets
/// failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Whether a file's text, or as much of its start as was read, is one never to replace.
  using KeptFileTest = std::function<bool(std::string_view text)>;

  /// From now on replaceFile refuses (kKeptFile) a file whose first maxBytes (all of it when
  /// shorter) pass isKept; a name that links to such a file is refused too.
  void keepFiles(KeptFileTest isKept, std::size_t maxBytes) {
    isKept_ = std::move(isKept);
    keptReadBytes_ = maxBytes;
  }

  /// Writes text as the whole content of the file of that name. A regular file, or a name
  /// that does not exist yet, is replaced only once the new text is complete on disk: on any
  /// failure the file that was there stays exactly as it was. A name that is a symbolic link
  /// replaces the file the link points to, which keeps its permission bits. A device, FIFO or
  /// terminal is written directly. A kept file (see keepFiles) stays untouched.
  bool replaceFile(const std::string& name, std::string_view text, FileFailure* failure);

  /// Creates a new file of that name (kExists when the name is taken, a link to nothing
  /// included; nothing is ever replaced), writes text, and makes the file and its directory
  /// entry durable. A failure part-way removes the file again.
  virtual bool createNewFile(const std::string& name, std::string_view text,
                             FileFailure* failure) = 0;

  /// Reads the whole of the regular file of that name (links followed) into text. A folder,
  /// pipe or device is refused at once (kNotAFile) without waiting for it, and a file longer
  /// than maxBytes is refused (kTooLarge) without reading more than that.
  virtual bool readFile(const std::string& name, std::size_t maxBytes, std::string* text,
                        FileFailure* failure) = 0;

  /// Reads the regular file of that name from byte offset to its end into text, at most
  /// maxBytes of it (more is kTooLarge); empty when the file is no longer than offset. What
  /// a follower of a growing file reads each time it grows.
  virtual bool readFileFrom(const std::string& name, std::uint64_t offset, std::size_t maxBytes,
                            std::string* text, FileFailure* failure) = 0;

  /// Creates a new file for appending (kExists when the name is taken), locks it and makes
  /// its directory entry durable; null with failure set when it cannot.
  virtual std::unique_ptr<AppendFile> createAppendFile(const std::string& name,
                                                       FileFailure* failure) = 0;

  /// Opens an existing regular file for appending at its end and locks it; kLocked when
  /// another program holds it so. Null with failure set when it cannot.
  virtual std::unique_ptr<AppendFile> openAppendFile(const std::string& name,
                                                     FileFailure* failure) = 0;

  /// Opens the regular file of that name for appending at its end, creating it (its directory
  /// entry made durable) when it is missing, and waits until no other program holds its lock:
  /// a file that short-lived programs append to one after the other, each holding the lock
  /// only while it reads the file and appends to it. Null with failure set when it cannot.
  virtual std::unique_ptr<AppendFile> lockAppendFile(const std::string& name,
                                                     FileFailure* failure) = 0;

  /// Removes the file of that name.
  virtual bool removeFile(const std::string& name, FileFailure* failure) = 0;

  /// Makes a directory and the parents it lacks, each new one durable in its parent; true
  /// when the directory is there.
  virtual bool makeDirectories(const std::string& directory, FileFailure* failure) = 0;

  /// The names in a directory ("" is the working directory), without "." and "..".
  virtual bool listDirectory(const std::string& directory, std::vector<std::string>* names,
                             FileFailure* failure) = 0;

  /// When the regular file of that name (links followed) was last written, in nanoseconds of
  /// the system's calendar clock; none when there is no such file or it cannot be told.
  virtual std::optional<std::int64_t> lastWriteTime(const std::string& name) = 0;

  /// The folder for the program's own files when the working directory takes none (the
  /// journal, the rescue report): $XDG_STATE_HOME/korvelin or ~/.local/state/korvelin on
  /// Unix, %LOCALAPPDATA%\korvelin on Windows; empty when the system names no such place.
  virtual std::string stateDirectory() const = 0;

  /// The path of name in directory ("" is the working directory).
  virtual std::string pathIn(const std::string& directory, const std::string& name) const = 0;

 protected:
  /// Reads at most maxBytes from the start of the regular file of that name (links
  /// followed), never waiting; false when there is no such file or it cannot be read.
  virtual bool readStart(const std::string& name, std::size_t maxBytes, std::string* text) = 0;

  /// replaceFile without the check for a kept file.
  virtual bool replaceWhole(const std::string& name, std::string_view text,
                            FileFailure* failure) = 0;

 private:
  KeptFileTest isKept_;
  std::size_t keptReadBytes_ = 0;
};

/// The machine's own files.
FileSystem& systemFileSystem();

}  // namespace korvelin::system
