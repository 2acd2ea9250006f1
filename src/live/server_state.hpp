// Inside the live page's web server: the state its sessions share, and the place each open
// connection holds in the caps. Three kinds of session work on it, one job each: the HTTP
// session (http_session.hpp) reads requests and answers them, the event stream
// (event_stream.hpp) is what a request for /events becomes, and the refusal (refusal.hpp)
// answers 503 to a connection past a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "live/live_server.hpp"

namespace korvelin::live {

using Text = std::shared_ptr<const std::string>;

class EventStream;

/// An open connection, whatever session has it; the server closes every one when it stops.
class Peer {
 public:
  virtual ~Peer() = default;
  /// Closes the connection; its pending operations end with an error.
  virtual void close() = 0;
};

/// The key under which the cap per address counts a client: an IPv4 address (mapped into
/// IPv6 or not) as it is, an IPv6 address by its /64 network, which one phone's changing
/// private addresses share.
std::string clientKey(const boost::asio::ip::address& address);

class ConnectionSlot;

/// What the accept loop, the sessions and the publishing share, on the server's one thread.
struct LiveServer::State : std::enable_shared_from_this<LiveServer::State> {
  State(boost::asio::io_context& context, ServerLimits serverLimits, std::string pageText,
        std::function<std::string()> currentJson);

  void accept();
  void tickKeepAlive();
  /// A place for a connection from client, or none when the connection is past a cap.
  /// *perAddress tells, when there is none, whether it is the client's own cap.
  std::unique_ptr<ConnectionSlot> takeSlot(const std::string& client, bool* perAddress);
  void addViewer(EventStream* viewer);
  void removeViewer(EventStream* viewer);
  /// The document as of now.
  Text currentJson() const;
  /// The whole state as the latest message, for a viewer that missed messages: made at the
  /// first such viewer after a publish, shared by the others.
  Text wholeMessage();
  /// The lap table, made at its first request after a publish: few ask for it, and every
  /// press changes it.
  Text currentCsv();

  boost::asio::io_context& io;
  ServerLimits limits;
  Text page;
  std::function<std::string()> fresh;
  Text json;
  std::function<std::string()> makeCsv;
  Text csv;
  Text whole;  ///< wholeMessage(), once made for the latest id.
  Text meeting;  ///< The day's sheet at /meeting; null without one.
  std::uint64_t id = 0;
  std::uint64_t rejected = 0;
  std::size_t rejecting = 0;  ///< Refusals under way.
  std::size_t slots = 0;      ///< Connections holding a place, the event streams among them.
  std::unordered_map<std::string, std::size_t> perClient;  ///< Places held, by client key.
  bool stopped = false;
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer retry;
  boost::asio::steady_timer keepAlive;
  std::unordered_set<Peer*> open;
  /// The event streams, side by side in memory for the walk over all of them that each
  /// message makes; each knows its place, so that one that goes leaves in constant time.
  std::vector<EventStream*> viewers;
  Text keepAliveText;
};

/// A connection's place in the caps, held from its accept to its close and passed on from
/// the HTTP session to the event stream it becomes; giving it back frees the place.
class ConnectionSlot {
 public:
  ConnectionSlot(std::shared_ptr<LiveServer::State> state, std::string client);
  ~ConnectionSlot();
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  std::shared_ptr<LiveServer::State> state_;
  std::string client_;
};

}  // namespace korvelin::live
