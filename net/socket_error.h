#pragma once

#include <string>
#include <system_error>

namespace quar {

/// Why a connection closed, in the numbering of Windows Sockets.
enum class SocketError {
  SocketError = -1,  ///< Any failure that has no code of its own here.
  Success = 0,
  OperationAborted = 995,  ///< A follow-up send could not be started.
  IOPending = 997,         ///< A send could not be started.
  AccessDenied = 10013,    ///< A send failed.
  InvalidArgument = 10022,
  ProtocolOption = 10042,  ///< A frame's size was out of range.
  AddressNotAvailable = 10049,
  NetworkDown = 10050,
  NetworkUnreachable = 10051,
  ConnectionAborted = 10053,
  ConnectionReset = 10054,
  NotConnected = 10057,
  Shutdown = 10058,
  TimedOut = 10060,
  ConnectionRefused = 10061,
  HostUnreachable = 10065,
  TypeNotFound = 10109,  ///< Closes without calling `OnDisConnected`.
  NoRecovery = 11003,    ///< A handler threw.
  NoData = 11004,        ///< The peer closed, or the socket failed.
};

/// Its name; the number for a code that has none.
std::string ToString(SocketError error);

/// The code of a system error; `SocketError::SocketError` for one that has no code here.
SocketError SocketErrorOf(const std::error_code& error);

}  // namespace quar
