#include "report/report_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace korvelin::report {
namespace {

struct ErrorMessage {
  int error;
  std::string_view message;
};

// The one table from the operating system's error codes to the messages the operator sees.
constexpr ErrorMessage kErrorMessages[] = {
    {ENAMETOOLONG, "Bad file name"},
    {EINVAL, "Bad file name"},
    {EILSEQ, "Bad file name"},
    {ENOENT, "Path not found"},
    {ENOTDIR, "Path not found"},
    {ELOOP, "Path not found"},
    {EISDIR, "Path/File access error"},
    {EACCES, "Path/File access error"},
    {EROFS, "Path/File access error"},
    {EEXIST, "Path/File access error"},
    {EOPNOTSUPP, "Path/File access error"},
    {EPERM, "Permission denied"},
    {ETXTBSY, "Permission denied"},
    {EAGAIN, "Permission denied"},
    {ENOSPC, "Disk full"},
    {EDQUOT, "Disk full"},
    {EFBIG, "Disk full"},
    {EMFILE, "Too many files"},
    {ENFILE, "Too many files"},
    {ENXIO, "Device unavailable"},
    {ENODEV, "Device unavailable"},
    {EBUSY, "Device unavailable"},
    {ENOMEDIUM, "Disk not ready"},
    {ETIMEDOUT, "Device timeout"},
    {ENOMEM, "Out of memory"},
    {EIO, "Device I/O error"},
    {EPIPE, "Device I/O error"},
};
constexpr std::string_view kOtherFailure = "Device I/O error";

// A write to a pipe without a reader raises SIGPIPE and one past the file size limit SIGXFSZ;
// either would end the program and lose every lap. While a guard lives both are blocked, so
// the write fails with its error code instead, and any that came are taken away unhandled.
class FileSignalGuard {
 public:
  FileSignalGuard() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGPIPE);
    sigaddset(&signals_, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &signals_, &previous_);
  }
  ~FileSignalGuard() {
    const timespec noWait{0, 0};
    while (sigtimedwait(&signals_, nullptr, &noWait) > 0) {
    }
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  FileSignalGuard(const FileSignalGuard&) = delete;
  FileSignalGuard& operator=(const FileSignalGuard&) = delete;

 private:
  sigset_t signals_;
  sigset_t previous_;
};

int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::string_view fileErrorMessage(int error) {
  for (const ErrorMessage& entry : kErrorMessages) {
    if (entry.error == error) return entry.message;
  }
  return kOtherFailure;
}

int writeFile(const std::string& name, std::string_view text, bool replace) {
  if (name.find('\0') != std::string::npos) return EINVAL;
  FileSignalGuard guard;

  // O_NONBLOCK only for the open: a pipe without a reader or a serial printer without carrier
  // would otherwise keep the program waiting there for good.
  const int mode = replace ? O_TRUNC : O_EXCL;
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;

  int error = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) error = errno;
  if (error == 0) error = writeAll(fd, text);
  if (error == 0) {
    // A regular file is flushed to the disk, so that a failure the file system only finds
    // when it stores the data (a full network share, a failing stick) is seen here. Devices
    // and pipes have nothing to flush.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd) < 0 && errno != EINVAL &&
        errno != EROFS) {
      error = errno;
    }
  }
  // Linux releases the descriptor even when close is interrupted, and the data were flushed
  // above, so only other close errors count.
  if (::close(fd) < 0 && errno != EINTR && error == 0) error = errno;
  return error;
}

std::string saveFile(const std::string& name, std::string_view text) {
  const int error = writeFile(name, text, true);
  if (error != 0) return std::string(fileErrorMessage(error));
  return {};
}

}  // namespace korvelin::report
