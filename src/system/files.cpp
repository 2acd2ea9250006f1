/*
 * Words each failure for the operator and guards whole-file replacement: replaceFile puts the
 * existing file's start to the test that keepFiles stored, and only a file that is not kept
 * reaches the platform's replaceWhole.
 */
#include "system/files.hpp"

namespace korvelin::system {

std::string_view fileFailureMessage(FileFailure failure) {
  switch (failure) {
    case FileFailure::kNone:
      return "";
    case FileFailure::kBadFileName:
      return "Bad file name";
    case FileFailure::kPathNotFound:
      return "Path not found";
    case FileFailure::kAccessError:
    case FileFailure::kExists:
      return "Path/File access error";
    case FileFailure::kPermissionDenied:
      return "Permission denied";
    case FileFailure::kDiskFull:
      return "Disk full";
    case FileFailure::kTooManyFiles:
      return "Too many files";
    case FileFailure::kDeviceUnavailable:
      return "Device unavailable";
    case FileFailure::kDiskNotReady:
      return "Disk not ready";
    case FileFailure::kDeviceTimeout:
      return "Device timeout";
    case FileFailure::kOutOfMemory:
      return "Out of memory";
    case FileFailure::kLocked:
      return "File in use by another program";
    case FileFailure::kNotAFile:
      return "Not a regular file";
    case FileFailure::kTooLarge:
      return "File too large";
    case FileFailure::kKeptFile:
      return "A run journal is never replaced";
    case FileFailure::kDeviceIoError:
      break;
  }
  // Reached by kDeviceIoError and by a value outside the enumeration; with no default label, a
  // compiler can warn when a new enumerator has no case.
  return "Device I/O error";
}

bool FileSystem::replaceFile(const std::string& name, std::string_view text,
                             FileFailure* failure) {
  // Without a stored test nothing is read. A start that cannot be read counts as not kept, so a
  // name that does not exist yet passes on to replaceWhole.
  if (isKept_) {
    std::string start;
    if (readStart(name, keptReadBytes_, &start) && isKept_(start)) {
      *failure = FileFailure::kKeptFile;
      return false;
    }
  }
  return replaceWhole(name, text, failure);
}

}  // namespace korvelin::system
