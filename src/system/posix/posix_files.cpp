// The program's file access on POSIX systems. Every write is checked, regular files are
// flushed to the disk before they count as written, and a report that replaces another one
// is written beside it first and renamed over it only when it is complete.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "system/files.hpp"

namespace korvelin::system {
namespace {

struct CodeFailure {
  int code;
  FileFailure failure;
};

// The one table from the operating system's error codes to what the operator is told.
constexpr CodeFailure kCodeFailures[] = {
    {ENAMETOOLONG, FileFailure::kBadFileName}, {EINVAL, FileFailure::kBadFileName},
    {EILSEQ, FileFailure::kBadFileName},       {ENOENT, FileFailure::kPathNotFound},
    {ENOTDIR, FileFailure::kPathNotFound},     {ELOOP, FileFailure::kPathNotFound},
    {EISDIR, FileFailure::kAccessError},       {EACCES, FileFailure::kAccessError},
    {EROFS, FileFailure::kAccessError},        {EEXIST, FileFailure::kExists},
    {EOPNOTSUPP, FileFailure::kAccessError},   {EPERM, FileFailure::kPermissionDenied},
    {ETXTBSY, FileFailure::kPermissionDenied}, {EAGAIN, FileFailure::kPermissionDenied},
    {ENOSPC, FileFailure::kDiskFull},          {EDQUOT, FileFailure::kDiskFull},
    {EFBIG, FileFailure::kDiskFull},           {EMFILE, FileFailure::kTooManyFiles},
    {ENFILE, FileFailure::kTooManyFiles},      {ENXIO, FileFailure::kDeviceUnavailable},
    {ENODEV, FileFailure::kDeviceUnavailable}, {EBUSY, FileFailure::kDeviceUnavailable},
    {ENOMEDIUM, FileFailure::kDiskNotReady},   {ETIMEDOUT, FileFailure::kDeviceTimeout},
    {ENOMEM, FileFailure::kOutOfMemory},       {EIO, FileFailure::kDeviceIoError},
    {EPIPE, FileFailure::kDeviceIoError},
};

// The same limit as the kernel's on the symbolic links of one path.
constexpr int kMaxLinks = 40;
constexpr int kMaxTemporaryNames = 100;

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

// Flushes a file to the disk, so that a failure the file system only finds when it stores the
// data (a full network share, a failing stick) is seen here. A file system that cannot flush
// (EINVAL, EROFS) has nothing more to give.
int flushToDisk(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINVAL || errno == EROFS) return 0;
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Linux releases the descriptor even when close is interrupted, and the data were flushed
// before, so only other close errors count.
int closeChecked(int fd) {
  if (::close(fd) < 0 && errno != EINTR) return errno;
  return 0;
}

// The directory part of a path with its slash ("" for a name in the working directory).
std::string directoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the directory entries of a directory durable: a new or renamed name in it survives a
// power cut. A directory the program may not read cannot be flushed and is left as it is.
int flushDirectory(const std::string& prefix) {
  const std::string directory = prefix.empty() ? "." : prefix;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int error = flushToDisk(fd);
  ::close(fd);
  return error;
}

// The file a name stands for: the name itself, or the end of the chain of symbolic links it
// starts, which need not exist yet (an editor's link to a file still to be written).
int followLinks(const std::string& name, std::string& target) {
  target = name;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    if (links == kMaxLinks) return ELOOP;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
    const std::string link(buffer, static_cast<std::size_t>(length));
    target = link.front() == '/' ? link : directoryPrefix(target) + link;
  }
}

// Creates a new, empty file with a name of its own in the directory of prefix.
int createTemporary(const std::string& prefix, mode_t mode, std::string& path, int& fd) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long seed =
      static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16);
  for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    char suffix[17];
    for (int i = 0; i < 16; ++i) suffix[i] = "0123456789abcdef"[(seed >> (4 * i)) & 15];
    suffix[16] = '\0';
    path = prefix + ".korvelin-" + suffix + ".tmp";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Writes text to a new file beside target and renames it over target once it is complete on
// disk. existing is the file that target is now, or null when there is none.
int replaceRegularFile(const std::string& target, std::string_view text,
                       const struct stat* existing) {
  const std::string prefix = directoryPrefix(target);
  std::string temporary;
  int fd = -1;
  // A new report gets the usual 0666 less the umask; a replaced one its own owner and bits.
  int error = createTemporary(prefix, existing != nullptr ? 0600 : 0666, temporary, fd);
  if (error != 0) return error;
  if (existing != nullptr) {
    // Only root may give a file away; for anyone else the file stays the operator's own.
    // The owner goes first, since a change of owner clears the set-user-ID bits.
    [[maybe_unused]] const int owned = ::fchown(fd, existing->st_uid, existing->st_gid);
    [[maybe_unused]] const int moded = ::fchmod(fd, existing->st_mode & 07777);
  }
  error = writeAll(fd, text);
  if (error == 0) error = flushToDisk(fd);
  const int closeError = closeChecked(fd);
  if (error == 0) error = closeError;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return flushDirectory(prefix);
}

