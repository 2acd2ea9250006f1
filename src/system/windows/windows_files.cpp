// The program's file access on Windows: names from UTF-8 to UTF-16, every write checked, the
// data flushed with FlushFileBuffers, and a regular file replaced by a move of a complete copy.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/files.hpp"

namespace korvelin::system {
namespace {

// Missing from mingw-w64's headers.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

struct ErrorFailure {
  DWORD error;
  FileFailure failure;
};

// The one table from Win32 error codes to what the operator is told; it follows the errno
// table of the POSIX build, so that both show the same message for the same kind of fault.
constexpr ErrorFailure kErrorFailures[] = {
    {ERROR_INVALID_NAME, FileFailure::kBadFileName},
    {ERROR_FILENAME_EXCED_RANGE, FileFailure::kBadFileName},
    {ERROR_INVALID_PARAMETER, FileFailure::kBadFileName},
    {ERROR_NO_UNICODE_TRANSLATION, FileFailure::kBadFileName},
    {ERROR_DIRECTORY, FileFailure::kBadFileName},
    {ERROR_FILE_NOT_FOUND, FileFailure::kPathNotFound},
    {ERROR_PATH_NOT_FOUND, FileFailure::kPathNotFound},
    {ERROR_BAD_PATHNAME, FileFailure::kPathNotFound},
    {ERROR_BAD_NETPATH, FileFailure::kPathNotFound},
    {ERROR_INVALID_DRIVE, FileFailure::kPathNotFound},
    {ERROR_ACCESS_DENIED, FileFailure::kAccessError},
    {ERROR_WRITE_PROTECT, FileFailure::kAccessError},
    {ERROR_CANNOT_MAKE, FileFailure::kAccessError},
    {ERROR_NOT_SUPPORTED, FileFailure::kAccessError},
    {ERROR_FILE_EXISTS, FileFailure::kExists},
    {ERROR_ALREADY_EXISTS, FileFailure::kExists},
    {ERROR_SHARING_VIOLATION, FileFailure::kPermissionDenied},
    {ERROR_LOCK_VIOLATION, FileFailure::kPermissionDenied},
    {ERROR_DISK_FULL, FileFailure::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, FileFailure::kDiskFull},
    {kErrorDiskQuotaExceeded, FileFailure::kDiskFull},
    {ERROR_FILE_TOO_LARGE, FileFailure::kDiskFull},
    {ERROR_TOO_MANY_OPEN_FILES, FileFailure::kTooManyFiles},
    {ERROR_DEV_NOT_EXIST, FileFailure::kDeviceUnavailable},
    {ERROR_BAD_UNIT, FileFailure::kDeviceUnavailable},
    {ERROR_BAD_NET_NAME, FileFailure::kDeviceUnavailable},
    {ERROR_NETNAME_DELETED, FileFailure::kDeviceUnavailable},
    {ERROR_BUSY, FileFailure::kDeviceUnavailable},
    {ERROR_NOT_READY, FileFailure::kDiskNotReady},
    {ERROR_SEM_TIMEOUT, FileFailure::kDeviceTimeout},
    {ERROR_TIMEOUT, FileFailure::kDeviceTimeout},
    {ERROR_NOT_ENOUGH_MEMORY, FileFailure::kOutOfMemory},
    {ERROR_OUTOFMEMORY, FileFailure::kOutOfMemory},
    {ERROR_WRITE_FAULT, FileFailure::kDeviceIoError},
    {ERROR_GEN_FAILURE, FileFailure::kDeviceIoError},
    {ERROR_CRC, FileFailure::kDeviceIoError},
    {ERROR_BROKEN_PIPE, FileFailure::kDeviceIoError},
    {ERROR_NO_DATA, FileFailure::kDeviceIoError},
};

FileFailure lastFailure() { return fileFailureFromCode(static_cast<int>(GetLastError())); }

// The UTF-16 form of a UTF-8 name; false for bytes that are not UTF-8 or a name with NUL.
bool wideName(const std::string& name, std::wstring& wide) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                       static_cast<int>(name.size()), nullptr, 0);
  if (size <= 0) return false;
  wide.assign(static_cast<std::size_t>(size), L'\0');
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                             static_cast<int>(name.size()), wide.data(), size) == size;
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void swap(Handle& other) { std::swap(handle_, other.handle_); }
  HANDLE get() const { return handle_; }
  /// Closes the handle; false with the error in GetLastError when closing failed.
  bool close() {
    if (!valid()) return true;
    const BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE handle_;
};

