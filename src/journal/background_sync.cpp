#include "journal/background_sync.hpp"

#include <utility>

namespace korvelin::journal {

BackgroundSync::~BackgroundSync() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundSync::request(system::AppendFile& file) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_ = &file;
    // Started from the program's thread outside its wait, where the terminal's signals are
    // blocked: the new thread inherits that mask, so every signal still goes to the wait.
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  changed_.notify_all();
}

void BackgroundSync::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return asked_ == nullptr && !syncing_; });
}

system::FileFailure BackgroundSync::takeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failure_, system::FileFailure::kNone);
}

void BackgroundSync::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ != nullptr || ending_; });
    // What was asked for before the end is still done: a clean end leaves the file durable.
    if (asked_ == nullptr) return;
    system::AppendFile* file = std::exchange(asked_, nullptr);
    syncing_ = true;
    lock.unlock();
    system::FileFailure failure = system::FileFailure::kNone;
    file->sync(&failure);
    lock.lock();
    syncing_ = false;
    if (failure_ == system::FileFailure::kNone) failure_ = failure;
    changed_.notify_all();
  }
}

}  // namespace korvelin::journal
