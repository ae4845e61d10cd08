#pragma once

#include "net/net_struct.h"

namespace quar::test {

/// A message whose body is exactly the given bytes.
struct BlobMessage : NetStruct {
  explicit BlobMessage(Bytes content) : body(std::move(content)) { cmd = 1; }
  void GetData() override { sByteArray.WriteBytes(body); }
  Bytes Frame(bool compress) { return ToBytes(GetSendData(compress)); }

  Bytes body;
};

}  // namespace quar::test
