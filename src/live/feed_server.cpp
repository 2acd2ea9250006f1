#include "live/feed_server.hpp"

#include <array>
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "live/listening.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Text = std::shared_ptr<const std::string>;
using ErrorCode = boost::system::error_code;

constexpr std::chrono::milliseconds kAcceptRetry{100};

}  // namespace

class FeedClient;

struct FeedServer::State : std::enable_shared_from_this<FeedServer::State> {
  State(asio::io_context& io, FeedLimits limits, std::function<std::string()> greeting)
      : io(io), acceptor(io), retry(io), writeCheck(io), limits(limits), greeting(std::move(greeting)) {}

  void accept();
  void checkWrites();

  asio::io_context& io;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  asio::steady_timer writeCheck;
  FeedLimits limits;
  std::function<std::string()> greeting;
  std::unordered_set<std::shared_ptr<FeedClient>> clients;
  bool stopped = false;
};

// One listening client: the texts queued for it, written one after the other, and a read that
// only waits for its end.
class FeedClient : public std::enable_shared_from_this<FeedClient> {
 public:
  FeedClient(tcp::socket socket, std::shared_ptr<FeedServer::State> server)
      : socket_(std::move(socket)), server_(std::move(server)) {}

  void start(Text greeting) {
    ErrorCode ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    // Writes try the socket at once and never wait on it (see write).
    socket_.non_blocking(true, ignored);
    read();
    queue(std::move(greeting));
  }

  void queue(Text text) {
    if (closed_ || text->empty()) return;
    queued_ += text->size();
    if (queued_ > server_->limits.maxQueued) {
      close();
      return;
    }
    pending_.push_back(std::move(text));
    if (!writing_) write();
  }

  // Drops the client when its write has waited longer than the limit at now.
  void checkWrite(std::chrono::steady_clock::time_point now) {
    if (writing_ && now - writeStarted_ > server_->limits.writeTimeout) close();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    ErrorCode ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    pending_.clear();
    server_->clients.erase(shared_from_this());
  }

 private:
  // Sends what is queued. A client that keeps up has room in its socket for each text, which
  // then goes in one send at once, with no handler to run afterwards; only what the socket
  // did not take waits for it asynchronously.
  void write() {
    while (!pending_.empty()) {
      const std::string& text = *pending_.front();
      ErrorCode error;
      offset_ += socket_.write_some(asio::buffer(text) + offset_, error);
      if (error && error != asio::error::would_block && error != asio::error::try_again) {
        close();
        return;
      }
      if (offset_ < text.size()) break;
      sent();
    }
    if (pending_.empty()) return;
    writing_ = true;
    writeStarted_ = std::chrono::steady_clock::now();
    Text text = pending_.front();
    asio::async_write(socket_, asio::buffer(*text) + offset_,
                      [self = shared_from_this(), text](const ErrorCode& error, std::size_t) {
                        self->written(error);
                      });
  }

  // The text at the front of the queue has gone.
  void sent() {
    queued_ -= pending_.front()->size();
    offset_ = 0;
    pending_.pop_front();
  }

  void written(const ErrorCode& error) {
    writing_ = false;
    if (closed_) return;
    if (error) {
      close();
      return;
    }
    sent();
    write();
  }

  void read() {
    socket_.async_read_some(asio::buffer(input_), [self = shared_from_this()](const ErrorCode& error,
                                                                              std::size_t) {
      if (self->closed_) return;
      if (error) {
        self->close();
        return;
      }
      self->read();  // What a client sends means nothing to the feed.
    });
  }

  tcp::socket socket_;
  std::shared_ptr<FeedServer::State> server_;
  std::deque<Text> pending_;
  std::size_t queued_ = 0;
  std::size_t offset_ = 0;  // what of the front text has gone
  bool writing_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point writeStarted_;  // when the socket last stopped taking
  std::array<char, 512> input_{};
};

void FeedServer::State::accept() {
  acceptor.async_accept([self = shared_from_this()](const ErrorCode& error, tcp::socket socket) {
    if (self->stopped) return;
    if (error) {
      // Out of descriptors or a passing fault: try again shortly rather than spin.
      self->retry.expires_after(kAcceptRetry);
      self->retry.async_wait([self](const ErrorCode& e) {
        if (!e && !self->stopped) self->accept();
      });
      return;
    }
    if (self->clients.size() >= self->limits.maxClients) {
      ErrorCode ignored;
      socket.close(ignored);
    } else {
      auto client = std::make_shared<FeedClient>(std::move(socket), self);
      self->clients.insert(client);
      client->start(std::make_shared<const std::string>(self->greeting()));
    }
    self->accept();
  });
}

// One timer for every client, not one per write: the check runs at a fraction of the limit,
// so a client that stopped reading goes at most a quarter of the limit late.
void FeedServer::State::checkWrites() {
  writeCheck.expires_after(limits.writeTimeout / 4);
  writeCheck.async_wait([self = shared_from_this()](const ErrorCode& error) {
    if (error || self->stopped) return;
    const auto now = std::chrono::steady_clock::now();
    const std::vector<std::shared_ptr<FeedClient>> clients(self->clients.begin(), self->clients.end());
    for (const auto& client : clients) client->checkWrite(now);
    self->checkWrites();
  });
}

FeedServer::FeedServer(asio::io_context& io, FeedLimits limits, std::function<std::string()> greeting)
    : state_(std::make_shared<State>(io, limits, std::move(greeting))) {}

FeedServer::~FeedServer() { stop(); }

bool FeedServer::listen(const std::string& address, std::uint16_t port, std::string* error) {
  if (!openListening(state_->acceptor, address, port, error)) {
    *error = "the RMonitor feed: " + *error;
    return false;
  }
  state_->accept();
  state_->checkWrites();
  return true;
}

std::uint16_t FeedServer::port() const {
  ErrorCode ignored;
  return state_->acceptor.local_endpoint(ignored).port();
}

void FeedServer::send(std::string records) {
  if (records.empty()) return;
  // One text shared by every client's queue. The walk is over a copy, since a client that
  // falls behind leaves the set as it is sent to; a vector, which costs less to fill than a
  // set to copy.
  const Text text = std::make_shared<const std::string>(std::move(records));
  const std::vector<std::shared_ptr<FeedClient>> clients(state_->clients.begin(),
                                                         state_->clients.end());
  for (const auto& client : clients) client->queue(text);
}

void FeedServer::stop() {
  if (state_->stopped) return;
  state_->stopped = true;
  ErrorCode ignored;
  state_->acceptor.close(ignored);
  state_->retry.cancel();
  state_->writeCheck.cancel();
  const auto clients = state_->clients;
  for (const auto& client : clients) client->close();
}

std::size_t FeedServer::clients() const { return state_->clients.size(); }

}  // namespace korvelin::live
