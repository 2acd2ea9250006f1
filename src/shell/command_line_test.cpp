// The command line's tools over files in memory: which journal --resume takes and when it
// refuses, and what the report and CSV tools read and write.
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "journal/journal_format.hpp"
#include "support/memory_file_system.hpp"

namespace korvelin::shell {
namespace {

// A journal of one lap of car 1, ended by the quit question when quit is set.
std::string journalText(bool quit = false) {
  // Eight blank names of twelve characters, quoted so that the spaces stay inside their fields.
  std::string names;
  for (int car = 1; car <= 8; ++car) names += " " + journal::quotedField(std::string(12, ' '));
  std::string text = journal::headerLine() +
                     journal::eventLine(36000, journal::event::kSetup, "metric 1" + names + " practice") +
                     journal::eventLine(36000, journal::event::kStart, "36000") +
                     journal::eventLine(36010, journal::event::kPress, "1 36010") +
                     journal::eventLine(36070, journal::event::kPress, "1 36070");
  if (quit) text += journal::eventLine(36080, journal::event::kQuit);
  return text;
}

// The order of these names is not that of their bytes: '-' sorts before '.', so a plain string
// comparison would put the "-2" name ahead of the one it follows in time.
const std::string kOlder = "korvelin-journal-20261223-100000.txt";
const std::string kNewer = "korvelin-journal-20261223-100000-2.txt";
const std::string kNewest = "korvelin-journal-20261223-110000.txt";

class ResumeSearch : public ::testing::Test {
 protected:
  bool find(const std::string& named = "") {
    // The fresh point also drops the file of the last search, so that neither an old hold nor an
    // old message can pass for the result of this one.
    point_ = ResumePoint{};
    error_.clear();
    return findResumePoint(files_, named, &point_, &error_);
  }

