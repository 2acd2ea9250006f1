// The program's way to the disk: the report, the rescue report and the run journal reach the
// file system only through these declarations. Each platform implements them in its own folder
// (POSIX calls on Unix, the Win32 file API on Windows); names are UTF-8 on every platform.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvelin::console {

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
};

/// The message the operator sees for a failure ("Disk full", "Path not found" ...); empty for
/// kNone.
std::string_view fileFailureMessage(FileFailure failure);

/// The failure for one of this platform's error codes (errno on Unix, a Win32 error code on
/// Windows); a code the table does not know is a device I/O error.
FileFailure fileFailureFromCode(int code);

/// Writes text as the whole content of the file of that name. A regular file, or a name that
/// does not exist yet, is replaced only once the new text is complete on disk: on any failure
/// the file that was there stays exactly as it was. A name that is a symbolic link replaces
/// the file the link points to, which keeps its permission bits. A device, FIFO or terminal
/// is written directly.
FileFailure replaceFile(const std::string& name, std::string_view text);

/// Creates a new file of that name (kExists when the name is taken; nothing is ever replaced),
/// writes text, and makes the file and its directory entry durable. A failure part-way
/// removes the file again.
FileFailure createNewFile(const std::string& name, std::string_view text);

/// A file that only grows, written without a buffer in the program: what append returns from
/// has reached the operating system, and what sync returns from has reached the disk.
class AppendFile {
 public:
  virtual ~AppendFile() = default;

  /// Appends bytes with one write to the operating system.
  virtual FileFailure append(std::string_view bytes) = 0;

  /// Makes everything appended so far durable.
  virtual FileFailure sync() = 0;
};

/// Creates a new file for appending (kExists when the name is taken) and makes its directory
/// entry durable; null with failure set when it cannot.
std::unique_ptr<AppendFile> createAppendFile(const std::string& name, FileFailure& failure);

/// Opens an existing file for appending at its end; null with failure set when it cannot.
std::unique_ptr<AppendFile> openAppendFile(const std::string& name, FileFailure& failure);

/// The folder for the program's own files when the working directory takes none (the journal,
/// the rescue report): $XDG_STATE_HOME/korvelin or ~/.local/state/korvelin on Unix,
/// %LOCALAPPDATA%\korvelin on Windows; empty when the system names no such place.
std::string stateDirectory();

}  // namespace korvelin::console
