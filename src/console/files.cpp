/*
 * Maps each failure to fixed operator text through one switch; the returned views refer to string
 * literals, so they stay valid for the whole run.
 */
#include "console/files.hpp"

namespace korvelin::console {

std::string_view fileFailureMessage(FileFailure failure) {
  // No default label, so a compiler that checks enum switches can flag an enumerator added without
  // a message.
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
    case FileFailure::kDeviceIoError:
      // Leaves the switch for the final return, which a value outside the enumeration also
      // reaches.
      break;
  }
  return "Device I/O error";
}

}  // namespace korvelin::console