FileFailure writeAll(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const DWORD chunk = text.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (!WriteFile(file, text.data(), chunk, &written, nullptr)) return lastFailure();
    if (written == 0) return FileFailure::kDeviceIoError;
    text.remove_prefix(written);
  }
  return FileFailure::kNone;
}

// Writes, flushes and closes a file just made; removes it again on any failure.
FileFailure fillNewFile(Handle& file, const std::wstring& name, std::string_view text) {
  FileFailure failure = writeAll(file.get(), text);
  if (failure == FileFailure::kNone && !FlushFileBuffers(file.get())) failure = lastFailure();
  if (!file.close() && failure == FileFailure::kNone) failure = lastFailure();
  if (failure != FileFailure::kNone) DeleteFileW(name.c_str());
  return failure;
}

// Writes text straight into a device or pipe (PRN, COM1, a named pipe): nothing to replace.
FileFailure writeDevice(const std::wstring& name, std::string_view text) {
  Handle device(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.valid()) return lastFailure();
  FileFailure failure = writeAll(device.get(), text);
  if (!device.close() && failure == FileFailure::kNone) failure = lastFailure();
  return failure;
}

class WindowsAppendFile : public AppendFile {
 public:
  explicit WindowsAppendFile(HANDLE file) : file_(file) {}

  bool append(std::string_view bytes, FileFailure* failure) override {
    *failure = writeAll(file_.get(), bytes);
    return *failure == FileFailure::kNone;
  }

  bool sync(FileFailure* failure) override {
    *failure = FlushFileBuffers(file_.get()) ? FileFailure::kNone : lastFailure();
    return *failure == FileFailure::kNone;
  }

 private:
  Handle file_;
};

// A file appended to under a lock of its own: one byte far past any end the file will have,
// since Windows' byte-range locks are mandatory and a lock over the text would fail the reads
// of the programs that follow the file. It is let go before the handle closes.
constexpr DWORD kLockOffsetHigh = 0x40000000;

class LockedAppendFile final : public AppendFile {
 public:
  explicit LockedAppendFile(HANDLE file) : file_(file) {}
  ~LockedAppendFile() override {
    if (locked_) {
      OVERLAPPED at{};
      at.OffsetHigh = kLockOffsetHigh;
      UnlockFileEx(file_.get(), 0, 1, 0, &at);
    }
  }
  LockedAppendFile(const LockedAppendFile&) = delete;
  LockedAppendFile& operator=(const LockedAppendFile&) = delete;

  // Waits for the lock; false with the failure when it cannot be taken.
  bool lock(FileFailure* failure) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    locked_ = LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
    *failure = locked_ ? FileFailure::kNone : lastFailure();
    return locked_;
  }

  bool append(std::string_view bytes, FileFailure* failure) override {
    *failure = writeAll(file_.get(), bytes);
    return *failure == FileFailure::kNone;
  }

  bool sync(FileFailure* failure) override {
    *failure = FlushFileBuffers(file_.get()) ? FileFailure::kNone : lastFailure();
    return *failure == FileFailure::kNone;
  }

 private:
  Handle file_;
  bool locked_ = false;
};

// The UTF-8 form of a UTF-16 text.
std::string narrowName(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string name(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, name.data(), size, nullptr, nullptr);
  name.resize(static_cast<std::size_t>(size - 1));
  return name;
}

// Opens a regular file for reading beside a program that appends to it; a folder, pipe or
// device is refused (kNotAFile) as soon as it is seen.
FileFailure openRegularForReading(const std::string& name, Handle& file) {
  std::wstring wide;
  if (!wideName(name, wide)) return FileFailure::kBadFileName;
  Handle opened(CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!opened.valid()) return lastFailure();
  if (GetFileType(opened.get()) != FILE_TYPE_DISK) return FileFailure::kNotAFile;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(opened.get(), &info)) return lastFailure();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileFailure::kNotAFile;
  file.swap(opened);
  return FileFailure::kNone;
}

// Reads up to limit bytes, and one more to tell a longer file.
FileFailure readUpTo(HANDLE file, std::size_t limit, std::string& text) {
  text.clear();
  char buffer[65536];
  while (text.size() <= limit) {
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit + 1 - text.size()));
    DWORD got = 0;
    if (!ReadFile(file, buffer, want, &got, nullptr)) return lastFailure();
    if (got == 0) break;
    text.append(buffer, got);
  }
  return FileFailure::kNone;
}

