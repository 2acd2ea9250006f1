#include "live/event_stream.hpp"

#include <utility>

#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

namespace korvelin::live {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

}  // namespace

Text eventMessage(std::uint64_t id, const std::string& json, bool first) {
  std::string text = first ? "retry: 2000\n" : "";
  text += "id: " + std::to_string(id) + "\ndata: " + json + "\n\n";
  return std::make_shared<const std::string>(std::move(text));
}

EventStream::EventStream(std::shared_ptr<LiveServer::State> state, tcp::socket socket,
                         std::unique_ptr<ConnectionSlot> slot)
    : state_(std::move(state)), stream_(std::move(socket)), slot_(std::move(slot)) {
  state_->open.insert(this);
}

EventStream::~EventStream() {
  state_->open.erase(this);
  state_->removeViewer(this);
}

void EventStream::start(unsigned version, std::optional<std::uint64_t> lastSeen) {
  auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, version);
  response->set(http::field::content_type, "text/event-stream");
  response->set(http::field::cache_control, "no-store");
  response->set(http::field::access_control_allow_origin, "*");
  response->set("X-Accel-Buffering", "no");
  auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
  stream_.expires_after(state_->limits.writeTimeout);
  http::async_write_header(
      stream_, *serializer,
      [self = shared_from_this(), response, serializer, lastSeen](beast::error_code error,
                                                                  std::size_t) {
        if (error) return;
        self->stream_.expires_never();
        // Writes to the stream try the socket at once and never wait on it (see writeNext).
        beast::error_code ignored;
        self->stream_.socket().non_blocking(true, ignored);
        self->streaming_ = true;
        self->state_->addViewer(self.get());
        // Every connect gets the whole state at once, or what it missed since it went.
        self->send(self->state_->firstMessage(lastSeen));
        self->watchForClose();
      });
}

void EventStream::send(Text message) {
  if (!streaming_) return;
  pending_ = pending_ ? state_->wholeMessage() : std::move(message);
  writeNext();
}

void EventStream::keepAlive() {
  if (streaming_ && writing_ &&
      std::chrono::steady_clock::now() - writeStarted_ > state_->limits.writeTimeout) {
    close();
    return;
  }
  if (streaming_ && !writing_ && !pending_) send(state_->keepAliveText);
}

void EventStream::close() {
  streaming_ = false;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
}

// A viewer that keeps up has room in its socket for the whole message, which then goes in one
// send at once, with no handler to run afterwards: a press makes one send for each of
// hundreds of viewers and nothing more. Only what the socket did not take waits for it
// asynchronously.
void EventStream::writeNext() {
  if (writing_ || !pending_) return;
  Text message = std::move(pending_);
  pending_.reset();
  beast::error_code error;
  const std::size_t sent = stream_.socket().write_some(asio::buffer(*message), error);
  if (error && error != asio::error::would_block && error != asio::error::try_again) {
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
                    [self = shared_from_this()](beast::error_code writeError, std::size_t) {
                      self->writing_ = false;
                      self->writingNow_.reset();
                      if (writeError) {
                        self->close();
                        return;
                      }
                      self->writeNext();
                    });
}

// An event stream's viewer sends nothing; a read that ends tells that it went.
void EventStream::watchForClose() {
  stream_.socket().async_read_some(
      asio::buffer(sink_), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
          self->state_->removeViewer(self.get());
          self->close();
          return;
        }
        self->watchForClose();
      });
}

}  // namespace korvelin::live
