// The live page's web server: one io_context, one thread, every connection a chain of
// asynchronous operations, so a viewer costs a socket and a few buffers, never a thread. It
// serves only its own routes, reads nothing from the disk, and changes nothing. Its sessions
// are in server_state.hpp and the files it names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

namespace korvelin::live {

/// The limits that keep a viewer from holding the server up.
struct ServerLimits {
  /// Open connections beyond this get 503 and are closed.
  std::size_t maxConnections = 1000;
  /// Open connections from one address (an IPv6 client's /64) beyond this get 503 too, so
  /// that one client cannot hold the places every other viewer needs. A phone holds two
  /// or three (the page, its event stream, a download); a desktop browser up to six.
  std::size_t maxPerAddress = 16;
  /// How long a connection may stay silent in a request or between requests; the event
  /// stream has none (its viewers only listen).
  std::chrono::milliseconds idleTimeout{15000};
  /// How long one write may take before the viewer is dropped, the event stream's included.
  std::chrono::milliseconds writeTimeout{30000};
  /// The request line and the headers together; more gets 431.
  std::uint32_t headerLimit = 8192;
  /// A comment on the event stream this often, so that proxies and phones keep it open and a
  /// vanished viewer is noticed.
  std::chrono::milliseconds keepAlive{15000};
};

/// What the routes serve; every publish replaces the document and the lap table.
struct Content {
  std::string json;                 ///< /standings.json, and each message of /events.
  std::function<std::string()> csv;  ///< Makes /laps.csv, when it is asked for.
  /// When given, the message of /events in json's place: what changed since the message
  /// before. A viewer that connects, or that missed a message, gets the whole state instead.
  std::string change{};
};

/// The figures the benchmark and the tests read.
struct ServerCounts {
  std::size_t connections = 0;  ///< Open connections, the event streams among them, not the refused.
  std::size_t viewers = 0;      ///< Open event streams.
  std::uint64_t rejected = 0;   ///< Connections turned away past a cap.
  std::uint64_t published = 0;  ///< The id of the latest message.
};

class LiveServer {
 public:
  /// A server whose page is page (the same bytes for every viewer). currentJson, when given,
  /// makes the document afresh for /standings.json and for a viewer's first message, so that
  /// its clock is the time of the request, not of the last publish.
  LiveServer(boost::asio::io_context& io, ServerLimits limits, std::string page,
             std::function<std::string()> currentJson = {});
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  /// Starts listening on address (empty: every interface, IPv6 and IPv4) and port (0: one
  /// the system picks). False, and *error set, when it cannot.
  bool listen(const std::string& address, std::uint16_t port, std::string* error);
  /// The port listened on.
  std::uint16_t port() const;

  /// Replaces what the routes serve and sends the change (or the document) to every event
  /// stream as the next message. A viewer still busy with an older message when a newer one
  /// comes gets the whole state after it, in place of the messages it missed.
  void publish(Content content);

  /// Serves sheet (a whole HTML document) at /meeting from now on, in place of the one before;
  /// until the first, /meeting is not found.
  void serveMeeting(std::string sheet);

  /// Stops accepting and closes every connection.
  void stop();

  ServerCounts counts() const;

  /// The server's state, shared with its sessions (in server_state.hpp).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace korvelin::live
