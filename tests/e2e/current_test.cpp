// Lets the pseudo-terminal sessions keep their log when the GoogleTest test running them fails.
#include <gtest/gtest.h>

#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

bool currentTestFailed() { return ::testing::Test::HasFailure(); }

const bool kFailureCheckSet = (setFailureCheck(currentTestFailed), true);

}  // namespace
}  // namespace korvelin::e2e
