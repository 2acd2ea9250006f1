// Opening a listening socket the way both of korvelin-live's servers do.
#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace korvelin::live {

/// Opens acceptor on address (empty: every interface, IPv6 with IPv4 beside it, or IPv4 alone
/// where IPv6 is off) and port, bound and listening. False, with *error set to why, when it
/// cannot; the acceptor is then closed.
bool openListening(boost::asio::ip::tcp::acceptor& acceptor, const std::string& address,
                   std::uint16_t port, std::string* error);

/// The platform's options for acceptor, open and not yet bound: its bind fails while another
/// socket holds the port, and succeeds once only a closed server's connections linger on it.
void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& code);

}  // namespace korvelin::live
