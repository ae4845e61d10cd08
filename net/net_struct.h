#pragma once

#include <array>

#include "net/cpp_struct.h"
#include "net/frame_layout.h"

namespace quar {

/// The base of every whole message: a record that begins with its command id and can be framed.
class NetStruct : public CppStruct {
 public:
  std::uint16_t cmd = 0;
  static constexpr std::tuple kFields{&NetStruct::cmd};

  /// A frame as the pieces that it is made of, so that it can be copied to where it goes in one pass. The payload
  /// views a buffer of the calling thread's that is valid until the thread builds its next frame.
  struct Frame {
    std::array<std::uint8_t, frame::kHeaderSize> header;
    ByteView payload;
    int padding;  ///< The number of zeros behind the payload.

    /// Gives `append` the frame's bytes, in order, as a few views.
    void WriteTo(const auto& append) const {
      static constexpr std::array<std::uint8_t, 7> kZeros{};
      append(ByteView(header));
      append(payload);
      append(ByteView(kZeros).first(static_cast<std::size_t>(padding)));
    }
  };

  /// Builds the frame, compressed if `boRar` asks for it and the body has more than 24 bytes. It uses only buffers of
  /// the calling thread's, so frames built on other threads hold it up in nothing.
  ///
  /// A `cmd` of 0 becomes the type's `__value`; for a type that declares none it is an `InvalidOperationError`. A
  /// record's writer that builds a frame itself would overwrite the one being built, which is an
  /// `InvalidOperationError` too.
  Frame BuildFrame(bool boRar);

  /// The frame in one array of the calling thread's, of which it is `length` bytes at `offset`, valid until the thread
  /// builds its next frame.
  ByteView GetSendData(bool boRar, int& offset, int& length);
  /// Just the frame.
  ByteView GetSendData(bool boRar);

 protected:
  void ReadFields(ByteView data, int& offset) override;
  void WriteFields() override { sByteArray.WriteUShort(cmd); }

 private:
  void InitCmd();

  static thread_local ByteArray sSendByteArray;
};

}  // namespace quar
