// The address the machine has on its network, for the page's address shown to the operator.
#pragma once

#include <string>
#include <vector>

namespace korvelin::live {

/// The IPv4 addresses of the machine's interfaces that are up, loopback left out, in the
/// system's order.
std::vector<std::string> interfaceAddresses();

/// The address a phone on the same network reaches this machine at: the one the machine
/// would send from towards other networks, else the first private address of an interface
/// that is up (a laptop's own hotspot has no route out), else any, else 127.0.0.1.
std::string networkAddress();

}  // namespace korvelin::live
