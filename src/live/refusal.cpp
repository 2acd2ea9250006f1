#include "live/refusal.hpp"

#include <array>
#include <chrono>
#include <string>

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace korvelin::live {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::chrono::milliseconds kRefusalTimeout{1000};
// Seconds a refused viewer is asked to wait; the page waits longer each time it is refused.
constexpr const char* kRetryAfter = "2";

class Refusal final : public Peer, public std::enable_shared_from_this<Refusal> {
 public:
  Refusal(std::shared_ptr<LiveServer::State> state, tcp::socket socket)
      : state_(std::move(state)), stream_(std::move(socket)) {
    state_->open.insert(this);
    ++state_->rejecting;
    ++state_->rejected;
  }
  ~Refusal() override {
    state_->open.erase(this);
    --state_->rejecting;
  }

  void start(bool perAddress) {
    response_.result(http::status::service_unavailable);
    response_.version(11);
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    response_.set(http::field::cache_control, "no-store");
    response_.set(http::field::retry_after, kRetryAfter);
    response_.set(http::field::access_control_allow_origin, "*");
    response_.body() = perAddress ? "Too many connections from your address: try again in a moment.\n"
                                  : "Too many viewers: try again in a moment.\n";
    response_.prepare_payload();
    response_.keep_alive(false);
    // One deadline for the whole refusal, so that a client that reads nothing holds its place
    // among the refusals for a second at most.
    stream_.expires_after(kRefusalTimeout);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return;
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->drain();
    });
  }

  void close() override { stream_.close(); }

 private:
  // Reads the request that was not read, until the client closes: a close with unread bytes
  // would reset the connection, and the client could lose the 503 with it.
  void drain() {
    stream_.async_read_some(asio::buffer(sink_), [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (!error) self->drain();
    });
  }

  std::shared_ptr<LiveServer::State> state_;
  beast::tcp_stream stream_;
  http::response<http::string_body> response_;
  std::array<char, 1024> sink_{};
};

}  // namespace

void refuse(std::shared_ptr<LiveServer::State> state, tcp::socket socket, bool perAddress) {
  std::make_shared<Refusal>(std::move(state), std::move(socket))->start(perAddress);
}

}  // namespace korvelin::live
