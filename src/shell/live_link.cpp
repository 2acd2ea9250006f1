/*
 * Keeps row 2's live text in step with a child server and passes that server its orders. Orders go
 * out as text lines through tell(), which drops a repeat of the last one. What the server prints
 * comes back through status(), which sorts whole lines into address, feed and failure; ports() and
 * update() both go through it, so calling any of the three takes in new output.
 */
#include "shell/live_link.hpp"

#include <vector>

#include "journal/journal_format.hpp"

namespace korvelin::shell {
namespace {

constexpr std::string_view kAddressLead = "Live: ";
constexpr std::string_view kFeedLead = "RMonitor: ";
constexpr std::string_view kErrorLead = "korvelin-live: ";
constexpr std::string_view kStoppedLead = "Live stopped: ";
constexpr std::size_t kWidth = 79;

}  // namespace

LiveLink::LiveLink(std::unique_ptr<system::ChildProcess> child, std::string startError,
                   bool feedAsked)
    : child_(std::move(child)), feedAsked_(feedAsked), failure_(std::move(startError)) {}

std::unique_ptr<LiveLink> LiveLink::start(int port, std::optional<int> feedPort,
                                          const std::string& title, const std::string& eventFile) {
  std::string error;
  std::vector<std::string> arguments = {"--port", std::to_string(port), "--parent",
                                        std::to_string(system::currentProcessId()),
                                        "--from-timer"};
  if (feedPort) arguments.push_back("--rmonitor=" + std::to_string(*feedPort));
  if (!title.empty()) {
    arguments.push_back("--title");
    arguments.push_back(title);
  }
  if (!eventFile.empty()) {
    arguments.push_back("--event");
    arguments.push_back(eventFile);
  }
  auto child = system::startChildProcess(system::programBeside("korvelin-live"), arguments, &error);
  auto link = std::make_unique<LiveLink>(std::move(child), error, feedPort.has_value());
  // An absent feedPort does not equal 0, so this holds only when port 0 was asked for.
  link->showFeed_ = feedPort == 0;
  return link;
}

void LiveLink::tell(const std::string& line) {
  if (!child_) return;
  if (line != told_) {
    told_ = line;
    child_->giveInput(line + "\n");
  } else {
    // The empty text adds no order but still gives the child a turn to pass on what is unsent.
    child_->giveInput({});
  }
}

void LiveLink::follow(const std::string& path) { tell("journal " + path); }

void LiveLink::showComing(const run::SetUp& setUp) {
  tell("ready " + journal::setUpFields(setUp));
}

std::optional<LivePorts> LiveLink::ports() {
  // Called for its effect: it moves waiting output into address_ and feed_, which are read below.
  status();
  // "Live: http://ADDRESS:PORT/" and "RMonitor: ADDRESS:PORT": the number after the last colon.
  const auto portOf = [](std::string text) -> std::optional<int> {
    if (!text.empty() && text.back() == '/') text.pop_back();
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9' || value > 65535) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const std::optional<int> page = portOf(address_);
  if (!page) return std::nullopt;
  LivePorts ports{*page, std::nullopt};
  if (feedAsked_) {
    ports.feed = portOf(feed_);
    // The page's port is held back until the feed's is known, so a caller that asked for both gets
    // both or nothing.
    if (!ports.feed) return std::nullopt;
  }
  return ports;
}

std::string LiveLink::status() {
  if (child_) {
    output_ += child_->takeOutput();
    // Takes whole lines only; a tail without its newline stays in output_ for the next call.
    for (std::size_t end = output_.find('\n'); end != std::string::npos; end = output_.find('\n')) {
      std::string line = output_.substr(0, end);
      output_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, kAddressLead.size(), kAddressLead) == 0) address_ = line;
      if (line.compare(0, kFeedLead.size(), kFeedLead) == 0) feed_ = line;
      if (line.compare(0, kErrorLead.size(), kErrorLead) == 0) failure_ = line.substr(kErrorLead.size());
    }
  }
  std::string text;
  // Checked after the output is read, so an error line written just before the end is already in
  // failure_.
  if (!child_ || !child_->running()) {
    text = std::string(kStoppedLead) + (failure_.empty() ? std::string("the server ended") : failure_);
  } else {
    text = address_.empty() ? "Live: starting" : address_;
    if (showFeed_ && !address_.empty() && !feed_.empty()) text += "  " + feed_;
  }
  if (text.size() > kWidth) text.resize(kWidth);
  return text;
}

void LiveLink::update(console::StatusLine& line) {
  std::string text = status();
  // A running server's text starts with "Live: ", so this lead marks a stop without a second call
  // to running().
  const bool stopped = text.compare(0, kStoppedLead.size(), kStoppedLead) == 0;
  if (stopped && !stopped_) line.addNotice(text);
  stopped_ = stopped;
  line.setLive(std::move(text));
}

}  // namespace korvelin::shell