  system::MemoryFileSystem files_;
  ResumePoint point_;
  std::string error_;
};

TEST_F(ResumeSearch, TakesTheNewestInterruptedJournalAndHoldsIt) {
  files_.files[kOlder] = journalText();
  files_.files[kNewer] = journalText();
  // The latest name of the three, but it stands in the state directory and must still lose to
  // kNewer.
  files_.files["/state/" + kNewest] = journalText();
  files_.directories.insert("/state");
  ASSERT_TRUE(find()) << error_;
  // "-2" is the later of two runs of one second; the working directory comes first.
  EXPECT_EQ(point_.path, kNewer);
  EXPECT_EQ(point_.run.model.car(1).lapCount(), 1);
  ASSERT_NE(point_.file, nullptr);
  EXPECT_TRUE(files_.heldOpen(kNewer));
  EXPECT_FALSE(files_.heldOpen(kOlder));

  // A journal that the quit question ended is passed over.
  files_.files[kNewer] = journalText(true);
  ASSERT_TRUE(find()) << error_;
  // The search falls back within the working directory before it turns to the later name in
  // /state.
  EXPECT_EQ(point_.path, kOlder);
}

// kOlder could be resumed in every case here, but falling back to it silently would have the
// operator go on with a different run. The search has to stop at kNewest, say why, and ask for a
// name.
TEST_F(ResumeSearch, NeverPassesOverANewestJournalThatCannotBeTaken) {
  files_.files[kOlder] = journalText();
  struct Case {
    const char* what;
    std::function<void()> make;
    // Only the start of the message after "korvelin: ", since the advice to name a journal follows
    // it.
    std::string says;
  };
  const Case cases[] = {
      {"locked", [&] { files_.files[kNewest] = journalText(), files_.lockedByOthers = {kNewest}; },
       kNewest + ": another KORVELIN is timing this run"},
      {"empty", [&] { files_.files[kNewest] = ""; },
       kNewest + ":1: this is not a korvelin journal (it is empty)"},
      {"a bad line", [&] { files_.files[kNewest] = journalText() + "garbage\n"; },
       kNewest + ":6: cannot be read"},
      {"a folder", [&] { files_.notFiles = {kNewest}; }, kNewest + ": is not a regular file"},
  };
  for (const Case& c : cases) {
    // Each case leaves kNewest as a file, a locked file or a folder. Without this the lock of the
    // first case would still be there in the second, and the wrong reason would be reported.
    files_.files.erase(kNewest);
    files_.notFiles.clear();
    files_.lockedByOthers.clear();
    c.make();
    EXPECT_FALSE(find()) << c.what;
    // Searching backwards from position 0 can match only at position 0, so this means "starts
    // with".
    EXPECT_EQ(error_.rfind("korvelin: " + c.says, 0), 0u) << c.what << ": " << error_;
    EXPECT_NE(error_.find("name the one to go on with (korvelin --resume JOURNAL)"),
              std::string::npos)
        << c.what;
    EXPECT_EQ(point_.file, nullptr) << c.what;
    EXPECT_FALSE(files_.heldOpen(kOlder)) << c.what;
  }
  // Named, the older one is taken.
  files_.lockedByOthers.clear();
  // kNewest is still a folder from the last case; a given name goes straight to its journal and
  // never meets it.
  ASSERT_TRUE(find(kOlder)) << error_;
  EXPECT_TRUE(files_.heldOpen(kOlder));
}

// Where --resume refuses with a message, a plain start just asks no question: a locked or
// unreadable journal counts here like none at all.
TEST_F(ResumeSearch, AStartWithoutOptionsOffersWhatResumeWouldTake) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string offered;  // empty: no question
  };
  const Case cases[] = {
      {"no journal", [] {}, ""},
      {"only a run ended by the quit question", [&] { files_.files[kOlder] = journalText(true); },
       ""},
      {"an interrupted run", [&] { files_.files[kOlder] = journalText(); }, kOlder},
      {"the newest of them", [&] { files_.files[kOlder] = files_.files[kNewest] = journalText(); },
       kNewest},
      {"in the state directory",
       [&] {
         files_.directories.insert("/state");
         files_.files["/state/" + kOlder] = journalText();
       },
       "/state/" + kOlder},
      {"one another KORVELIN is timing",
       [&] {
         files_.files[kOlder] = journalText();
         files_.lockedByOthers = {kOlder};
       },
       ""},
      {"one that cannot be read", [&] { files_.files[kOlder] = journalText() + "garbage\n"; }, ""},
  };
  for (const Case& c : cases) {
    // Only files and locks are emptied. The /state directory, once a case has added it, stays for
    // the later ones, but with nothing in it.
    files_.files.clear();
    files_.lockedByOthers.clear();
    c.make();
    ResumePoint point;
    // The one string carries the whole expectation: when it is empty, the call returns false, the
    // path is empty, offered is unset and no file is held.
    EXPECT_EQ(findInterruptedRun(files_, &point), !c.offered.empty()) << c.what;
    EXPECT_EQ(point.path, c.offered) << c.what;
    EXPECT_EQ(point.offered, !c.offered.empty()) << c.what;
    // Held while the operator is asked, so that no second program can take it meanwhile.
    EXPECT_EQ(point.file != nullptr, !c.offered.empty()) << c.what;
    if (!c.offered.empty()) {
      EXPECT_TRUE(files_.heldOpen(c.offered)) << c.what;
    }
  }
}

TEST_F(ResumeSearch, ANamedJournalInUseIsRefused) {
  files_.files["heat1.txt"] = journalText();
  files_.lockedByOthers = {"heat1.txt"};
  EXPECT_FALSE(find("heat1.txt"));
  EXPECT_EQ(error_,
            "korvelin: heat1.txt: another KORVELIN is timing this run (the journal is locked)\n");
  EXPECT_FALSE(find("missing.txt"));
  EXPECT_EQ(error_, "korvelin: missing.txt: cannot be read: no such file\n");
  // Without any file and without a name there is no journal to blame, so the message speaks of the
  // search itself.
  files_.files.clear();
  EXPECT_FALSE(find());
  EXPECT_EQ(error_.rfind("korvelin: no journal to resume", 0), 0u) << error_;
}

