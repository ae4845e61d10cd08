#pragma once

#include "net/zero_array_struct.h"

namespace quar {

/// A script's message with an opaque payload and, in its header, a range of that payload to scramble. The range and
/// the last payload received are process-wide, so one thread at a time.
class stLuaMsgPack : public Message<stLuaMsgPack> {
 public:
  static constexpr std::uint16_t __value = 0x0A06;

  static int encStart;
  static int encEnd;           ///< Behind the range.
  static std::uint8_t encKey;  ///< Follows from the range at each `ParseMsg` and `GetData`.
  static Bytes sMsgBytes;      ///< Begins with the last payload received, as it came.
  static int sMsgLength;
  static stLuaMsgPack sMsgPackParser;  ///< For scripts to reuse.

  std::uint8_t flag = 0;
  ZeroArrayStruct<std::uint8_t> data;
  /// These lack the range, so they are not the wire form: read a pack with `ParseMsg`, never with `SetData`.
  static constexpr std::tuple kFields{&stLuaMsgPack::flag, &stLuaMsgPack::data};

  stLuaMsgPack() = default;
  explicit stLuaMsgPack(ByteView bytes) { ParseMsg(bytes); }

  /// The payload goes to `sMsgBytes`; of `data` only the count is set. A body that is too short is an
  /// `OutOfRangeError`, and nothing changes.
  void ParseMsg(ByteView bytes);

  /// Writes the payload as it is, and only then flips its range in `data`. So the first send goes out unscrambled.
  void GetData() override;
};

}  // namespace quar
