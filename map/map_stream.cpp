/*
 * Binds, clears and repositions the buffer that the reader and the writer work on.
 */
#include "map/map_stream.h"

#include <algorithm>

#include "platform/base/errors.h"

namespace quar {

void MapStream::Bind(SharedBytes data, int length) {
  // Checked before any member changes, so a refused length leaves the stream as it was.
  CheckRange(0, length, data ? data->size() : 0);
  m_pData = std::move(data);
  m_nLength = length;
  m_nCurPosi = 0;
}

void MapStream::Close() {
  // This must come before Bind, after which Counted is empty.
  std::ranges::fill(Counted(), 0);
  Bind(nullptr, 0);
}

bool MapStream::Seek(int posi) {
  if (posi < 0 || posi > m_nLength) return false;
  m_nCurPosi = posi;
  return true;
}

void MapStream::IncPosi(int length) {
  m_nCurPosi += length;
  if (m_nCurPosi > m_nLength) throw Error("");
}

}  // namespace quar
