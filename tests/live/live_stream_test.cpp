// The live page's server in this process, over loopback: a viewer that stops reading while
// messages pile up gets, once it reads again, whole messages only, in order, the newest last;
// the lap table is made when asked for, once per publish.
#include "live/live_server.hpp"
#include "live/server_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "support/io_wait.hpp"
#include "support/live_process.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

using korvelin::testing::runUntil;

// The document of message n: large, so that a few fill loopback's buffers.
std::string document(int n) {
  return "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(50000, static_cast<char>('a' + n % 26)) + "\"}";
}

TEST(LiveStreamTest, AViewerThatFallsBehindGetsWholeMessagesInOrderAndTheNewestLast) {
  asio::io_context io;
  LiveServer server(io, ServerLimits{}, "<html></html>");
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection viewer(server.port());
  ASSERT_TRUE(viewer.send("GET /events HTTP/1.1\r\nHost: test\r\n\r\n"));
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 1; }));
  constexpr int kMessages = 200;
  for (int n = 1; n <= kMessages; ++n) {
    server.publish({document(n), {}});
    io.poll();
    io.restart();
  }
  const std::string last = "id: " + std::to_string(kMessages) + "\ndata: " + document(kMessages) + "\n\n";
  // The reader thread owns received until it is done; the server keeps running meanwhile.
  std::string received;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    viewer.readUntil(received, last);
    done = true;
  });
  runUntil(io, [&] { return done.load(); });
  reader.join();

  const std::size_t body = received.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  std::vector<int> ids;
  for (std::size_t at = body + 4; at < received.size();) {
    const std::size_t end = received.find("\n\n", at);
    ASSERT_NE(end, std::string::npos) << "a message cut short";
    std::string frame = received.substr(at, end - at);
    if (ids.empty()) {
      ASSERT_EQ(frame.rfind("retry: 2000\n", 0), 0u);
      frame.erase(0, 12);
    }
    const std::size_t newline = frame.find('\n');
    ASSERT_EQ(frame.rfind("id: ", 0), 0u) << frame.substr(0, 80);
    const int id = std::stoi(frame.substr(4, newline - 4));
    EXPECT_EQ(frame.substr(newline + 1), "data: " + (id == 0 ? std::string("{}") : document(id)))
        << "message " << id;
    if (!ids.empty()) {
      EXPECT_GT(id, ids.back());
    }
    ids.push_back(id);
    at = end + 2;
  }
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 0);
  EXPECT_EQ(ids.back(), kMessages);
  // Each message holds the whole state: the ones overtaken while it was behind were dropped.
  EXPECT_LT(ids.size(), static_cast<std::size_t>(kMessages) + 1);
}

// A viewer that stops reading is dropped once a message has waited the write timeout for it,
// and gives its place back; one that reads stays.
TEST(LiveStreamTest, AViewerThatStopsReadingIsDroppedByTheWriteTimeout) {
  asio::io_context io;
  ServerLimits limits;
  limits.writeTimeout = std::chrono::milliseconds(300);
  limits.keepAlive = std::chrono::milliseconds(50);
  LiveServer server(io, limits, "<html></html>");
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection stuck(server.port());
  support::Connection reading(server.port(), std::chrono::milliseconds(50));
  ASSERT_TRUE(stuck.send("GET /events HTTP/1.1\r\nHost: test\r\n\r\n"));
  ASSERT_TRUE(reading.send("GET /events HTTP/1.1\r\nHost: test\r\n\r\n"));
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 2; }));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buffer[65536];
    while (!stop) ::recv(reading.fd(), buffer, sizeof buffer, 0);
  });
  int published = 0;
  const auto started = std::chrono::steady_clock::now();
  const bool dropped = runUntil(io, [&] {
    server.publish({document(++published), {}});
    return server.counts().viewers == 1;
  });
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(runUntil(io, [&] { return server.counts().connections == 1; }));
  stop = true;
  reader.join();
  EXPECT_TRUE(dropped) << published << " messages";
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_EQ(server.counts().connections, 1u);
}

