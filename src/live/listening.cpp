/*
 * Each attempt is one chain of steps, in which the first failure skips the rest and closes the
 * acceptor so that another attempt can open it. An empty address gets two attempts, a given one
 * just one. The error text describes the last attempt made.
 */
#include "live/listening.hpp"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/v6_only.hpp>

namespace korvelin::live {

bool openListening(boost::asio::ip::tcp::acceptor& acceptor, const std::string& address,
                   std::uint16_t port, std::string* error) {
  namespace asio = boost::asio;
  using tcp = asio::ip::tcp;
  boost::system::error_code code;
  auto open = [&](const tcp::endpoint& endpoint, bool dualStack) {
    code = {};
    acceptor.open(endpoint.protocol(), code);
    // This has to come between open and bind: where the system defaults to IPv6 only, IPv4 clients
    // could not connect without it.
    if (!code && dualStack) acceptor.set_option(asio::ip::v6_only(false), code);
    if (!code) setListeningOptions(acceptor, code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
      // Closing reports into its own variable, so code still holds the reason the attempt failed.
      boost::system::error_code ignored;
      acceptor.close(ignored);
    }
    return !code;
  };
  if (address.empty()) {
    if (open(tcp::endpoint(asio::ip::address_v6::any(), port), true) ||
        open(tcp::endpoint(asio::ip::address_v4::any(), port), false)) {
      return true;
    }
  } else {
    const asio::ip::address bindAddress = asio::ip::make_address(address, code);
    if (code) {
      *error = "'" + address + "' is no IP address";
      return false;
    }
    if (open(tcp::endpoint(bindAddress, port), false)) return true;
  }
  // The words the C library has for it, also where the system's message table has none
  // (wine's has none for the socket errors).
  const std::string why =
      code == boost::asio::error::address_in_use ? "Address already in use" : code.message();
  *error = "cannot listen on port " + std::to_string(port) + ": " + why;
  return false;
}

}  // namespace korvelin::live
