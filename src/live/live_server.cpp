#include "live/live_server.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "live/listening.hpp"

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

constexpr std::string_view kKeepAliveComment = ":\n\n";
// Connections being turned away at one time; beyond this they are closed without a word.
constexpr std::size_t kMaxRejecting = 64;
constexpr std::chrono::milliseconds kRejectTimeout{1000};
constexpr std::chrono::milliseconds kAcceptRetry{100};

using Text = std::shared_ptr<const std::string>;

}  // namespace

class Session;

struct LiveServer::State : std::enable_shared_from_this<LiveServer::State> {
  State(asio::io_context& context, ServerLimits serverLimits, std::string pageText,
        std::function<std::string()> currentJson)
      : io(context),
        limits(serverLimits),
        page(std::make_shared<const std::string>(std::move(pageText))),
        fresh(std::move(currentJson)),
        acceptor(context),
        retry(context),
        keepAlive(context) {}

  void accept();
  void tickKeepAlive();
  void addViewer(Session* viewer);
  void removeViewer(Session* viewer);
  // The document as of now.
  Text currentJson() const { return fresh ? std::make_shared<const std::string>(fresh()) : json; }

  asio::io_context& io;
  ServerLimits limits;
  Text page;
  std::function<std::string()> fresh;
  Text json = std::make_shared<const std::string>("{}");
  // The lap table, made at its first request after a publish: few ask for it, and every
  // press changes it.
  std::function<std::string()> makeCsv;
  Text csv;
  Text currentCsv() {
    if (!csv) csv = std::make_shared<const std::string>(makeCsv ? makeCsv() : std::string());
    return csv;
  }
  Text message;  // the latest event, as a viewer that connects now gets it first
  std::uint64_t id = 0;
  std::uint64_t rejected = 0;
  std::size_t rejecting = 0;
  bool stopped = false;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  asio::steady_timer keepAlive;
  std::unordered_set<Session*> sessions;
  // The event streams, side by side in memory for the walk over all of them that each
  // message makes; each knows its place, so that one that goes leaves in constant time.
  std::vector<Session*> viewers;
  Text keepAliveText = std::make_shared<const std::string>(kKeepAliveComment);
};