// Viewers that go leave the list in constant time, the last one moved into the place freed:
// two of three go, first and middle, and the publish after reaches the third.
TEST(LiveStreamTest, TwoOfThreeViewersLeaveAndThePublishAfterReachesTheThird) {
  asio::io_context io;
  LiveServer server(io, ServerLimits{}, "<html></html>");
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  std::vector<std::unique_ptr<support::Connection>> viewers;
  for (int i = 0; i < 3; ++i) {
    viewers.push_back(std::make_unique<support::Connection>(server.port()));
    ASSERT_TRUE(viewers.back()->send("GET /events HTTP/1.1\r\nHost: test\r\n\r\n"));
    ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == static_cast<std::size_t>(i + 1); }));
  }
  viewers[0].reset();
  viewers[1].reset();
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 1; }));
  server.publish({"{\"after\":true}", {}});
  std::string received;
  std::atomic<bool> done{false};
  bool read = false;
  std::thread reader([&] {
    read = viewers[2]->readUntil(received, "data: {\"after\":true}\n\n");
    done = true;
  });
  runUntil(io, [&] { return done.load(); });
  reader.join();
  EXPECT_TRUE(read) << received;
  EXPECT_EQ(server.counts().viewers, 1u);
  EXPECT_EQ(server.counts().connections, 1u);
}

// A short keep-alive interval: a quiet viewer gets a comment at each tick and stays.
TEST(LiveStreamTest, AShortKeepAliveSendsCommentsToAQuietViewer) {
  asio::io_context io;
  ServerLimits limits;
  limits.keepAlive = std::chrono::milliseconds(40);
  LiveServer server(io, limits, "<html></html>");
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection viewer(server.port());
  ASSERT_TRUE(viewer.send("GET /events HTTP/1.1\r\nHost: test\r\n\r\n"));
  ASSERT_TRUE(runUntil(io, [&] { return server.counts().viewers == 1; }));
  std::string received;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    // The first message, then three comments (lines that start with a colon).
    viewer.readUntil(received, "\n\n");
    for (int comments = 0; comments < 3; ++comments) {
      if (!viewer.readUntil(received, "\n:", received.rfind("\n:") == std::string::npos ? 0 : received.rfind("\n:") + 1)) break;
    }
    done = true;
  });
  runUntil(io, [&] { return done.load(); });
  reader.join();
  std::size_t comments = 0;
  for (std::size_t at = received.find("\n:"); at != std::string::npos; at = received.find("\n:", at + 1)) ++comments;
  EXPECT_GE(comments, 3u) << received;
  EXPECT_EQ(server.counts().viewers, 1u);
}

// The cap per address counts a phone's IPv6 addresses, which change within their /64, as one
// client, and an IPv4 client the same whether it comes over IPv4 or mapped into IPv6.
TEST(LiveStreamTest, TheCapPerAddressCountsAnIpv6ClientByItsNetwork) {
  auto key = [](const char* text) { return clientKey(asio::ip::make_address(text)); };
  EXPECT_EQ(key("192.168.1.20"), "192.168.1.20");
  EXPECT_EQ(key("::ffff:192.168.1.20"), "192.168.1.20");
  EXPECT_NE(key("192.168.1.21"), key("192.168.1.20"));
  EXPECT_EQ(key("2001:db8:1:2:aaaa:bbbb:cccc:1"), "2001:db8:1:2::/64");
  EXPECT_EQ(key("2001:db8:1:2:1234::9"), "2001:db8:1:2::/64");
  EXPECT_EQ(key("2001:db8:1:3::1"), "2001:db8:1:3::/64");
}

TEST(LiveStreamTest, TheLapTableIsMadeAtItsFirstRequestAfterEachPublish) {
  asio::io_context io;
  LiveServer server(io, ServerLimits{}, "<html></html>");
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  int made = 0;
  auto get = [&] {
    support::Response response;
    std::atomic<bool> done{false};
    std::thread client([&] {
      response = support::request(server.port(), "GET", "/laps.csv");
      done = true;
    });
    runUntil(io, [&] { return done.load(); });
    client.join();
    return response.body;
  };
  for (const std::string table : {"car,lap\n1,1\n", "car,lap\n1,1\n1,2\n"}) {
    server.publish({"{}", [&made, table] {
                      ++made;
                      return table;
                    }});
    EXPECT_EQ(get(), table);
    EXPECT_EQ(get(), table);
  }
  EXPECT_EQ(made, 2);
  server.publish({"{}", [&made] {
                    ++made;
                    return std::string("never asked for");
                  }});
  server.publish({"{}", {}});
  EXPECT_EQ(get(), "");
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace korvelin::live
