#include "journal/background_sync.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace korvelin::journal {
namespace {

// An append file whose sync holds until the test lets it go, as a slow disk's does.
class HeldSync final : public system::AppendFile {
 public:
  bool append(std::string_view, system::FileFailure* failure) override {
    *failure = system::FileFailure::kNone;
    return true;
  }
  bool sync(system::FileFailure* failure) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++begun_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_ >= begun_; });
    *failure = failNext_ ? system::FileFailure::kDeviceIoError : system::FileFailure::kNone;
    failNext_ = false;
    return *failure == system::FileFailure::kNone;
  }
  void waitUntilBegun(int syncs) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return begun_ >= syncs; });
  }
  void release(bool fail = false) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++released_;
    failNext_ = fail;
    changed_.notify_all();
  }
  int begun() {
    std::lock_guard<std::mutex> lock(mutex_);
    return begun_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int begun_ = 0;
  int released_ = 0;
  bool failNext_ = false;
};

// Asking returns while the disk is still busy; what is asked for meanwhile is one more sync,
// started as soon as the one under way ends; a failure is told once.
TEST(BackgroundSync, AsksWithoutWaitingAndMakesTheRequestsMeanwhileOneSync) {
  HeldSync file;
  BackgroundSync syncer;
  syncer.request(file);
  file.waitUntilBegun(1);
  syncer.request(file);  // returns with the first sync still held
  syncer.request(file);
  syncer.request(file);
  EXPECT_EQ(file.begun(), 1);
  file.release(true);
  file.waitUntilBegun(2);
  file.release();
  syncer.finish();
  EXPECT_EQ(file.begun(), 2);
  EXPECT_EQ(syncer.takeFailure(), system::FileFailure::kDeviceIoError);
  EXPECT_EQ(syncer.takeFailure(), system::FileFailure::kNone);
}

// The end waits for the sync asked for: a clean end leaves the file durable.
TEST(BackgroundSync, TheEndDoesTheSyncAskedFor) {
  HeldSync file;
  {
    BackgroundSync syncer;
    syncer.request(file);
    file.release();
  }
  EXPECT_EQ(file.begun(), 1);
}

}  // namespace
}  // namespace korvelin::journal
