// The machine's files for the tests of its two implementations, each operation's failure
// given back as its value, so that a table of cases compares failures directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "system/files.hpp"

namespace korvelin::system {

// The failure starts as kDeviceIoError, so an implementation that returns true without setting it
// trips the EXPECT instead of passing as kNone. A wrong pairing is reported but doesn't stop the
// test, and the failure is still returned for the table of cases.
inline FileFailure replaceFile(const std::string& name, std::string_view text) {
  FileFailure failure = FileFailure::kDeviceIoError;
  const bool done = systemFileSystem().replaceFile(name, text, &failure);
  EXPECT_EQ(done, failure == FileFailure::kNone);
  return failure;
}

// The EXPECT ties the two results together: true must come with kNone, false with some other
// value.
inline FileFailure createNewFile(const std::string& name, std::string_view text) {
  FileFailure failure = FileFailure::kDeviceIoError;
  const bool done = systemFileSystem().createNewFile(name, text, &failure);
  EXPECT_EQ(done, failure == FileFailure::kNone);
  return failure;
}

// Returns the open file itself, so the failure goes out through the reference. The caller keeps
// the pointer for as long as it wants the file open.
inline std::unique_ptr<AppendFile> createAppendFile(const std::string& name, FileFailure& failure) {
  return systemFileSystem().createAppendFile(name, &failure);
}

inline std::unique_ptr<AppendFile> openAppendFile(const std::string& name, FileFailure& failure) {
  return systemFileSystem().openAppendFile(name, &failure);
}

inline FileFailure append(AppendFile& file, std::string_view bytes) {
  FileFailure failure = FileFailure::kDeviceIoError;
  const bool done = file.append(bytes, &failure);
  EXPECT_EQ(done, failure == FileFailure::kNone);
  return failure;
}

// The bool result is dropped here, so unlike in append, the caller judges a sync by the failure
// value alone.
inline FileFailure sync(AppendFile& file) {
  FileFailure failure = FileFailure::kDeviceIoError;
  file.sync(&failure);
  return failure;
}

inline std::string stateDirectory() { return systemFileSystem().stateDirectory(); }

// The EXPECT checks the bool against the failure; what text holds is left for the calling test to
// compare.
inline FileFailure readRegularFile(const std::string& name, std::size_t maxBytes, std::string* text) {
  FileFailure failure = FileFailure::kDeviceIoError;
  const bool done = systemFileSystem().readFile(name, maxBytes, text, &failure);
  EXPECT_EQ(done, failure == FileFailure::kNone);
  return failure;
}

}  // namespace korvelin::system