std::unique_ptr<AppendFile> openForAppend(const std::string& name, DWORD disposition,
                                          FileFailure* failure) {
  std::wstring wide;
  if (!wideName(name, wide)) {
    *failure = FileFailure::kBadFileName;
    return nullptr;
  }
  // Shared for reading only: the report and the CSV of the run can be made meanwhile, but a
  // second program that would append to the journal is refused.
  const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *failure = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                   ? FileFailure::kLocked
                   : fileFailureFromCode(static_cast<int>(error));
    return nullptr;
  }
  auto appendFile = std::make_unique<WindowsAppendFile>(file);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    *failure = FileFailure::kNotAFile;
    return nullptr;
  }
  if (disposition == CREATE_NEW && !FlushFileBuffers(file)) {
    *failure = lastFailure();
    appendFile.reset();
    DeleteFileW(wide.c_str());
    return nullptr;
  }
  *failure = FileFailure::kNone;
  return appendFile;
}

FileFailure replaceWholeFile(const std::string& name, std::string_view text) {
  std::wstring wide;
  if (!wideName(name, wide)) return FileFailure::kBadFileName;

  // What the name is now: nothing yet, a regular file, a folder, or a device or pipe. A
  // symbolic link is followed: the file it points to is the one replaced.
  std::wstring target = wide;
  {
    Handle existing(CreateFileW(wide.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.valid()) {
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        existing.close();
        return writeDevice(wide, text);
      }
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(existing.get(), &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileFailure::kAccessError;
      }
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return FileFailure::kAccessError;
      std::wstring final(MAX_PATH, L'\0');
      DWORD length = GetFinalPathNameByHandleW(existing.get(), final.data(),
                                               static_cast<DWORD>(final.size()), 0);
      if (length >= final.size()) {
        final.assign(length + 1, L'\0');
        length = GetFinalPathNameByHandleW(existing.get(), final.data(),
                                           static_cast<DWORD>(final.size()), 0);
      }
      if (length > 0 && length < final.size()) target.assign(final.data(), length);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return lastFailure();
    }
  }

  // The new text goes to a file of its own beside the old one, which the move then replaces in
  // one step; until the move the old file stays exactly as it was.
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target + L".korvelin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(attempt) + L".tmp";
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return lastFailure();
  }
  if (file == INVALID_HANDLE_VALUE) return FileFailure::kAccessError;
  Handle temporaryFile(file);
  const FileFailure failure = fillNewFile(temporaryFile, temporary, text);
  if (failure != FileFailure::kNone) return failure;
  // MoveFileExW rather than ReplaceFileW: a ReplaceFileW that fails may leave a file of its own
  // behind in the folder.
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const FileFailure moveFailure = lastFailure();
    DeleteFileW(temporary.c_str());
    return moveFailure;
  }
  return FileFailure::kNone;
}

bool done(FileFailure* failure, FileFailure result) {
  *failure = result;
  return result == FileFailure::kNone;
}

class WindowsFileSystem final : public FileSystem {
 public:
  bool createNewFile(const std::string& name, std::string_view text,
                     FileFailure* failure) override {
    std::wstring wide;
    if (!wideName(name, wide)) return done(failure, FileFailure::kBadFileName);
    Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return done(failure, lastFailure());
    return done(failure, fillNewFile(file, wide, text));
  }

  bool readFile(const std::string& name, std::size_t maxBytes, std::string* text,
                FileFailure* failure) override {
    return readFileFrom(name, 0, maxBytes, text, failure);
  }

  bool readFileFrom(const std::string& name, std::uint64_t offset, std::size_t maxBytes,
                    std::string* text, FileFailure* failure) override {
    Handle file(INVALID_HANDLE_VALUE);
    if (const FileFailure opened = openRegularForReading(name, file);
        opened != FileFailure::kNone) {
      return done(failure, opened);
    }
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (offset != 0 && !SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) {
      return done(failure, lastFailure());
    }
    if (const FileFailure read = readUpTo(file.get(), maxBytes, *text);
        read != FileFailure::kNone) {
      return done(failure, read);
    }
    return done(failure, text->size() > maxBytes ? FileFailure::kTooLarge : FileFailure::kNone);
  }

