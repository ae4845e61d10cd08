#pragma once

#include "net/cpp_struct.h"

namespace quar {

/// The base of every whole message: a record that begins with its command id and can be framed.
class NetStruct : public CppStruct {
 public:
  std::uint16_t cmd = 0;
  static constexpr std::tuple kFields{&NetStruct::cmd};

  /// Builds the frame, compressed if `boRar` asks for it and the body has more than 24 bytes. It returns a shared
  /// array, of which the frame is `length` bytes at `offset`, valid until the next frame is built.
  ///
  /// A `cmd` of 0 becomes the type's `__value`; for a type that declares none it is an `InvalidOperationError`.
  ByteView GetSendData(bool boRar, int& offset, int& length);
  /// Just the frame.
  ByteView GetSendData(bool boRar);

 protected:
  void ReadFields(ByteView data, int& offset) override;
  void WriteFields() override { sByteArray.WriteUShort(cmd); }

 private:
  void InitCmd();

  static ByteArray sSendByteArray;
};

}  // namespace quar
