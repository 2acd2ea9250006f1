#include <gtest/gtest.h>

#include "e2e/pty_session.hpp"

namespace korvelin::e2e {

bool currentTestFailed() { return ::testing::Test::HasFailure(); }

}  // namespace korvelin::e2e
