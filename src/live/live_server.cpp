// The server itself: the accept loop that gives each connection its place or its refusal, the
// keep-alive tick, and the publish that goes to every event stream.
#include "live/live_server.hpp"

#include <utility>
#include <vector>

#include "live/event_stream.hpp"
#include "live/http_session.hpp"
#include "live/listening.hpp"
#include "live/refusal.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr std::string_view kKeepAliveComment = ":\n\n";
// Connections being turned away at one time; beyond this they are closed without a word.
constexpr std::size_t kMaxRejecting = 64;
constexpr std::chrono::milliseconds kAcceptRetry{100};

}  // namespace

// Makes the key under which connections are counted per client. An IPv4 client reaching a
// dual-stack socket arrives as a mapped IPv6 address and is turned back, so both forms share one
// count. For other IPv6 addresses bytes 8 to 15 are zeroed, so hosts with the same first 64 bits
// count as one.
std::string clientKey(const asio::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const asio::ip::address_v6 v6 = address.to_v6();
  if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
  asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

ConnectionSlot::ConnectionSlot(std::shared_ptr<LiveServer::State> state, std::string client)
    : state_(std::move(state)), client_(std::move(client)) {
  ++state_->slots;
  ++state_->perClient[client_];
}

ConnectionSlot::~ConnectionSlot() {
  --state_->slots;
  const auto held = state_->perClient.find(client_);
  // Dropping the entry at zero keeps the map to clients that hold a slot now, not each one ever
  // seen.
  if (held != state_->perClient.end() && --held->second == 0) state_->perClient.erase(held);
}

LiveServer::State::State(asio::io_context& context, ServerLimits serverLimits, std::string pageText,
                         std::function<std::string()> currentJson)
    : io(context),
      limits(serverLimits),
      page(std::make_shared<const std::string>(std::move(pageText))),
      fresh(std::move(currentJson)),
      json(std::make_shared<const std::string>("{}")),
      acceptor(context),
      retry(context),
      keepAlive(context),
      keepAliveText(std::make_shared<const std::string>(kKeepAliveComment)) {}

Text LiveServer::State::currentJson() const {
  return fresh ? std::make_shared<const std::string>(fresh()) : json;
}

// Built at the first request after a publish and then shared. It carries the id of the last
// publish, so the next change sent follows it directly.
Text LiveServer::State::wholeMessage() {
  if (!whole) whole = eventMessage(id, *currentJson(), false);
  return whole;
}

Text LiveServer::State::currentCsv() {
  if (!csv) csv = std::make_shared<const std::string>(makeCsv ? makeCsv() : std::string());
  return csv;
}

std::unique_ptr<ConnectionSlot> LiveServer::State::takeSlot(const std::string& client,
                                                            bool* perAddress) {
  // The count is compared before the new slot is added: with a limit of 16, a client holding 15
  // gets its sixteenth and the next is refused. perAddress tells the caller which refusal applies,
  // and wins when both limits are reached.
  const auto held = perClient.find(client);
  *perAddress = held != perClient.end() && held->second >= limits.maxPerAddress;
  if (*perAddress || slots >= limits.maxConnections) return nullptr;
  return std::make_unique<ConnectionSlot>(shared_from_this(), client);
}

// Keeps one accept pending: the handler starts the next as its last step, or leaves that to the
// retry timer after an error. The captured pointer keeps the state alive until the handler has
// run.
void LiveServer::State::accept() {
  acceptor.async_accept([self = shared_from_this()](ErrorCode error, tcp::socket socket) {
    if (self->stopped || error == asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, say: try again in a moment rather than at once.
      self->retry.expires_after(kAcceptRetry);
      self->retry.async_wait([self](ErrorCode waitError) {
        if (!waitError) self->accept();
      });
      return;
    }
    ErrorCode ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    // If the peer has already gone, this gives an unspecified address instead of throwing.
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    bool perAddress = false;
    if (auto slot = self->takeSlot(clientKey(peer.address()), &perAddress)) {
      std::make_shared<HttpSession>(self, std::move(socket), std::move(slot))->start();
    } else if (self->rejecting < kMaxRejecting) {
      refuse(self, std::move(socket), perAddress);
    } else {
      // Nothing takes the socket here, so it closes when the handler returns.
      ++self->rejected;
    }
    self->accept();
  });
}

void LiveServer::State::addViewer(EventStream* viewer) {
  if (viewer->viewerIndex != EventStream::kNotViewing) return;
  viewer->viewerIndex = viewers.size();
  viewers.push_back(viewer);
}

// Removes in constant time by moving the last viewer into the gap: taking index 0 from A, B, C
// leaves C, B, with C's index now 0. The viewer's own index is cleared last because, when it is
// itself the last one, the lines above write to it.
void LiveServer::State::removeViewer(EventStream* viewer) {
  const std::size_t index = viewer->viewerIndex;
  if (index == EventStream::kNotViewing) return;
  viewers[index] = viewers.back();
  viewers[index]->viewerIndex = index;
  viewers.pop_back();
  viewer->viewerIndex = EventStream::kNotViewing;
}

void LiveServer::State::tickKeepAlive() {
  keepAlive.expires_after(limits.keepAlive);
  keepAlive.async_wait([self = shared_from_this()](ErrorCode error) {
    if (error || self->stopped) return;
    // Walks a copy, so a viewer that leaves the list during its keep-alive does not upset the
    // loop.
    for (EventStream* viewer : std::vector<EventStream*>(self->viewers)) viewer->keepAlive();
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

// Asks the socket itself, so a server told to listen on port 0 reports the port the system picked.
std::uint16_t LiveServer::port() const {
  ErrorCode ignored;
  return state_->acceptor.local_endpoint(ignored).port();
}

// The cached table and whole message are dropped and the id raised before anything is sent, so a
// viewer connecting afterwards gets a message built for the new id. With an empty change the full
// JSON goes to the viewers instead.
void LiveServer::publish(Content content) {
  state_->json = std::make_shared<const std::string>(std::move(content.json));
  state_->makeCsv = std::move(content.csv);
  state_->csv.reset();
  state_->whole.reset();
  ++state_->id;
  // One message, its id and data lines built once, shared by every viewer's write. A send
  // only starts a write, whose end comes later from the io_context, so no viewer leaves the
  // list during the walk.
  const Text message =
      eventMessage(state_->id, content.change.empty() ? *state_->json : content.change, false);
  for (EventStream* viewer : state_->viewers) viewer->send(message);
}

void LiveServer::serveMeeting(std::string sheet) {
  // Puts a new string in place rather than altering the old one, so whoever still holds the
  // earlier pointer keeps its text intact.
  state_->meeting = std::make_shared<const std::string>(std::move(sheet));
}

void LiveServer::stop() {
  if (state_->stopped) return;
  // Set before anything is closed, because handlers already queued check it and then start no
  // further accept or tick. It also makes the destructor's call harmless after an explicit stop.
  state_->stopped = true;
  ErrorCode ignored;
  state_->acceptor.close(ignored);
  state_->retry.cancel();
  state_->keepAlive.cancel();
  // The copy keeps the loop valid if closing a peer takes it out of the open set.
  for (Peer* peer : std::unordered_set<Peer*>(state_->open)) peer->close();
}

ServerCounts LiveServer::counts() const {
  return {state_->slots, state_->viewers.size(), state_->rejected, state_->id};
}

}  // namespace korvelin::live
