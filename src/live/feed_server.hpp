// The RMonitor feed's TCP server: scoreboards and results apps, up to a cap, connect and
// listen. It runs on the live page's io_context, every client a chain of asynchronous writes
// of texts shared by all of them, so a client costs a socket and a queue, never a thread. It
// reads nothing from its clients but their end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

namespace korvelin::live {

/// The feed's default port, the one timing systems send the protocol on.
inline constexpr std::uint16_t kDefaultFeedPort = 50000;

/// The limits that keep a client from holding the feed up.
struct FeedLimits {
  /// Clients beyond this are closed as soon as they connect.
  std::size_t maxClients = 200;
  /// Bytes waiting for one client; a client that falls further behind is dropped.
  std::size_t maxQueued = 4 * 1024 * 1024;
  /// How long a write may wait for a client that does not read before the client is
  /// dropped: a scoreboard that hangs must not hold its queue and its place for hours.
  std::chrono::milliseconds writeTimeout{10000};
};

class FeedServer {
 public:
  /// A feed whose greeting, made afresh for each client as it connects, is the whole state.
  FeedServer(boost::asio::io_context& io, FeedLimits limits, std::function<std::string()> greeting);
  ~FeedServer();
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  /// Starts listening on address (empty: every interface, IPv6 and IPv4) and port (0: one
  /// the system picks). False, and *error set, when it cannot.
  bool listen(const std::string& address, std::uint16_t port, std::string* error);
  /// The port listened on.
  std::uint16_t port() const;

  /// Sends records to every client, after whatever it is still being sent.
  void send(std::string records);

  /// Stops accepting and closes every client.
  void stop();

  /// The clients connected.
  std::size_t clients() const;

  /// The server's state, shared with its clients (inside feed_server.cpp).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace korvelin::live
