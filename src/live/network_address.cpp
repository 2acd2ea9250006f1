/*
 * Settles on one IPv4 address by falling through three sources: the system's routing table, the
 * listed interfaces, then a fixed loopback address. A failure in one source is not reported; it
 * only hands over to the next.
 */
#include "live/network_address.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

bool isPrivate(const asio::ip::address_v4& address) {
  // The mask keeps the upper four bits, so the second byte may be 16 to 31: 172.20 gives 20 & 0xF0
  // = 16 and matches, 172.32 gives 32 and does not.
  const auto bytes = address.to_bytes();
  return bytes[0] == 10 || (bytes[0] == 172 && (bytes[1] & 0xF0) == 16) ||
         (bytes[0] == 192 && bytes[1] == 168);
}

// The source address of the route to other networks. Connecting a datagram socket sends
// nothing; it only picks the route.
std::string routedAddress() {
  asio::io_context io;
  asio::ip::udp::socket socket(io);
  boost::system::error_code error;
  socket.open(asio::ip::udp::v4(), error);
  if (!error) socket.connect({asio::ip::make_address_v4("192.0.2.1"), 9}, error);
  if (error) return {};
  const auto local = socket.local_endpoint(error);
  if (error || local.address().is_unspecified() || local.address().is_loopback()) return {};
  return local.address().to_string();
}

}  // namespace

std::string networkAddress() {
  if (std::string routed = routedAddress(); !routed.empty()) return routed;
  const std::vector<std::string> addresses = interfaceAddresses();
  for (const std::string& text : addresses) {
    // With an error code passed, text that does not parse is skipped instead of throwing.
    boost::system::error_code error;
    const auto address = asio::ip::make_address_v4(text, error);
    if (!error && isPrivate(address)) return text;
  }
  return addresses.empty() ? "127.0.0.1" : addresses.front();
}

}  // namespace korvelin::live
