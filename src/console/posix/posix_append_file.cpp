// The POSIX side of the file declarations that the run journal needs: files that only grow,
// written with one write(2) per append and made durable with fdatasync.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/files.hpp"

namespace korvelin::console {
namespace {

// Owns the descriptor passed in and closes it on destruction. Copying is deleted because two
// objects holding one descriptor would close it twice.
class PosixAppendFile final : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { ::close(fd_); }
  PosixAppendFile(const PosixAppendFile&) = delete;
  PosixAppendFile& operator=(const PosixAppendFile&) = delete;

  // Loops until the kernel has taken every byte, since write may accept fewer than asked: if 60 of
  // 100 bytes go out, the next pass starts at offset 60 with 40 left. Empty input makes no system
  // call and reports success. After a failure part way, the bytes already written stay in the
  // file.
  FileFailure append(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        // A signal that arrives before anything was written is no failure; done is unchanged, so
        // the same range is tried again.
        if (errno == EINTR) continue;
        return fileFailureFromCode(errno);
      }
      done += static_cast<std::size_t>(n);
    }
    return FileFailure::kNone;
  }

  FileFailure sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return fileFailureFromCode(errno);
    }
    return FileFailure::kNone;
  }

 private:
  int fd_;
};

// Cuts the name at its last slash: "runs/a.log" gives "runs", a bare "a.log" gives ".", and
// "/a.log" gives "/" because cutting at position 0 would leave an empty path.
std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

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
    case FileFailure::kDeviceIoError:
      return "Device I/O error";
  }
  // Reached when the value matches no enumerator, which a cast integer could cause.
  return "Device I/O error";
}

FileFailure fileFailureFromCode(int code) {
  switch (code) {
    case 0:
      return FileFailure::kNone;
    case ENAMETOOLONG:
    case EILSEQ:
      return FileFailure::kBadFileName;
    case ENOENT:
    case ENOTDIR:
      return FileFailure::kPathNotFound;
    case EACCES:
    case EROFS:
    case EISDIR:
    case EPERM:
      return FileFailure::kAccessError;
    // Kept apart from kAccessError although both share one message, so a caller can tell that the
    // name is already taken.
    case EEXIST:
      return FileFailure::kExists;
    case ETXTBSY:
    case EAGAIN:
      return FileFailure::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileFailure::kDiskFull;
    case EMFILE:
    case ENFILE:
      return FileFailure::kTooManyFiles;
    case ENXIO:
    case ENODEV:
      return FileFailure::kDeviceUnavailable;
    case ENOMEM:
      return FileFailure::kOutOfMemory;
    default:
      return FileFailure::kDeviceIoError;
  }
}

std::unique_ptr<AppendFile> createAppendFile(const std::string& name, FileFailure& failure) {
  // O_EXCL makes an existing name fail with EEXIST, so a journal already there is not reused.
  // O_APPEND places every write at the current end of the file.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = fileFailureFromCode(errno);
    return nullptr;
  }
  // The new name itself must survive a power cut, not only the lines written under it.
  const int directory = ::open(directoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  failure = FileFailure::kNone;
  return std::make_unique<PosixAppendFile>(fd);
}

// Without O_CREAT a missing file is an error: ENOENT comes back as kPathNotFound with a null
// pointer. Existing content stays, as nothing truncates it.
std::unique_ptr<AppendFile> openAppendFile(const std::string& name, FileFailure& failure) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    failure = fileFailureFromCode(errno);
    return nullptr;
  }
  failure = FileFailure::kNone;
  return std::make_unique<PosixAppendFile>(fd);
}

}  // namespace korvelin::console
