#include "net/socket_error.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace quar {
namespace {

struct Known {
  SocketError code;
  const char* name;
  int systemError = -1;
};

constexpr auto kKnown = std::to_array<Known>({
    {SocketError::SocketError, "SocketError"},
    {SocketError::Success, "Success", 0},
    {SocketError::OperationAborted, "OperationAborted", ECANCELED},
    {SocketError::IOPending, "IOPending"},
    {SocketError::AccessDenied, "AccessDenied", EACCES},
    {SocketError::InvalidArgument, "InvalidArgument", EINVAL},
    {SocketError::ProtocolOption, "ProtocolOption", ENOPROTOOPT},
    {SocketError::AddressNotAvailable, "AddressNotAvailable", EADDRNOTAVAIL},
    {SocketError::NetworkDown, "NetworkDown", ENETDOWN},
    {SocketError::NetworkUnreachable, "NetworkUnreachable", ENETUNREACH},
    {SocketError::ConnectionAborted, "ConnectionAborted", ECONNABORTED},
    {SocketError::ConnectionReset, "ConnectionReset", ECONNRESET},
    {SocketError::NotConnected, "NotConnected", ENOTCONN},
    {SocketError::Shutdown, "Shutdown", EPIPE},
    {SocketError::TimedOut, "TimedOut", ETIMEDOUT},
    {SocketError::ConnectionRefused, "ConnectionRefused", ECONNREFUSED},
    {SocketError::HostUnreachable, "HostUnreachable", EHOSTUNREACH},
    {SocketError::TypeNotFound, "TypeNotFound"},
    {SocketError::NoRecovery, "NoRecovery"},
    {SocketError::NoData, "NoData"},
});

}  // namespace

std::string ToString(SocketError error) {
  const auto* const known = std::ranges::find(kKnown, error, &Known::code);
  return known != kKnown.end() ? known->name : std::to_string(static_cast<int>(error));
}

SocketError SocketErrorOf(const std::error_code& error) {
  const auto* const known = std::ranges::find(kKnown, error.value(), &Known::systemError);
  return known != kKnown.end() ? known->code : SocketError::SocketError;
}

}  // namespace quar
