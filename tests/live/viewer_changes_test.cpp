// The event stream's changes over real sockets: a viewer there from the start, one that joins
// late, one that reconnects with Last-Event-ID and one that falls behind while it does not
// read all end with the document a fresh request gives, each applying what it was sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/json.hpp>

#include "live/live_server.hpp"
#include "live/server_state.hpp"
#include "page/standings_json.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"
#include "support/io_wait.hpp"
#include "support/standings_change.hpp"

namespace korvelin::live {
namespace {

using korvelin::testing::runUntil;

// A viewer of /events on its own socket; a small receive buffer makes it fall behind.
class Viewer {
 public:
  Viewer(std::uint16_t port, const std::string& headers, int receiveBuffer = 0,
         const std::string& target = "/events") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: test\r\n" + headers + "\r\n";
    ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~Viewer() { ::close(fd_); }

  // Reads until the message of id has come whole; false at a timeout or a close.
  bool readThrough(std::uint64_t id) {
    const std::string needle = "id: " + std::to_string(id) + "\n";
    char buffer[65536];
    for (;;) {
      const std::size_t at = text_.find(needle);
      if (at != std::string::npos && text_.find("\n\n", at) != std::string::npos) return true;
      const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
      if (count <= 0) return false;
      text_.append(buffer, static_cast<std::size_t>(count));
    }
  }

  // The data of every message read, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> data;
    for (std::size_t at = text_.find("\ndata: "); at != std::string::npos;
         at = text_.find("\ndata: ", at + 1)) {
      data.push_back(text_.substr(at + 7, text_.find('\n', at + 7) - at - 7));
    }
    return data;
  }

