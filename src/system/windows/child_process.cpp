// Child processes on Windows: CreateProcessW with the output on an anonymous pipe, no window
// of its own, and in a job that ends it when the timer's last handle to the job closes,
// however the timer ends.
#include "system/child_process.hpp"

#include <windows.h>

namespace korvelin::system {
namespace {

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// One argument quoted as the C runtime reads it back.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : argument) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += ch;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

class WindowsChild final : public ChildProcess {
 public:
  WindowsChild(HANDLE process, HANDLE output, HANDLE job)
      : process_(process), output_(output), job_(job) {}

  ~WindowsChild() override {
    if (running()) {
      TerminateProcess(process_, 0);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(output_);
    CloseHandle(process_);
    if (job_ != nullptr) CloseHandle(job_);
  }

  std::string takeOutput() override {
    std::string text;
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
      char buffer[1024];
      DWORD count = 0;
      if (!ReadFile(output_, buffer, available < sizeof buffer ? available : sizeof buffer, &count,
                    nullptr) ||
          count == 0) {
        break;
      }
      text.append(buffer, count);
    }
    return text;
  }

  bool running() override { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

 private:
  HANDLE process_;
  HANDLE output_;
  HANDLE job_;
};

}  // namespace

std::unique_ptr<ChildProcess> startChildProcess(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                std::string* error) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    *error = "no pipe: error " + std::to_string(GetLastError());
    return nullptr;
  }
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  std::wstring commandLine = quoted(wide(program));
  for (const std::string& argument : arguments) commandLine += L" " + quoted(wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info{};
  const std::wstring path = wide(program);
  const BOOL created =
      CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr,
                     nullptr, &startup, &info);
  const DWORD failure = GetLastError();
  CloseHandle(write);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!created) {
    CloseHandle(read);
    *error = "cannot start " + program + ": error " + std::to_string(failure);
    return nullptr;
  }
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job, info.hProcess);
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  return std::make_unique<WindowsChild>(info.hProcess, read, job);
}

std::string programBeside(const std::string& name) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  std::wstring self(path, length);
  const std::size_t slash = self.find_last_of(L"\\/");
  self = self.substr(0, slash + 1);
  const int size = WideCharToMultiByte(CP_UTF8, 0, self.data(), static_cast<int>(self.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string folder(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, self.data(), static_cast<int>(self.size()), folder.data(), size,
                      nullptr, nullptr);
  return folder + name + ".exe";
}

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace korvelin::system