  std::unique_ptr<AppendFile> createAppendFile(const std::string& name,
                                               FileFailure* failure) override {
    return openForAppend(name, CREATE_NEW, failure);
  }

  std::unique_ptr<AppendFile> openAppendFile(const std::string& name,
                                             FileFailure* failure) override {
    return openForAppend(name, OPEN_EXISTING, failure);
  }

  std::unique_ptr<AppendFile> lockAppendFile(const std::string& name,
                                             FileFailure* failure) override {
    std::wstring wide;
    if (!wideName(name, wide)) {
      *failure = FileFailure::kBadFileName;
      return nullptr;
    }
    // Shared with the other programs that append to it in turn, each under the lock.
    const HANDLE handle =
        CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      *failure = lastFailure();
      return nullptr;
    }
    auto file = std::make_unique<LockedAppendFile>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      *failure = FileFailure::kNotAFile;
      return nullptr;
    }
    if (!file->lock(failure)) return nullptr;
    return file;
  }

  bool removeFile(const std::string& name, FileFailure* failure) override {
    std::wstring wide;
    if (!wideName(name, wide)) return done(failure, FileFailure::kBadFileName);
    return done(failure, DeleteFileW(wide.c_str()) ? FileFailure::kNone : lastFailure());
  }

  bool makeDirectories(const std::string& directory, FileFailure* failure) override {
    std::wstring wide;
    if (!wideName(directory, wide)) return done(failure, FileFailure::kBadFileName);
    // Each folder in turn from the top; NTFS keeps its own journal of the folders' entries.
    std::size_t at = 0;
    while (at != std::wstring::npos) {
      at = wide.find_first_of(L"\\/", at + 1);
      const std::wstring part = wide.substr(0, at);
      if (part.empty() || part.back() == L'\\' || part.back() == L'/' || part.back() == L':')
        continue;
      if (CreateDirectoryW(part.c_str(), nullptr)) continue;
      if (GetLastError() != ERROR_ALREADY_EXISTS) return done(failure, lastFailure());
      const DWORD attributes = GetFileAttributesW(part.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return done(failure, FileFailure::kPathNotFound);
    }
    return done(failure, FileFailure::kNone);
  }

  std::optional<std::int64_t> lastWriteTime(const std::string& name) override {
    std::wstring wide;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wideName(name, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    // Hundreds of nanoseconds since 1601; only the order of two times matters to the callers.
    const std::int64_t ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                               data.ftLastWriteTime.dwLowDateTime;
    return ticks * 100;
  }

  bool listDirectory(const std::string& directory, std::vector<std::string>* names,
                     FileFailure* failure) override {
    names->clear();
    std::wstring pattern;
    if (!directory.empty() && !wideName(directory, pattern))
      return done(failure, FileFailure::kBadFileName);
    pattern += pattern.empty() || pattern.back() == L'\\' || pattern.back() == L'/' ? L"*" : L"\\*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return GetLastError() == ERROR_FILE_NOT_FOUND ? done(failure, FileFailure::kNone)
                                                    : done(failure, lastFailure());
    }
    do {
      const std::string name = narrowName(found.cFileName);
      if (name != "." && name != ".." && !name.empty()) names->push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return done(failure, FileFailure::kNone);
  }

  std::string stateDirectory() const override {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') return {};
    const std::string folder = narrowName(local);
    return folder.empty() ? std::string() : folder + "\\korvelin";
  }

  std::string pathIn(const std::string& directory, const std::string& name) const override {
    if (directory.empty()) return name;
    const char last = directory.back();
    return last == '\\' || last == '/' ? directory + name : directory + "\\" + name;
  }

 protected:
  bool readStart(const std::string& name, std::size_t maxBytes, std::string* text) override {
    Handle file(INVALID_HANDLE_VALUE);
    return openRegularForReading(name, file) == FileFailure::kNone &&
           readUpTo(file.get(), maxBytes, *text) == FileFailure::kNone;
  }

  bool replaceWhole(const std::string& name, std::string_view text,
                    FileFailure* failure) override {
    return done(failure, replaceWholeFile(name, text));
  }
};

}  // namespace

FileFailure fileFailureFromCode(int code) {
  for (const ErrorFailure& entry : kErrorFailures) {
    if (static_cast<int>(entry.error) == code) return entry.failure;
  }
  return FileFailure::kDeviceIoError;
}

FileSystem& systemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace korvelin::system
