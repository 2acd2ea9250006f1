// The Debian package: built by CPack from this build tree into a temporary directory, its
// contents and control fields read with dpkg-deb, and the program unpacked with dpkg -x into
// a temporary root and started from there in a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/command.hpp"
#include "frame/maker.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

// The package names of a Depends field, without versions and architecture qualifiers; each
// alternative of a "a | b" counts.
std::set<std::string> dependencyNames(const std::string& depends) {
  std::set<std::string> names;
  std::string name;
  bool inVersion = false;
  auto flush = [&] {
    if (const auto colon = name.find(':'); colon != std::string::npos) name.erase(colon);
    if (!name.empty()) names.insert(name);
    name.clear();
  };
  for (char c : depends) {
    if (c == '(') inVersion = true;
    if (inVersion) {
      if (c == ')') inVersion = false;
      continue;
    }
    if (c == ',' || c == '|' || c == ' ' || c == '\n') {
      flush();
    } else {
      name += c;
    }
  }
  flush();
  return names;
}

// The package built once per test process: the .deb in a temporary directory and its files
// unpacked under root. The directory is kept when a test failed, for a look at what was built.
class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "korvelin-package-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      failure_ = "mkdtemp failed";
      return;
    }
    directory_ = pattern;
    root_ = directory_ / "root";

    const CommandResult arch = runCommand({"dpkg", "--print-architecture"});
    if (arch.status != 0) {
      failure_ = arch.describe();
      return;
    }
    deb_ = directory_ / ("korvelin_1.0_" + splitLines(arch.out).at(0) + ".deb");

    const CommandResult cpack =
        runCommand({KORVELIN_CPACK_COMMAND, "--config", KORVELIN_BUILD_DIR "/CPackConfig.cmake",
                    "-G", "DEB", "-B", directory_.string()});
    if (cpack.status != 0 || !fs::exists(deb_)) {
      failure_ = "no " + deb_.filename().string() + " built\n" + cpack.describe();
      return;
    }
    const CommandResult unpack = runCommand({"dpkg", "-x", deb_.string(), root_.string()});
    if (unpack.status != 0) failure_ = unpack.describe();
  }

  static void TearDownTestSuite() {
    if (directory_.empty()) return;
    if (::testing::UnitTest::GetInstance()->Failed()) {
      std::cerr << "package test files kept in " << directory_ << "\n";
    } else {
      std::error_code ignored;
      fs::remove_all(directory_, ignored);
    }
  }

  void SetUp() override {
    if (!failure_.empty()) GTEST_FAIL() << failure_;
  }

  static std::string field(const std::string& name) {
    const CommandResult result = runCommand({"dpkg-deb", "--field", deb_.string(), name});
    EXPECT_EQ(result.status, 0) << result.describe();
    const auto lines = splitLines(result.out);
    return lines.empty() ? std::string() : lines.front();
  }

  static inline std::string failure_;
  static inline fs::path directory_;
  static inline fs::path deb_;
  static inline fs::path root_;
};

TEST_F(DebianPackage, HoldsWhatCmakeInstallInstalls) {
  const CommandResult contents = runCommand({"dpkg-deb", "--contents", deb_.string()});
  ASSERT_EQ(contents.status, 0) << contents.describe();
  std::set<std::string> packaged;
  for (const std::string& line : splitLines(contents.out)) {
    // "-rwxr-xr-x root/root 14488 2026-12-23 08:54 ./usr/bin/korvelin": regular files only.
    if (line.empty() || line[0] != '-') continue;
    std::string path = line.substr(line.rfind(' ') + 1);
    if (path.rfind("./usr/", 0) == 0) path.erase(0, 6);
    packaged.insert(path);
  }
  EXPECT_EQ(packaged, (std::set<std::string>{"bin/korvelin", "bin/korvelin-live", "bin/korvelin-speak",
                                             "share/doc/korvelin/JOURNAL.md",
                                             "share/doc/korvelin/README.md",
                                             "share/doc/korvelin/STANDINGS-JSON.md",
                                             "share/doc/korvelin/changelog.gz",
                                             "share/doc/korvelin/copyright",
                                             "share/man/man1/korvelin-live.1.gz",
                                             "share/man/man1/korvelin-speak.1.gz",
                                             "share/man/man1/korvelin.1.gz"}))
      << contents.out;

  const fs::path prefix = directory_ / "prefix";
  const CommandResult install = runCommand(
      {KORVELIN_CMAKE_COMMAND, "--install", KORVELIN_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.status, 0) << install.describe();
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    if (entry.is_regular_file()) installed.insert(fs::relative(entry.path(), prefix).string());
  }
  EXPECT_EQ(installed, packaged);

  const fs::path binary = root_ / "usr/bin/korvelin";
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_EQ(fileText(root_ / "usr/share/doc/korvelin/README.md"),
            fileText(fs::path(KORVELIN_SOURCE_DIR) / "README.md"));
  const CommandResult page =
      runCommand({"gzip", "-dc", (root_ / "usr/share/man/man1/korvelin.1.gz").string()});
  ASSERT_EQ(page.status, 0) << page.describe();
  EXPECT_EQ(page.out, fileText(fs::path(KORVELIN_SOURCE_DIR) / "docs/korvelin.1"));
}