namespace {

// The event stream's message for a document: its id and its one line of data.
Text eventMessage(std::uint64_t id, const std::string& json, bool first) {
  std::string text = first ? "retry: 2000\n" : "";
  text += "id: " + std::to_string(id) + "\ndata: " + json + "\n\n";
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

// One connection: requests read one at a time, each answered before the next is read, or an
// event stream that lasts until the viewer goes.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(std::shared_ptr<LiveServer::State> state, tcp::socket socket)
      : state_(std::move(state)), stream_(std::move(socket)) {}

  ~Session() {
    state_->sessions.erase(this);
    state_->removeViewer(this);
    if (rejecting_) --state_->rejecting;
  }

  void start() {
    state_->sessions.insert(this);
    readRequest();
  }

  // Answers 503 without reading the request and closes.
  void reject() {
    rejecting_ = true;
    ++state_->rejecting;
    ++state_->rejected;
    stream_.expires_after(kRejectTimeout);
    respond(http::status::service_unavailable, 11, "text/plain; charset=utf-8",
            std::make_shared<const std::string>("Too many viewers: try again in a moment.\n"),
            false, false);
  }

  // Queues message for the event stream: written now, or after the write in progress, in
  // place of any message still waiting (each message holds the whole state).
  void send(Text message) {
    if (!streaming_) return;
    pending_ = std::move(message);
    writeNext();
  }

  // Sends the keep-alive comment unless a message is on its way anyway; drops the viewer
  // when its write has not gone out within the write timeout.
  void keepAlive() {
    if (streaming_ && writing_ &&
        std::chrono::steady_clock::now() - writeStarted_ > state_->limits.writeTimeout) {
      close();
      return;
    }
    if (streaming_ && !writing_ && !pending_) send(state_->keepAliveText);
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

 private:
  void readRequest() {
    parser_.emplace();
    parser_->header_limit(state_->limits.headerLimit);
    stream_.expires_after(state_->limits.idleTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->onRequest(error);
                            });
  }

  void onRequest(beast::error_code error) {
    if (error == http::error::header_limit) {
      respondText(http::status::request_header_fields_too_large, 11,
                  "The request line and headers are too long.\n");
      return;
    }
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset ||
        error == asio::error::eof) {
      return;  // the viewer went, or said nothing for too long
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
    std::string_view path = request.target();
    if (const std::size_t query = path.find('?'); query != std::string_view::npos) {
      path = path.substr(0, query);
    }
    if (path == "/" || path == "/index.html") {
      respond(http::status::ok, version, "text/html; charset=utf-8", state_->page, head, keepAlive);
    } else if (path == "/standings.json") {
      respond(http::status::ok, version, "application/json", state_->currentJson(), head,
              keepAlive);
    } else if (path == "/laps.csv") {
      respond(http::status::ok, version, "text/csv; charset=utf-8; header=present", state_->currentCsv(),
              head, keepAlive);
    } else if (path == "/events") {
      if (head) {
        respond(http::status::ok, version, "text/event-stream", nullptr, true, keepAlive);
      } else {
        startStream(version);
      }
    } else {
      respondText(http::status::not_found, version, "No such page here.\n");
    }
  }

  void respondText(http::status status, unsigned version, const char* text,
                   const char* allow = nullptr) {
    respond(status, version, "text/plain; charset=utf-8", std::make_shared<const std::string>(text),
            false, false, allow);
  }

  void respond(http::status status, unsigned version, std::string_view type, Text body, bool head,
               bool keepAlive, const char* allow = nullptr) {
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
    response->content_length(body_->size());
    response->keep_alive(keepAlive);
    if (!rejecting_) stream_.expires_after(state_->limits.writeTimeout);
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

  void startStream(unsigned version) {
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, version);
    response->set(http::field::content_type, "text/event-stream");
    response->set(http::field::cache_control, "no-store");
    response->set(http::field::access_control_allow_origin, "*");
    response->set("X-Accel-Buffering", "no");
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
    stream_.expires_after(state_->limits.writeTimeout);
    http::async_write_header(
        stream_, *serializer,
        [self = shared_from_this(), response, serializer](beast::error_code error, std::size_t) {
          if (error) return;
          self->stream_.expires_never();
          // Writes to the stream try the socket at once and never wait on it (see writeNext).
          beast::error_code ignored;
          self->stream_.socket().non_blocking(true, ignored);
          self->streaming_ = true;
          self->state_->addViewer(self.get());
          // Every connect gets the whole state at once.
          self->send(eventMessage(self->state_->id, *self->state_->currentJson(), true));
          self->watchForClose();
        });
  }

  // Sends the pending message. A viewer that keeps up has room in its socket for the whole
  // message, which then goes in one send at once, with no handler to run afterwards: a press
  // makes one send for each of hundreds of viewers and nothing more. Only what the socket
  // did not take waits for it asynchronously.
  void writeNext() {
    if (writing_ || !pending_) return;
    Text message = std::move(pending_);
    pending_.reset();
    beast::error_code error;
    const std::size_t sent = stream_.socket().write_some(asio::buffer(*message), error);
    if (error && error != asio::error::would_block && error != asio::error::try_again) {
      streaming_ = false;
      close();
      return;
    }
    if (sent == message->size()) return;
    writing_ = true;
    writeStarted_ = std::chrono::steady_clock::now();
    writingNow_ = std::move(message);
    // On the socket itself, with no timer per write: a press goes to hundreds of viewers, and
    // the keep-alive tick drops a viewer whose write has hung for longer than the limit.
    asio::async_write(stream_.socket(), asio::buffer(*writingNow_) + sent,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        self->writing_ = false;
                        self->writingNow_.reset();
                        if (error) {
                          self->close();
                          return;
                        }
                        self->writeNext();
                      });
  }

