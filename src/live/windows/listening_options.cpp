// The listening socket's options on Windows. There SO_REUSEADDR would let a second server bind
// a port another one listens on (or fail with "access denied" when the other is not its
// own), so it is left off: without it a port with only TIME_WAIT connections can be bound
// anyway. SO_EXCLUSIVEADDRUSE makes the bind fail with "address in use" whatever options the
// socket holding the port has.
#include <winsock2.h>

#include "live/listening.hpp"

namespace korvelin::live {

void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& code) {
  using Exclusive = boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  acceptor.set_option(Exclusive(true), code);
}

}  // namespace korvelin::live
