// The RMonitor feed's TCP server in this process, over loopback: what every client gets, the
// cap on clients, and a client that stops reading dropped rather than held in memory, by its
// queue's limit or by the write timeout, whichever comes first.
#include "live/feed_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "support/io_wait.hpp"
#include "support/live_process.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

using korvelin::testing::runUntil;

TEST(FeedServerTest, EveryClientGetsItsGreetingAndWhatIsSentAfter) {
  asio::io_context io;
  int greeted = 0;
  FeedServer server(io, FeedLimits{}, [&] { return "$C,1,\"All\"\r\n$G," + std::to_string(++greeted) + "\r\n"; });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection a(server.port());
  support::Connection b(server.port());
  ASSERT_TRUE(runUntil(io, [&] { return server.clients() == 2; }));
  server.send("$F,9999\r\n");
  std::string textA;
  std::string textB;
  // The reader thread owns the texts until it is done; the server keeps running meanwhile.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    a.readUntil(textA, "$F,9999\r\n");
    b.readUntil(textB, "$F,9999\r\n");
    done = true;
  });
  runUntil(io, [&] { return done.load(); });
  reader.join();
  // Each its own greeting, made as it connected, then the same records.
  EXPECT_EQ(textA.substr(0, 12), "$C,1,\"All\"\r\n");
  EXPECT_NE(textA.find("$F,9999\r\n"), std::string::npos);
  EXPECT_NE(textB.find("$F,9999\r\n"), std::string::npos);
  EXPECT_EQ(greeted, 2);
  const bool aFirst = textA.find("$G,1\r\n") != std::string::npos;
  EXPECT_NE(textB.find(aFirst ? "$G,2\r\n" : "$G,1\r\n"), std::string::npos) << textA << textB;
}

TEST(FeedServerTest, ClientsBeyondTheCapAreClosedAndAClientThatStopsReadingIsDropped) {
  asio::io_context io;
  FeedServer server(io, FeedLimits{2, 64 * 1024}, [] { return std::string(); });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection reading(server.port(), std::chrono::milliseconds(100));
  support::Connection stuck(server.port());
  ASSERT_TRUE(runUntil(io, [&] { return server.clients() == 2; }));
  support::Connection third(server.port(), std::chrono::milliseconds(2000));
  std::string nothing;
  std::atomic<bool> ended{false};
  std::thread closes([&] {
    nothing = third.readAll();
    ended = true;
  });
  EXPECT_TRUE(runUntil(io, [&] { return ended.load(); }));
  closes.join();
  EXPECT_TRUE(third.closed());
  EXPECT_EQ(nothing, "");
  EXPECT_EQ(server.clients(), 2u);

  // Far more than the socket buffers and the queue hold: the client that never reads falls
  // behind and is dropped; the one that reads stays.
  const std::string chunk(16 * 1024, 'x');
  std::size_t read = 0;
  for (int i = 0; i < 2000 && server.clients() == 2; ++i) {
    server.send(chunk);
    io.run_for(std::chrono::milliseconds(1));
    io.restart();
    char buffer[65536];
    for (ssize_t n; (n = ::recv(reading.fd(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) read += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(server.clients(), 1u);
  EXPECT_GT(read, 0u);
  server.stop();
  EXPECT_EQ(server.clients(), 0u);
}

TEST(FeedServerTest, AClientThatStopsReadingIsDroppedByTheWriteTimeoutLongBeforeItsQueueFills) {
  asio::io_context io;
  FeedLimits limits;
  limits.maxQueued = 256 * 1024 * 1024;
  limits.writeTimeout = std::chrono::milliseconds(300);
  FeedServer server(io, limits, [] { return std::string(); });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection reading(server.port(), std::chrono::milliseconds(50));
  support::Connection stuck(server.port());
  ASSERT_TRUE(runUntil(io, [&] { return server.clients() == 2; }));
  // Enough to fill loopback's buffers once, a tiny part of the queue's limit; then only a
  // heartbeat now and then, as between two presses.
  const std::string chunk(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) server.send(chunk);
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> read{0};
  std::thread reader([&] {
    char buffer[65536];
    while (!stop) {
      const ssize_t n = ::recv(reading.fd(), buffer, sizeof buffer, 0);
      if (n > 0) read += static_cast<std::size_t>(n);
    }
  });
  const auto started = std::chrono::steady_clock::now();
  const bool dropped = runUntil(io, [&] {
    server.send("$F,0,\"00:00:00\",\"10:00:00\",\"00:00:00\",\"Green \"\r\n");
    return server.clients() == 1;
  });
  const auto took = std::chrono::steady_clock::now() - started;
  // The reader has had everything and one heartbeat more: it stays.
  EXPECT_TRUE(runUntil(io, [&] { return read > 200 * chunk.size(); }));
  stop = true;
  reader.join();
  EXPECT_TRUE(dropped);
  EXPECT_EQ(server.clients(), 1u);
  EXPECT_GE(took, std::chrono::milliseconds(300));
}

TEST(FeedServerTest, AClientThatFallsBehindAndCatchesUpGetsEveryByteInOrder) {
  asio::io_context io;
  FeedServer server(io, FeedLimits{200, 64 * 1024 * 1024}, [] { return std::string("$I,greeting\r\n"); });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1", 0, &error)) << error;
  support::Connection client(server.port());
  ASSERT_TRUE(runUntil(io, [&] { return server.clients() == 1; }));
  // More than loopback's buffers hold while the client does not read: its socket takes part
  // of a text and the rest waits for it, texts queued behind.
  std::string expected = "$I,greeting\r\n";
  for (int i = 0; i < 300; ++i) {
    const std::string text = "$J," + std::to_string(i) + "," + std::string(30000, static_cast<char>('a' + i % 26)) + "\r\n";
    expected += text;
    server.send(text);
    io.poll();
    io.restart();
  }
  expected += "$F,end\r\n";
  server.send("$F,end\r\n");
  std::string received;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    client.readUntil(received, "$F,end\r\n");
    done = true;
  });
  runUntil(io, [&] { return done.load(); });
  reader.join();
  EXPECT_EQ(server.clients(), 1u);
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the stream differs from what was sent";
}

}  // namespace
}  // namespace korvelin::live