class Tools : public ::testing::Test {
 protected:
  // Gives back the tool's exit code. The tests below expect 0 for an output written, 1 for an
  // output refused and 2 for a journal that cannot be read.
  int run(CommandLine::Mode mode, const std::string& journal, const std::string& output) {
    CommandLine command;
    command.mode = mode;
    command.journal = journal;
    command.output = output;
    // Emptied before each run, so that a test can compare the whole of what one run wrote.
    out_.str("");
    err_.str("");
    return runTool(command, files_, out_, err_);
  }

  system::MemoryFileSystem files_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Tools, NoOutputEverReplacesAJournal) {
  // The journal reader's own check decides what is kept. A look at the first bytes would miss the
  // long note below, where the header starts only at offset 9001.
  files_.keepFiles(journal::readsAsJournal, journal::kMaxJournalBytes);
  const std::string text = journalText();
  // Whatever the reader passes over in front of the header, the file is a journal still.
  const std::vector<std::pair<std::string, std::string>> journals = {
      {"j.txt", text},
      {"copy.txt", "\xEF\xBB\xBF" + text},  // saved again by Notepad
      {"noted.txt", "# heat 1, corrected by hand\n" + text},
      {"blank.txt", "\n\r\n\n" + text},
      {"indented.txt", "   " + text},
      {"long-note.txt", std::string(9000, '#') + "\n" + text},  // past any first bytes
  };
  for (const auto& [name, content] : journals) files_.files[name] = content;
  for (const auto mode : {CommandLine::Mode::kReport, CommandLine::Mode::kCsv}) {
    // The first pair is j.txt itself, so the tool is also asked to write over the journal it is
    // reading.
    for (const auto& [output, content] : journals) {
      EXPECT_EQ(run(mode, "j.txt", output), 1) << output;
      EXPECT_EQ(err_.str(), "korvelin: " + output + ": A run journal is never replaced\n");
      // The code and the message are not enough: a refusal that came after the file was emptied
      // would show only here.
      EXPECT_EQ(files_.files[output], content) << output;
    }
  }
  // Any other file is replaced as before, one that merely mentions a journal too.
  files_.files["old.csv"] = "car,identifier\r\n";
  files_.files["notes.txt"] = "see korvelin-journal 2\n";
  for (const char* output : {"old.csv", "notes.txt"}) {
    EXPECT_EQ(run(CommandLine::Mode::kCsv, "j.txt", output), 0) << err_.str();
    // The ",lap" is what proves the replacement, because the old old.csv already began with
    // "car,identifier".
    EXPECT_EQ(files_.files[output].rfind("car,identifier,lap", 0), 0u) << output;
  }
}

TEST_F(Tools, TheOutputsNameIsUsedAsGiven) {
  files_.files["j.txt"] = journalText();
  // C3 A9 is é in UTF-8. The file must turn up under these same bytes, not under a name converted
  // to another character set.
  EXPECT_EQ(run(CommandLine::Mode::kCsv, "j.txt", "caf\xC3\xA9.csv"), 0) << err_.str();
  EXPECT_EQ(files_.files.count("caf\xC3\xA9.csv"), 1u);
}

TEST_F(Tools, AJournalThatCannotBeReadIsNamedWithTheReason) {
  files_.notFiles = {"fifo"};
  // One byte over the limit, the smallest size that has to be refused.
  files_.files["big.txt"] = std::string(journal::kMaxJournalBytes + 1, '#');
  struct Case {
    std::string journal;
    std::string says;
  };
  for (const Case& c : {Case{"fifo", "fifo: is not a regular file (a folder, a pipe or a device "
                                     "is no journal)"},
                        Case{"big.txt", "big.txt: is larger than 64 MiB, far more than a "
                                        "journal, and was not read"},
                        Case{"none.txt", "none.txt: cannot be read: no such file"}}) {
    EXPECT_EQ(run(CommandLine::Mode::kReport, c.journal, ""), 2);
    EXPECT_EQ(err_.str(), "korvelin: " + c.says + "\n");
    // A refused journal leaves no partial report behind; the reason goes to the error stream
    // alone.
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace korvelin::shell
