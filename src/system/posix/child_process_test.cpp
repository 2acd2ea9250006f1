// The child's standard input: lines reach it in order, and neither a child that does not read
// nor one that has ended can stall or end the program that writes to it.
#include "system/child_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace korvelin::system {
namespace {

// The child's output once it holds at least size bytes, or whatever came within ten seconds.
std::string outputOf(ChildProcess& child, std::size_t size) {
  std::string text;
  for (int i = 0; i < 1000 && text.size() < size; ++i) {
    text += child.takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

TEST(ChildProcessTest, TheLinesGivenReachTheChildInOrder) {
  std::string error;
  auto child = startChildProcess("/bin/sh", {"-c", "head -n 2"}, &error);
  ASSERT_TRUE(child) << error;
  child->giveInput("journal a.txt\n");
  child->giveInput("ready metric 0 practice\n");
  EXPECT_EQ(outputOf(*child, 38), "journal a.txt\nready metric 0 practice\n");
}

TEST(ChildProcessTest, AChildThatDoesNotReadOrHasEndedNeverStopsTheWriter) {
  std::string error;
  auto idle = startChildProcess("/bin/sh", {"-c", "exec sleep 30"}, &error);
  ASSERT_TRUE(idle) << error;
  // Far beyond what a pipe holds: each call returns at once, keeping what does not fit.
  const std::string line(1000, 'x');
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) idle->giveInput(line + "\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(idle->running());

  auto ended = startChildProcess("/bin/sh", {"-c", "exit 0"}, &error);
  ASSERT_TRUE(ended) << error;
  for (int i = 0; i < 1000 && ended->running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(ended->running());
  // No reader: the write fails quietly; a SIGPIPE would end this test program here.
  ended->giveInput("journal a.txt\n");
  ended->giveInput({});
  EXPECT_FALSE(ended->running());
}

}  // namespace
}  // namespace korvelin::system
