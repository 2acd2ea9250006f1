// The listening socket's options on POSIX systems: SO_REUSEADDR lets a restarted server bind
// its port while the last one's connections are in TIME_WAIT, and never lets two sockets
// listen on one port.
#include "live/listening.hpp"

namespace korvelin::live {

void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& code) {
  acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), code);
}

}  // namespace korvelin::live