 private:
  int fd_ = -1;
  std::string text_;
};

// The readers of the viewers that keep up, each on a thread of its own until the last message.
class Readers {
 public:
  void start(Viewer& viewer, std::uint64_t last) {
    std::atomic<bool>* done = done_.emplace_back(std::make_unique<std::atomic<bool>>(false)).get();
    std::atomic<bool>* read = read_.emplace_back(std::make_unique<std::atomic<bool>>(false)).get();
    threads_.emplace_back([&viewer, last, done, read] {
      *read = viewer.readThrough(last);
      *done = true;
    });
  }
  bool done() const {
    for (const auto& one : done_) {
      if (!*one) return false;
    }
    return true;
  }
  bool allRead() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    for (const auto& one : read_) {
      if (!*one) return false;
    }
    return true;
  }
  ~Readers() {
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::vector<std::unique_ptr<std::atomic<bool>>> done_, read_;
  std::vector<std::thread> threads_;
};

TEST(ViewerChangesTest, LateReconnectedAndFallenBehindViewersEndWithTheFreshDocument) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 86400, 0});
  model.changeIdentifier(2, "<b>Blue</b>");
  model.start(0);
  for (int lap = 0; lap < 200; ++lap) {
    for (int car = 1; car <= 8; ++car) model.press(car, static_cast<float>(lap * 40 + car * 5));
  }
  standings::Standings current = standings::computeStandings(model);
  float now = 60001;
  auto info = [&] { return page::DocumentInfo{"korvelin-journal-20240501-000000.txt", "2024-05-01", now, ""}; };
  // The whole document with a field this reader does not know, which a reader keeps as it is:
  // 8 MB, more than loopback's buffers hold for a viewer that does not read.
  const std::string pad(8 << 20, 'p');
  auto whole = [&] {
    std::string text = page::standingsJson(current, info());
    return text.insert(1, "\"pad\":\"" + pad + "\",");
  };
  boost::asio::io_context io;
  LiveServer server(io, ServerLimits{}, "<html></html>", whole);
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  page::DocumentChanges changes;
  changes.next(current, info());
  server.publish({whole(), {}});
  constexpr std::uint64_t kLast = 7;  // the first publish and six presses
  Readers readers;
  auto press = [&](const std::function<void()>& operation, float at) {
    operation();
    now = at;
    current = standings::computeStandings(model);
    server.publish({std::string(), {}, changes.next(current, info())});
    io.run_for(std::chrono::milliseconds(100));
    io.restart();
  };

  Viewer first(server.port(), "");
  Viewer behind(server.port(), "", 2048);
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 2; }));
  readers.start(first, kLast);
  press([&] { model.press(3, 60010); }, 60010.5f);
  // What a viewer that had message 2 holds; it comes back naming it.
  const boost::json::value atTwo = boost::json::parse(whole());
  press([&] { model.press(1, 60011); }, 60011.5f);
  Viewer late(server.port(), "");
  Viewer again(server.port(), "Last-Event-ID: 2\r\n");
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 4; }));
  readers.start(late, kLast);
  readers.start(again, kLast);
  press([&] { model.press(3, 60012); }, 60012.25f);  // car 3 passes cars 1 and 2
  press([&] { model.withdraw(3); }, 60013);          // and is put back
  press([&] { model.press(4, 60013.5f); }, 60014);
  press([&] { model.changeIdentifier(4, "Kart 4"); }, 60015);
  ASSERT_EQ(server.counts().published, kLast);
  readers.start(behind, kLast);
  // The viewer behind reads 8 MB first, which takes seconds under the sanitizers.
  ASSERT_TRUE(runUntil(io, [&] { return readers.done(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(readers.allRead());

  // Whole documents after a viewer's first message.
  const auto wholeAfterFirst = [](const std::vector<std::string>& messages) {
    int count = 0;
    for (std::size_t i = 1; i < messages.size(); ++i) {
      count += messages[i].find("\"format\":\"korvelin-standings\"") != std::string::npos;
    }
    return count;
  };
  const boost::json::value fresh = boost::json::parse(whole());
  for (const auto& [what, viewer] : {std::pair<const char*, Viewer*>{"from the start", &first},
                                     {"fallen behind", &behind},
                                     {"joined late", &late},
                                     {"reconnected", &again}}) {
    SCOPED_TRACE(what);
    boost::json::value held = viewer == &again ? atTwo : boost::json::value();
    for (const std::string& message : viewer->messages()) held = support::applyMessage(held, message);
    EXPECT_EQ(held, fresh);
  }
  // The one that came back got what it missed and nothing more: messages 3 to 7.
  EXPECT_EQ(wholeAfterFirst(again.messages()), 0);
  EXPECT_EQ(again.messages().size(), kLast - 2);
  // The one that fell behind got the whole state again in place of what it missed; the one
  // that kept up, only changes after its first message.
  EXPECT_EQ(wholeAfterFirst(behind.messages()), 1);
  EXPECT_LT(behind.messages().size(), first.messages().size());
  EXPECT_EQ(wholeAfterFirst(first.messages()), 0);
  EXPECT_EQ(first.messages().size(), kLast);
}

// Viewers that come back naming the last message they had: one the server can bring up gets
// only the messages after it (by the header or by the page's query), one up to date gets none
// until the next, and one it cannot (an id older than those kept, one of an earlier run, one
// past the latest, one that is no number) the whole state; each ends with the document a
// fresh request gives.
TEST(ViewerChangesTest, ReconnectedViewersGetWhatTheyMissedOrTheWholeState) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 86400, 0});
  model.start(0);
  standings::Standings current = standings::computeStandings(model);
  float now = 1;
  auto info = [&] { return page::DocumentInfo{"korvelin-journal-20240501-000000.txt", "2024-05-01", now, ""}; };
  auto whole = [&] { return page::standingsJson(current, info()); };
  boost::asio::io_context io;
  LiveServer server(io, ServerLimits{}, "<html></html>", whole);
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  // As korvelin-live does: the ids go on from a number no earlier run reached.
  constexpr std::uint64_t kFirst = 5000;
  server.numberFrom(kFirst);
  page::DocumentChanges changes;
  changes.next(current, info());
  server.publish({whole(), {}});
  // The document each id left a viewer with.
  std::vector<std::string> held = {whole()};
  const int presses = static_cast<int>(kKeptMessages) + 40;
  auto press = [&](int n) {
    const int car = n % 8 + 1;
    model.press(car, static_cast<float>(n * 5 + car));
    now = static_cast<float>(n * 5 + car) + 0.5f;
    current = standings::computeStandings(model);
    server.publish({std::string(), {}, changes.next(current, info())});
    held.push_back(whole());
    io.poll();
    io.restart();
  };
  for (int n = 0; n < presses; ++n) press(n);
  const std::uint64_t latest = kFirst + 1 + static_cast<std::uint64_t>(presses);
  ASSERT_EQ(server.counts().published, latest);

  struct Return {
    const char* what;
    std::string headers;
    std::string target;
    std::uint64_t had;  // the id whose document the viewer holds; 0 for none
    bool wholeFirst;
  };
  const std::uint64_t oldest = latest - kKeptMessages + 1;
  const std::vector<Return> returns = {
      {"a few messages behind", "Last-Event-ID: " + std::to_string(latest - 7) + "\r\n", "/events",
       latest - 7, false},
      {"just before the oldest kept", "Last-Event-ID: " + std::to_string(oldest - 1) + "\r\n",
       "/events", oldest - 1, false},
      {"by the page's query", "", "/events?x=1&lastEventId=" + std::to_string(latest - 3),
       latest - 3, false},
      {"up to date", "Last-Event-ID: " + std::to_string(latest) + "\r\n", "/events", latest, false},
      {"older than those kept", "Last-Event-ID: " + std::to_string(oldest - 2) + "\r\n",
       "/events", 0, true},
      {"of an earlier run", "Last-Event-ID: 3\r\n", "/events", 0, true},
      {"past the latest", "Last-Event-ID: " + std::to_string(latest + 1) + "\r\n", "/events", 0,
       true},
      {"no number", "Last-Event-ID: " + std::to_string(latest - 2) + "x\r\n", "/events", 0, true},
      {"an empty query value", "", "/events?lastEventId=", 0, true},
  };
  std::vector<std::unique_ptr<Viewer>> viewers;
  for (const Return& r : returns) {
    viewers.push_back(std::make_unique<Viewer>(server.port(), r.headers, 0, r.target));
  }
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == returns.size(); }));
  press(presses);  // one more after they are back
  Readers readers;
  for (auto& viewer : viewers) readers.start(*viewer, latest + 1);
  ASSERT_TRUE(runUntil(io, [&] { return readers.done(); }, std::chrono::seconds(30)));
  ASSERT_TRUE(readers.allRead());

  const boost::json::value fresh = boost::json::parse(whole());
  for (std::size_t i = 0; i < returns.size(); ++i) {
    const Return& r = returns[i];
    SCOPED_TRACE(r.what);
    const std::vector<std::string> messages = viewers[i]->messages();
    ASSERT_FALSE(messages.empty());
    const bool wholeFirst =
        messages.front().find("\"format\":\"korvelin-standings\"") != std::string::npos;
    EXPECT_EQ(wholeFirst, r.wholeFirst);
    // Every message after the one it had, once each, and nothing else.
    const std::size_t expected = r.wholeFirst ? 2 : static_cast<std::size_t>(latest + 1 - r.had);
    EXPECT_EQ(messages.size(), expected);
    boost::json::value document;
    if (r.had != 0) document = boost::json::parse(held[static_cast<std::size_t>(r.had - kFirst - 1)]);
    for (const std::string& message : messages) document = support::applyMessage(document, message);
    EXPECT_EQ(document, fresh);
  }
}

}  // namespace
}  // namespace korvelin::live
