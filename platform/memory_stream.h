#pragma once

#include <istream>

#include "platform/bytes.h"

namespace quar {

/// A readable stream over bytes that it takes over without a copy. It cannot seek.
class MemoryStream : private std::streambuf, public std::istream {
 public:
  explicit MemoryStream(Bytes bytes) : std::istream(this), m_bytes(std::move(bytes)) {
    char* const begin = reinterpret_cast<char*>(m_bytes.data());
    setg(begin, begin, begin + m_bytes.size());
  }

 private:
  Bytes m_bytes;
};

}  // namespace quar
