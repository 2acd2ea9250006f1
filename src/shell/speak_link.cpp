/*
 * Starts the speaker as a child process, names the journal to it in lines on its standard input,
 * and turns its end into text for the status line. The caller gives the journal with follow() and
 * calls update() repeatedly; update() gathers the child's output through failure() and stays
 * silent while the child runs.
 */
#include "shell/speak_link.hpp"

#include <vector>

namespace korvelin::shell {
namespace {

constexpr std::string_view kErrorLead = "korvelin-speak: ";
constexpr std::string_view kStopped = "Speak stopped";

}  // namespace

SpeakLink::SpeakLink(std::unique_ptr<system::ChildProcess> child, std::string startError)
    : child_(std::move(child)), failure_(std::move(startError)) {}

// A link is returned even when the child could not be started; error then becomes its failure
// text, which update() shows like any other stop.
std::unique_ptr<SpeakLink> SpeakLink::start(const SpeakRequest& request) {
  std::string error;
  std::vector<std::string> arguments = {"--parent", std::to_string(system::currentProcessId())};
  if (!request.what.empty()) arguments.insert(arguments.end(), {"--speak", request.what});
  if (!request.voice.empty()) arguments.insert(arguments.end(), {"--voice", request.voice});
  if (request.rate != 0) arguments.insert(arguments.end(), {"--rate", std::to_string(request.rate)});
  auto child = system::startChildProcess(system::programBeside("korvelin-speak"), arguments, &error);
  return std::make_unique<SpeakLink>(std::move(child), error);
}

void SpeakLink::follow(const std::string& path) {
  if (!child_) return;
  const std::string line = "journal " + path;
  // The journal line is sent only when the path changes, so repeated calls with one path do not
  // tell the speaker twice.
  if (line != told_) {
    told_ = line;
    child_->giveInput(line + "\n");
  } else {
    child_->giveInput({});
  }
}

bool SpeakLink::running() { return child_ && child_->running(); }

std::string SpeakLink::failure() {
  if (child_) {
    output_ += child_->takeOutput();
    // Output can arrive in pieces, so text after the last newline waits in output_ for the next
    // call. A later error line replaces an earlier one.
    for (std::size_t end = output_.find('\n'); end != std::string::npos; end = output_.find('\n')) {
      std::string line = output_.substr(0, end);
      output_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, kErrorLead.size(), kErrorLead) == 0) failure_ = line.substr(kErrorLead.size());
    }
  }
  return failure_.empty() ? std::string("the speaker ended") : failure_;
}

void SpeakLink::update(console::StatusLine& line, const std::string& live) {
  // Called before the running check so that output is also collected while the speaker runs.
  const std::string why = failure();
  if (running()) return;
  if (!stopped_) line.addNotice(std::string(kStopped) + ": " + why);
  stopped_ = true;
  std::string text = live.empty() ? std::string(kStopped) + ": " + why : live + "  " + std::string(kStopped);
  constexpr std::size_t kWidth = 79;
  // Cuts the text to 79 characters, one short of the 80-column row.
  if (text.size() > kWidth) text.resize(kWidth);
  line.setLive(std::move(text));
}

}  // namespace korvelin::shell
