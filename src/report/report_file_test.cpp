#include "report/report_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

namespace korvelin::report {
namespace {

struct ErrorCase {
  const char* name;
  int error;
  std::string_view message;
};

// Every error code the message table knows, with the message the operator must see; tests
// that make real files only meet a few of them (and as root never a refused permission).
constexpr ErrorCase kErrorCases[] = {
    {"ENAMETOOLONG", ENAMETOOLONG, "Bad file name"},
    {"EINVAL", EINVAL, "Bad file name"},
    {"EILSEQ", EILSEQ, "Bad file name"},
    {"ENOENT", ENOENT, "Path not found"},
    {"ENOTDIR", ENOTDIR, "Path not found"},
    {"ELOOP", ELOOP, "Path not found"},
    {"EISDIR", EISDIR, "Path/File access error"},
    {"EACCES", EACCES, "Path/File access error"},
    {"EROFS", EROFS, "Path/File access error"},
    {"EEXIST", EEXIST, "Path/File access error"},
    {"EOPNOTSUPP", EOPNOTSUPP, "Path/File access error"},
    {"EPERM", EPERM, "Permission denied"},
    {"ETXTBSY", ETXTBSY, "Permission denied"},
    {"EAGAIN", EAGAIN, "Permission denied"},
    {"ENOSPC", ENOSPC, "Disk full"},
    {"EDQUOT", EDQUOT, "Disk full"},
    {"EFBIG", EFBIG, "Disk full"},
    {"EMFILE", EMFILE, "Too many files"},
    {"ENFILE", ENFILE, "Too many files"},
    {"ENXIO", ENXIO, "Device unavailable"},
    {"ENODEV", ENODEV, "Device unavailable"},
    {"EBUSY", EBUSY, "Device unavailable"},
    {"ENOMEDIUM", ENOMEDIUM, "Disk not ready"},
    {"ETIMEDOUT", ETIMEDOUT, "Device timeout"},
    {"ENOMEM", ENOMEM, "Out of memory"},
    {"EIO", EIO, "Device I/O error"},
    {"EPIPE", EPIPE, "Device I/O error"},
    // A code outside the table.
    {"ECONNRESET", ECONNRESET, "Device I/O error"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FileErrorMessageTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileErrorMessageTest, EveryCodeHasItsMessage) {
  EXPECT_EQ(fileErrorMessage(GetParam().error), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Codes, FileErrorMessageTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvelin::report