  // An event stream's viewer sends nothing; a read that ends tells that it went.
  void watchForClose() {
    stream_.socket().async_read_some(
        asio::buffer(sink_), [self = shared_from_this()](beast::error_code error, std::size_t) {
          if (error) {
            self->streaming_ = false;
            self->state_->removeViewer(self.get());
            self->close();
            return;
          }
          self->watchForClose();
        });
  }

  std::shared_ptr<LiveServer::State> state_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{8192};
  std::optional<http::request_parser<http::empty_body>> parser_;
  Text body_;
  Text pending_;
  Text writingNow_;
  bool streaming_ = false;
  bool writing_ = false;
  bool rejecting_ = false;
  static constexpr std::size_t kNotViewing = static_cast<std::size_t>(-1);
  std::size_t viewerIndex_ = kNotViewing;  // the place in state_->viewers
  friend struct LiveServer::State;
  std::chrono::steady_clock::time_point writeStarted_;
  std::array<char, 256> sink_{};
};

void LiveServer::State::accept() {
  acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
    if (self->stopped || error == asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, say: try again in a moment rather than at once.
      self->retry.expires_after(kAcceptRetry);
      self->retry.async_wait([self](beast::error_code waitError) {
        if (!waitError) self->accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (self->sessions.size() >= self->limits.maxConnections) {
      if (self->rejecting < kMaxRejecting) {
        std::make_shared<Session>(self, std::move(socket))->reject();
      } else {
        ++self->rejected;
      }
    } else {
      std::make_shared<Session>(self, std::move(socket))->start();
    }
    self->accept();
  });
}

void LiveServer::State::addViewer(Session* viewer) {
  if (viewer->viewerIndex_ != Session::kNotViewing) return;
  viewer->viewerIndex_ = viewers.size();
  viewers.push_back(viewer);
}

void LiveServer::State::removeViewer(Session* viewer) {
  const std::size_t index = viewer->viewerIndex_;
  if (index == Session::kNotViewing) return;
  viewers[index] = viewers.back();
  viewers[index]->viewerIndex_ = index;
  viewers.pop_back();
  viewer->viewerIndex_ = Session::kNotViewing;
}

void LiveServer::State::tickKeepAlive() {
  keepAlive.expires_after(limits.keepAlive);
  keepAlive.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || self->stopped) return;
    for (Session* viewer : std::vector<Session*>(self->viewers)) viewer->keepAlive();
    self->tickKeepAlive();
  });
}

LiveServer::LiveServer(asio::io_context& io, ServerLimits limits, std::string page,
                       std::function<std::string()> currentJson)
    : state_(std::make_shared<State>(io, limits, std::move(page), std::move(currentJson))) {}

LiveServer::~LiveServer() { stop(); }

bool LiveServer::listen(const std::string& address, std::uint16_t port, std::string* error) {
  if (!openListening(state_->acceptor, address, port, error)) return false;
  state_->accept();
  state_->tickKeepAlive();
  return true;
}

std::uint16_t LiveServer::port() const {
  beast::error_code ignored;
  return state_->acceptor.local_endpoint(ignored).port();
}

void LiveServer::publish(Content content) {
  state_->json = std::make_shared<const std::string>(std::move(content.json));
  state_->makeCsv = std::move(content.csv);
  state_->csv.reset();
  ++state_->id;
  // One message, its id and data lines built once, shared by every viewer's write. A send
  // only starts a write, whose end comes later from the io_context, so no viewer leaves the
  // list during the walk.
  const Text message = eventMessage(state_->id, *state_->json, false);
  for (Session* viewer : state_->viewers) viewer->send(message);
}

void LiveServer::stop() {
  if (state_->stopped) return;
  state_->stopped = true;
  beast::error_code ignored;
  state_->acceptor.close(ignored);
  state_->retry.cancel();
  state_->keepAlive.cancel();
  for (Session* session : std::unordered_set<Session*>(state_->sessions)) session->close();
}

ServerCounts LiveServer::counts() const {
  return {state_->sessions.size(), state_->viewers.size(), state_->rejected, state_->id};
}

}  // namespace korvelin::live
