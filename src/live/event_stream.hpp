// The event stream: what a request for /events becomes. It writes the whole state at once
// and then every message the server publishes (each what changed since the one before), the
// whole state in place of messages it could not write in time, and reads only to learn that
// the viewer went.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include <boost/beast/core/tcp_stream.hpp>

#include "live/server_state.hpp"

namespace korvelin::live {

/// One viewer's event stream, from its response's head to the viewer's going.
class EventStream final : public Peer, public std::enable_shared_from_this<EventStream> {
 public:
  /// The stream on socket, whose request for /events has been read; slot
  /// is the connection's place in the caps, kept until the stream ends.
  EventStream(std::shared_ptr<LiveServer::State> state, boost::asio::ip::tcp::socket socket,
              std::unique_ptr<ConnectionSlot> slot);
  ~EventStream() override;

  /// Writes the response's head (HTTP/version), then the first message: the whole state, or
  /// for a viewer that had the message of id lastSeen and reconnects, the messages after it
  /// when the server still has them all.
  void start(unsigned version, std::optional<std::uint64_t> lastSeen);

  /// Queues message: written now, or after the write in progress. When a message is waiting
  /// already, the whole state takes the place of both: each message after the first tells only
  /// what changed since the one before, and the viewer would miss one.
  void send(Text message);

  /// Sends the keep-alive comment unless a message is on its way anyway; drops the viewer
  /// when its write has not gone out within the write timeout.
  void keepAlive();

  void close() override;

  /// The place in the server's list of viewers, or kNotViewing.
  std::size_t viewerIndex = kNotViewing;
  static constexpr std::size_t kNotViewing = static_cast<std::size_t>(-1);

 private:
  void writeNext();
  void watchForClose();

  std::shared_ptr<LiveServer::State> state_;
  boost::beast::tcp_stream stream_;
  std::unique_ptr<ConnectionSlot> slot_;
  Text pending_;
  Text writingNow_;
  bool streaming_ = false;
  bool writing_ = false;
  std::chrono::steady_clock::time_point writeStarted_;
  std::array<char, 256> sink_{};
};

/// The event stream's message for a document: its id and its one line of data; the first
/// also tells the browser how long to wait before it reconnects.
Text eventMessage(std::uint64_t id, const std::string& json, bool first);

}  // namespace korvelin::live