// A device, FIFO or terminal takes the text as it comes: there is nothing to put beside it.
int writeDevice(int fd, std::string_view text) {
  int error = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) error = errno;
  if (error == 0) error = writeAll(fd, text);
  const int closeError = closeChecked(fd);
  return error != 0 ? error : closeError;
}

int replace(const std::string& name, std::string_view text) {
  if (name.find('\0') != std::string::npos) return EINVAL;
  // A name that ends in a slash names a directory, which no text replaces.
  if (!name.empty() && name.back() == '/') return EISDIR;
  std::string target;
  if (const int error = followLinks(name, target); error != 0) return error;

  // Opening for writing first keeps today's answers for a file that may not be written (a
  // read-only file, a program that is running) and tells a device from a regular file.
  // O_NONBLOCK only for the open: a pipe without a reader or a serial printer without carrier
  // would otherwise keep the program waiting there for good.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return errno;
    return replaceRegularFile(target, text, nullptr);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) return writeDevice(fd, text);
  ::close(fd);
  return replaceRegularFile(target, text, &info);
}

int createNew(const std::string& name, std::string_view text) {
  if (name.find('\0') != std::string::npos) return EINVAL;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = writeAll(fd, text);
  if (error == 0) error = flushToDisk(fd);
  const int closeError = closeChecked(fd);
  if (error == 0) error = closeError;
  if (error == 0) error = flushDirectory(directoryPrefix(name));
  // A file cut short is no rescue: it goes, so that a failure never leaves half a report.
  if (error != 0) ::unlink(name.c_str());
  return error;
}

// Opens a regular file for reading without waiting: a FIFO without a writer or a device is
// refused as soon as it is seen (ENODEV stands for "not a regular file" here).
int openRegularForReading(const std::string& name, int& fd) {
  if (name.find('\0') != std::string::npos) return EINVAL;
  fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) error = ENODEV;
  if (error != 0) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

// Reads up to limit bytes, and one more to tell a longer file; a file in /proc says it has no
// length, so the length is what the reads give.
int readUpTo(int fd, std::size_t limit, std::string& text) {
  text.clear();
  char buffer[65536];
  while (text.size() <= limit) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - text.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return 0;
}

// Locks a file for this program's appends; a lock held by another program is EWOULDBLOCK.
int lockForAppending(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

class PosixAppendFile final : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { ::close(fd_); }
  PosixAppendFile(const PosixAppendFile&) = delete;
  PosixAppendFile& operator=(const PosixAppendFile&) = delete;

  bool append(std::string_view bytes, FileFailure* failure) override {
    FileSignalGuard guard;
    // One write, so that what a reader of the file finds ends at a whole append; the file
    // system only writes less when it is out of room, and the rest then gets the error.
    *failure = fileFailureFromCode(writeAll(fd_, bytes));
    return *failure == FileFailure::kNone;
  }

  bool sync(FileFailure* failure) override {
    *failure = FileFailure::kNone;
    while (::fdatasync(fd_) != 0) {
      if (errno == EINVAL || errno == EROFS) break;
      if (errno != EINTR) {
        *failure = fileFailureFromCode(errno);
        return false;
      }
    }
    return true;
  }

 private:
  int fd_;
};

bool failed(FileFailure* failure, int error) {
  *failure = fileFailureFromCode(error);
  return error == 0;
}

