// The process on Windows: the parent watched through its process handle, which is signalled
// when the process ends.
#include <windows.h>

#include <boost/asio/windows/object_handle.hpp>

#include "live/process.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

// Destroying the watch closes the handle and cancels a wait still pending; its handler then gets
// an error, so the test of error comes before ended_ is used.
class ProcessHandleWatch final : public ParentWatch {
 public:
  ProcessHandleWatch(asio::io_context& io, HANDLE process, std::function<void()> ended)
      : handle_(io, process), ended_(std::move(ended)) {
    handle_.async_wait([this](const boost::system::error_code& error) {
      if (!error) ended_();
    });
  }

 private:
  asio::windows::object_handle handle_;
  std::function<void()> ended_;
};

}  // namespace

void prepareProcess() {}

std::unique_ptr<ParentWatch> watchParent(asio::io_context& io, long pid,
                                         std::function<void()> ended, std::string* error) {
  // SYNCHRONIZE is the one right that waiting on a process handle needs. The open handle stays
  // bound to this process even if its id is reused after it ends.
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) {
    *error = "cannot watch process " + std::to_string(pid) + ": error " +
             std::to_string(::GetLastError());
    return nullptr;
  }
  // The handle passes to the watch's object_handle, which closes it.
  return std::make_unique<ProcessHandleWatch>(io, process, std::move(ended));
}

}  // namespace korvelin::live
