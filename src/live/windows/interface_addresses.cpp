// The interfaces' addresses on Windows, from GetAdaptersAddresses.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "live/network_address.hpp"

namespace korvelin::live {

std::vector<std::string> interfaceAddresses() {
  std::vector<std::string> addresses;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starts as an overflow so that the loop is entered.
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // When the buffer is too small, the call writes the needed size into size and the next turn
  // resizes to it. Adapters can appear between two calls, so this may happen again; three attempts
  // bound it.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = ::GetAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return addresses;
  // The adapters are linked inside buffer, which must stay unchanged until the walk ends.
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
      continue;
    }
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      char text[INET_ADDRSTRLEN] = {};
      // The query asked for AF_INET only, which makes this cast valid.
      const auto* address = reinterpret_cast<const sockaddr_in*>(unicast->Address.lpSockaddr);
      if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
        addresses.emplace_back(text);
      }
    }
  }
  return addresses;
}

}  // namespace korvelin::live
