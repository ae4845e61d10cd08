#pragma once

#include <istream>

#include "platform/base/bytes.h"

namespace quar {

/// A readable stream over bytes that it takes over without a copy. It cannot seek.
class MemoryStream : private std::streambuf, public std::istream {
 public:
  explicit MemoryStream(Bytes bytes) : std::istream(this), m_bytes(std::move(bytes)) {
    char* const begin = reinterpret_cast<char*>(m_bytes.data());
    setg(begin, begin, begin + m_bytes.size());
  }

  /// Hands over the bytes not read yet, without a copy when none has been read, and leaves the stream at its end.
  Bytes TakeRest() {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + (gptr() - eback()));
    setg(nullptr, nullptr, nullptr);
    return std::move(m_bytes);
  }

 private:
  Bytes m_bytes;
};

}  // namespace quar