FileFailure readingFailure(int error) {
  if (error == ENODEV) return FileFailure::kNotAFile;
  return fileFailureFromCode(error);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool createNewFile(const std::string& name, std::string_view text,
                     FileFailure* failure) override {
    FileSignalGuard guard;
    return failed(failure, createNew(name, text));
  }

  bool readFile(const std::string& name, std::size_t maxBytes, std::string* text,
                FileFailure* failure) override {
    return readFileFrom(name, 0, maxBytes, text, failure);
  }

  bool readFileFrom(const std::string& name, std::uint64_t offset, std::size_t maxBytes,
                    std::string* text, FileFailure* failure) override {
    int fd = -1;
    int error = openRegularForReading(name, fd);
    if (error == 0) {
      if (offset != 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error = errno;
      } else {
        error = readUpTo(fd, maxBytes, *text);
      }
      ::close(fd);
    }
    if (error != 0) {
      *failure = readingFailure(error);
      return false;
    }
    if (text->size() > maxBytes) {
      *failure = FileFailure::kTooLarge;
      return false;
    }
    *failure = FileFailure::kNone;
    return true;
  }

  std::unique_ptr<AppendFile> createAppendFile(const std::string& name,
                                               FileFailure* failure) override {
    return openForAppending(name, O_CREAT | O_EXCL, failure);
  }

  std::unique_ptr<AppendFile> openAppendFile(const std::string& name,
                                             FileFailure* failure) override {
    return openForAppending(name, 0, failure);
  }

  std::unique_ptr<AppendFile> lockAppendFile(const std::string& name,
                                             FileFailure* failure) override {
    if (name.find('\0') != std::string::npos) {
      *failure = FileFailure::kBadFileName;
      return nullptr;
    }
    // Made new, or else opened as it is; without waiting at the open, as for the journal.
    bool created = true;
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC |
                                      O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
      *failure = fileFailureFromCode(errno);
      return nullptr;
    }
    auto file = std::make_unique<PosixAppendFile>(fd);
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(info.st_mode)) error = ENODEV;
    if (error == 0) {
      const int status = ::fcntl(fd, F_GETFL);
      if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) error = errno;
    }
    // The one wait: the other program holds the lock only for its read and its append.
    while (error == 0 && ::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) error = errno;
    }
    if (error == 0 && created) error = flushDirectory(directoryPrefix(name));
    if (error != 0) {
      file.reset();
      *failure = readingFailure(error);
      return nullptr;
    }
    *failure = FileFailure::kNone;
    return file;
  }

  bool removeFile(const std::string& name, FileFailure* failure) override {
    return failed(failure, ::unlink(name.c_str()) == 0 ? 0 : errno);
  }

  bool makeDirectories(const std::string& directory, FileFailure* failure) override {
    if (directory.find('\0') != std::string::npos) return failed(failure, EINVAL);
    // Each folder in turn from the top; each one made is flushed into its parent, so that a
    // power cut cannot take away the folder of a journal that survived it.
    std::size_t at = 0;
    while (at != std::string::npos) {
      at = directory.find('/', at + 1);
      const std::string part = directory.substr(0, at);
      if (part.empty() || part.back() == '/') continue;
      if (::mkdir(part.c_str(), 0700) == 0) {
        if (const int error = flushDirectory(directoryPrefix(part)); error != 0) {
          return failed(failure, error);
        }
        continue;
      }
      if (errno != EEXIST) return failed(failure, errno);
      struct stat info {};
      if (::stat(part.c_str(), &info) != 0) return failed(failure, errno);
      if (!S_ISDIR(info.st_mode)) return failed(failure, ENOTDIR);
    }
    return failed(failure, 0);
  }

  std::optional<std::int64_t> lastWriteTime(const std::string& name) override {
    struct stat info {};
    if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }

  bool listDirectory(const std::string& directory, std::vector<std::string>* names,
                     FileFailure* failure) override {
    names->clear();
    DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) return failed(failure, errno);
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(name);
    }
    const int error = errno;
    ::closedir(folder);
    return failed(failure, error);
  }

  std::string stateDirectory() const override {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/korvelin";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/korvelin";
    return {};
  }

  std::string pathIn(const std::string& directory, const std::string& name) const override {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
  }

 protected:
  bool readStart(const std::string& name, std::size_t maxBytes, std::string* text) override {
    int fd = -1;
    if (openRegularForReading(name, fd) != 0) return false;
    const int error = readUpTo(fd, maxBytes, *text);
    ::close(fd);
    return error == 0;
  }

  bool replaceWhole(const std::string& name, std::string_view text,
                    FileFailure* failure) override {
    FileSignalGuard guard;
    return failed(failure, replace(name, text));
  }

 private:
  static std::unique_ptr<AppendFile> openForAppending(const std::string& name, int flags,
                                                      FileFailure* failure) {
    if (name.find('\0') != std::string::npos) {
      *failure = FileFailure::kBadFileName;
      return nullptr;
    }
    // Without waiting: a FIFO of the journal's name must not keep the program there.
    const int fd = ::open(name.c_str(),
                          O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
    if (fd < 0) {
      *failure = fileFailureFromCode(errno);
      return nullptr;
    }
    auto file = std::make_unique<PosixAppendFile>(fd);
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(info.st_mode)) error = ENODEV;
    if (error == 0) {
      const int status = ::fcntl(fd, F_GETFL);
      if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) error = errno;
    }
    if (error == 0) error = lockForAppending(fd);
    if (error == 0 && (flags & O_CREAT) != 0) error = flushDirectory(directoryPrefix(name));
    if (error != 0) {
      file.reset();
      if ((flags & O_CREAT) != 0) ::unlink(name.c_str());
      *failure = error == EWOULDBLOCK ? FileFailure::kLocked : readingFailure(error);
      return nullptr;
    }
    *failure = FileFailure::kNone;
    return file;
  }
};

}  // namespace

FileFailure fileFailureFromCode(int code) {
  if (code == 0) return FileFailure::kNone;
  for (const CodeFailure& entry : kCodeFailures) {
    if (entry.code == code) return entry.failure;
  }
  return FileFailure::kDeviceIoError;
}

FileSystem& systemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace korvelin::system
