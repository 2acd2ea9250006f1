// The answer to a connection past a cap: 503 with Retry-After, written without reading the
// request, then the connection drained and closed, all within a second.
#pragma once

#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "live/server_state.hpp"

namespace korvelin::live {

/// Turns socket away; perAddress says whether its own address has too many connections or
/// the server as a whole has.
void refuse(std::shared_ptr<LiveServer::State> state, boost::asio::ip::tcp::socket socket,
            bool perAddress);

}  // namespace korvelin::live
