// The program's file access on Windows: names from UTF-8 to UTF-16, every write checked, the
// data flushed with FlushFileBuffers, and a regular file replaced by a move of a complete copy.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "console/files.hpp"

namespace korvelin::console {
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

  FileFailure append(std::string_view bytes) override { return writeAll(file_.get(), bytes); }

  FileFailure sync() override {
    return FlushFileBuffers(file_.get()) ? FileFailure::kNone : lastFailure();
  }

 private:
  Handle file_;
};

std::unique_ptr<AppendFile> openForAppend(const std::string& name, DWORD disposition,
                                          FileFailure& failure) {
  std::wstring wide;
  if (!wideName(name, wide)) {
    failure = FileFailure::kBadFileName;
    return nullptr;
  }
  const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = lastFailure();
    return nullptr;
  }
  if (disposition == CREATE_NEW && !FlushFileBuffers(file)) {
    failure = lastFailure();
    CloseHandle(file);
    DeleteFileW(wide.c_str());
    return nullptr;
  }
  failure = FileFailure::kNone;
  return std::make_unique<WindowsAppendFile>(file);
}

}  // namespace

FileFailure fileFailureFromCode(int code) {
  for (const ErrorFailure& entry : kErrorFailures) {
    if (static_cast<int>(entry.error) == code) return entry.failure;
  }
  return FileFailure::kDeviceIoError;
}

FileFailure replaceFile(const std::string& name, std::string_view text) {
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

FileFailure createNewFile(const std::string& name, std::string_view text) {
  std::wstring wide;
  if (!wideName(name, wide)) return FileFailure::kBadFileName;
  Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return lastFailure();
  return fillNewFile(file, wide, text);
}

std::unique_ptr<AppendFile> createAppendFile(const std::string& name, FileFailure& failure) {
  return openForAppend(name, CREATE_NEW, failure);
}

std::unique_ptr<AppendFile> openAppendFile(const std::string& name, FileFailure& failure) {
  return openForAppend(name, OPEN_EXISTING, failure);
}

std::string stateDirectory() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || local[0] == L'\0') return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, local, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string folder(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, local, -1, folder.data(), size, nullptr, nullptr);
  folder.resize(static_cast<std::size_t>(size - 1));
  return folder + "\\korvelin";
}

}  // namespace korvelin::console
