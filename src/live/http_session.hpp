// The HTTP session: a connection's requests read one at a time, each answered before the
// next is read, until the client closes, falls silent or asks for /events, whose request
// hands the connection to an event stream.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "live/server_state.hpp"

namespace korvelin::live {

/// One connection's requests and answers, until it closes or becomes an event stream.
class HttpSession final : public Peer, public std::enable_shared_from_this<HttpSession> {
 public:
  /// The session on socket, which holds slot in the caps.
  HttpSession(std::shared_ptr<LiveServer::State> state, boost::asio::ip::tcp::socket socket,
              std::unique_ptr<ConnectionSlot> slot);
  ~HttpSession() override;

  /// Reads the first request.
  void start();

  void close() override;

 private:
  void readRequest();
  void onRequest(boost::beast::error_code error);
  void respondText(boost::beast::http::status status, unsigned version, const char* text,
                   const char* allow = nullptr);
  void respond(boost::beast::http::status status, unsigned version, std::string_view type, Text body,
               bool head, bool keepAlive, const char* allow = nullptr);

  std::shared_ptr<LiveServer::State> state_;
  boost::beast::tcp_stream stream_;
  std::unique_ptr<ConnectionSlot> slot_;
  boost::beast::flat_buffer buffer_{8192};
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  Text body_;
  bool handedOver_ = false;
};

}  // namespace korvelin::live