TEST_F(DebianPackage, CopyrightAndChangelogAreWhereDebianKeepsThem) {
  const std::string copyright = fileText(root_ / "usr/share/doc/korvelin/copyright");
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u)
      << copyright;
  EXPECT_NE(copyright.find("Copyright: 2026 the KORVELIN authors\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
  const std::string license = fileText(fs::path(KORVELIN_SOURCE_DIR) / "LICENSE");
  EXPECT_NE(license.find("Copyright 2026 the KORVELIN authors"), std::string::npos);

  const CommandResult changelog =
      runCommand({"gzip", "-dc", (root_ / "usr/share/doc/korvelin/changelog.gz").string()});
  ASSERT_EQ(changelog.status, 0) << changelog.describe();
  const auto lines = splitLines(changelog.out);
  ASSERT_GE(lines.size(), 3u) << changelog.out;
  EXPECT_EQ(lines.front(), "korvelin (1.0) unstable; urgency=medium");
  EXPECT_EQ(lines.back().rfind(" -- " + field("Maintainer") + "  ", 0), 0u) << lines.back();
}

// lintian is Debian's check of a package against its policy: every error and warning counts,
// and so do its notes on the hardening flags (bind now, fortified functions, PIE, stack
// protection), which it gives only as information, in a build that has them (not the
// sanitizer and debug builds).
TEST_F(DebianPackage, LintianFindsNoErrorNoWarningAndTheHardeningFlags) {
  const CommandResult lintian =
      runCommand({"lintian", "--display-info", "--fail-on", "error,warning", deb_.string()});
  if (lintian.status == 127) GTEST_SKIP() << "lintian is not installed";
  EXPECT_EQ(lintian.status, 0) << lintian.describe();
  for (const std::string& line : splitLines(lintian.out)) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    if (KORVELIN_HARDENED) {
      EXPECT_EQ(line.find(" hardening-"), std::string::npos) << line;
    }
  }
}

TEST_F(DebianPackage, NamesItselfAndTheMakersPlaceholderMaintainer) {
  EXPECT_EQ(field("Package"), "korvelin");
  EXPECT_EQ(field("Version"), "1.0");
  const std::string maintainer = field("Maintainer");
  EXPECT_EQ(maintainer, std::string(maker::kName) + " <" + std::string(maker::kEmailHome) + ">");
  EXPECT_NE(maintainer.find("@example.org>"), std::string::npos) << maintainer;
  EXPECT_EQ(field("Homepage"), maker::kWebHome);
}

TEST_F(DebianPackage, DependsOnEveryLibraryTheBinaryLoads) {
  const std::set<std::string> depends = dependencyNames(field("Depends"));
  EXPECT_TRUE(depends.count("libncursesw6")) << field("Depends");

  // ldd gives the path of each library the binary needs; dpkg -S the package that ships it.
  const std::string binary = (root_ / "usr/bin/korvelin").string();
  const CommandResult needed = runCommand({"readelf", "--dynamic", binary});
  ASSERT_EQ(needed.status, 0) << needed.describe();
  const CommandResult ldd = runCommand({"ldd", binary});
  ASSERT_EQ(ldd.status, 0) << ldd.describe();
  int libraries = 0;
  for (const std::string& line : splitLines(needed.out)) {
    const auto open = line.find("Shared library: [");
    if (open == std::string::npos) continue;
    const auto start = open + 17;
    const std::string soname = line.substr(start, line.find(']', start) - start);
    ++libraries;

    std::string path;
    for (const std::string& resolved : splitLines(ldd.out)) {
      const auto arrow = resolved.find(soname + " => ");
      if (arrow == std::string::npos) continue;
      std::istringstream rest(resolved.substr(arrow + soname.size() + 4));
      rest >> path;
    }
    ASSERT_FALSE(path.empty()) << soname << " not found by ldd:\n" << ldd.out;
    CommandResult owner = runCommand({"dpkg", "--search", path});
    if (owner.status != 0) {
      // On a merged /usr, /lib is /usr/lib, and a package lists its files under either.
      const std::string other = path.rfind("/usr/", 0) == 0 ? path.substr(4) : "/usr" + path;
      owner = runCommand({"dpkg", "--search", other});
    }
    ASSERT_EQ(owner.status, 0) << owner.describe();
    std::string package = owner.out.substr(0, owner.out.find(':'));
    EXPECT_TRUE(depends.count(package)) << soname << " comes from " << package
                                        << ", which Depends does not name: " << field("Depends");
  }
  EXPECT_GE(libraries, 2) << needed.out;
}

TEST_F(DebianPackage, InstalledBinaryStartsAndReachesTheMainMenu) {
  const std::string binary = (root_ / "usr/bin/korvelin").string();
  ASSERT_EQ(setenv("KORVELIN_TEST_BINARY", binary.c_str(), 1), 0);
  {
    PtySession session;
    ASSERT_TRUE(session.waitForRow(10, "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??"))
        << session.screenText();
    // The installed copy runs, not the one in the build tree.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(session.pid()) + "/exe"), binary);
    session.send("m\r");
    EXPECT_TRUE(session.waitForRow(13, "  PRESS KEY TO SELECT")) << session.screenText();
    session.sendKey("Esc");
    EXPECT_TRUE(session.waitForRowContaining(11, "Really want to quit (Y/N)?"))
        << session.screenText();
    session.send("y\r");
    EXPECT_EQ(session.waitForExit(), 0);
  }
  unsetenv("KORVELIN_TEST_BINARY");
  // korvelin --live starts the server from the same folder.
  const CommandResult live = runCommand({(root_ / "usr/bin/korvelin-live").string(), "--version"});
  EXPECT_EQ(live.out, "korvelin-live 1.0\n") << live.describe();
  // And korvelin --speak its speaker.
  const CommandResult speak = runCommand({(root_ / "usr/bin/korvelin-speak").string(), "--version"});
  EXPECT_EQ(speak.out, "korvelin-speak 1.0\n") << speak.describe();
}

}  // namespace
}  // namespace korvelin::e2e
