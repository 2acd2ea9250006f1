/*
 * Answers one connection's requests in a loop of asynchronous steps: a header read, a choice by
 * method and path, a write, then the next read or a shutdown of the sending side. No step starts
 * before the last has finished, so the parser, the buffer and the body serve one operation at a
 * time. The handler of each step holds a shared pointer to the session, which therefore ends once
 * a handler returns without starting another step, unless something else still holds it. A GET of
 * /events leaves the loop and gives the socket and the slot away.
 */
#include "live/http_session.hpp"

#include <utility>

#include "live/event_stream.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The page may run its own inline script and styles and talk to this server; it can fetch
// nothing from anywhere else, which at a track without internet would only hang.
constexpr std::string_view kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace

HttpSession::HttpSession(std::shared_ptr<LiveServer::State> state, tcp::socket socket,
                         std::unique_ptr<ConnectionSlot> slot)
    : state_(std::move(state)), stream_(std::move(socket)), slot_(std::move(slot)) {
  // The set gets a plain pointer, which keeps nothing alive, so the destructor must take it out
  // again.
  state_->open.insert(this);
}

HttpSession::~HttpSession() { state_->open.erase(this); }

void HttpSession::start() { readRequest(); }

void HttpSession::close() {
  // After the handover the socket has been released from stream_, and nothing here is left to shut
  // down.
  if (handedOver_) return;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  // Closing cancels a read or write in progress; its handler still runs, with an error, and starts
  // nothing more.
  stream_.close();
}

void HttpSession::readRequest() {
  // A parser serves one message only, so each request gets a new one. buffer_ stays, since it may
  // already hold the first bytes of the next request.
  parser_.emplace();
  parser_->header_limit(state_->limits.headerLimit);
  // One deadline for the whole header, the wait for its first byte included; bytes trickling in do
  // not extend it.
  stream_.expires_after(state_->limits.idleTimeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->onRequest(error);
                          });
}

void HttpSession::onRequest(beast::error_code error) {
  // Tested before the general error below, which would answer 400 instead. No version has been
  // reliably read yet, so 11, HTTP/1.1, is used.
  if (error == http::error::header_limit) {
    respondText(http::status::request_header_fields_too_large, 11,
                "The request line and headers are too long.\n");
    return;
  }
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset ||
      error == asio::error::eof) {
    return;  // the client went, or said nothing for too long
  }
  if (error) {
    respondText(http::status::bad_request, 11, "The request cannot be read.\n");
    return;
  }
  const auto& request = parser_->get();
  const unsigned version = request.version();
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    respondText(http::status::method_not_allowed, version,
                "Only GET and HEAD: this server is read-only.\n", "GET, HEAD");
    return;
  }
  // A request with a body is answered, and the connection closed instead of reading it.
  const bool keepAlive = request.keep_alive() && parser_->is_done();
  // A view into the parser's request, valid until readRequest replaces the parser. The query is
  // cut off: "/laps.csv?x=1" is served as "/laps.csv".
  std::string_view path = request.target();
  if (const std::size_t query = path.find('?'); query != std::string_view::npos) {
    path = path.substr(0, query);
  }
  if (path == "/" || path == "/index.html") {
    respond(http::status::ok, version, "text/html; charset=utf-8", state_->page, head, keepAlive);
  } else if (path == "/standings.json") {
    respond(http::status::ok, version, "application/json", state_->currentJson(), head, keepAlive);
  } else if (path == "/laps.csv") {
    respond(http::status::ok, version, "text/csv; charset=utf-8; header=present",
            state_->currentCsv(), head, keepAlive);
  } else if (path == "/meeting" && state_->meeting) {
    respond(http::status::ok, version, "text/html; charset=utf-8", state_->meeting, head,
            keepAlive);
  } else if (path == "/events") {
    if (head) {
      respond(http::status::ok, version, "text/event-stream", nullptr, true, keepAlive);
    } else {
      // The connection and its place in the caps go to the stream; this session ends here.
      handedOver_ = true;
      std::make_shared<EventStream>(state_, stream_.release_socket(), std::move(slot_))->start(version);
    }
  } else {
    respondText(http::status::not_found, version, "No such page here.\n");
  }
}

void HttpSession::respondText(http::status status, unsigned version, const char* text,
                              const char* allow) {
  // keepAlive is false: after a failed parse the buffer's position is unknown, and no further
  // request could be read from it.
  respond(status, version, "text/plain; charset=utf-8", std::make_shared<const std::string>(text),
          false, false, allow);
}

void HttpSession::respond(http::status status, unsigned version, std::string_view type, Text body,
                          bool head, bool keepAlive, const char* allow) {
  // The response's span only points at the bytes, so body_ must own them until the write ends. A
  // null body becomes an empty one.
  body_ = body ? std::move(body) : std::make_shared<const std::string>();
  auto response = std::make_shared<http::response<http::span_body<const char>>>(status, version);
  response->set(http::field::content_type, type);
  response->set(http::field::cache_control, "no-store");
  response->set("X-Content-Type-Options", "nosniff");
  if (type.substr(0, 9) == "text/html") {
    response->set("Content-Security-Policy", kPagePolicy);
  } else {
    response->set(http::field::access_control_allow_origin, "*");
  }
  if (type.substr(0, 8) == "text/csv") {
    response->set(http::field::content_disposition, "inline; filename=\"laps.csv\"");
  }
  if (allow != nullptr) response->set(http::field::allow, allow);
  if (!head) response->body() = {body_->data(), body_->size()};
  // Taken from body_, not from the span, which stays empty for HEAD: a 1200-byte page gives
  // Content-Length 1200 with no body.
  response->content_length(body_->size());
  response->keep_alive(keepAlive);
  stream_.expires_after(state_->limits.writeTimeout);
  // async_write keeps only a reference to the response, so the handler's capture keeps it alive.
  http::async_write(stream_, *response,
                    [self = shared_from_this(), response, keepAlive](beast::error_code error,
                                                                     std::size_t) {
                      self->body_.reset();
                      if (error) return;
                      if (keepAlive) {
                        self->readRequest();
                      } else {
                        beast::error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      }
                    });
}

}  // namespace korvelin::live
