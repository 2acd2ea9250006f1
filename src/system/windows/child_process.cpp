// Child processes on Windows: CreateProcessW with the input and the output on anonymous pipes
// (the input's in the mode that never waits), no window
// of its own, and in a job that ends it when the timer's last handle to the job closes,
// however the timer ends.
#include "system/child_process.hpp"

#include <windows.h>

#include <string>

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
  WindowsChild(HANDLE process, HANDLE input, HANDLE output, HANDLE job)
      : process_(process), input_(input), output_(output), job_(job) {}

  ~WindowsChild() override {
    if (running()) {
      TerminateProcess(process_, 0);
      WaitForSingleObject(process_, 5000);
    }
    if (input_ != nullptr) CloseHandle(input_);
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

  void giveInput(std::string_view text) override {
    if (input_ == nullptr) return;
    unsent_ += text;
    while (!unsent_.empty()) {
      DWORD written = 0;
      if (!WriteFile(input_, unsent_.data(), static_cast<DWORD>(unsent_.size()), &written,
                     nullptr)) {
        // The program stopped reading: nothing will reach it any more.
        CloseHandle(input_);
        input_ = nullptr;
        unsent_.clear();
        return;
      }
      if (written == 0) return;  // the pipe is full: the rest goes at the next call
      unsent_.erase(0, written);
    }
  }

 private:
  HANDLE process_;
  HANDLE input_;
  HANDLE output_;
  std::string unsent_;  // what the input pipe could not take yet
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
  HANDLE input = nullptr;
  HANDLE feed = nullptr;
  if (!CreatePipe(&input, &feed, &inherit, 64 * 1024)) {
    *error = "no pipe: error " + std::to_string(GetLastError());
    CloseHandle(read);
    CloseHandle(write);
    return nullptr;
  }
  SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  // An anonymous pipe is a named pipe underneath: in the mode that never waits, a write
  // takes what fits and returns at once, so a program that stopped reading cannot stall timing.
  DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  SetNamedPipeHandleState(feed, &noWait, nullptr, nullptr);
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
  CloseHandle(input);
  if (!created) {
    CloseHandle(read);
    CloseHandle(feed);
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
  return std::make_unique<WindowsChild>(info.hProcess, feed, read, job);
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
