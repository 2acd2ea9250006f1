// The journal's syncs on a thread of their own, so that a slow disk never holds up the thread
// that reads the keys and the clock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "system/files.hpp"

namespace korvelin::journal {

/// A thread that makes an append file durable when asked: a sync starts as soon as it is asked
/// for, or as soon as the one under way has ended, and the requests made meanwhile are one
/// sync. The thread starts at the first request.
class BackgroundSync {
 public:
  BackgroundSync() = default;
  /// Waits for the sync under way and the one asked for, then ends the thread.
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  /// Asks for everything appended to file so far to be made durable, and returns at once;
  /// file stays open until finish() has returned.
  void request(system::AppendFile& file);

  /// Waits until every sync asked for has ended.
  void finish();

  /// The failure of the first sync that failed since the last call, taken out; kNone when
  /// none failed.
  system::FileFailure takeFailure();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  system::AppendFile* asked_ = nullptr;  // the file of the sync asked for and not begun
  bool syncing_ = false;
  bool ending_ = false;
  system::FileFailure failure_ = system::FileFailure::kNone;
  std::thread thread_;
};

}  // namespace korvelin::journal
