#pragma once

#include <optional>
#include <string>

#include "platform/system/code_runtime.h"
#include "platform/system/digest.h"

namespace quar {

/// A container that holds a code module with its digest; docs/formats.md has its layout.
class NewCoreLoader {
 public:
  /// The number of transforms that a container can name. All of them reverse the bytes.
  static constexpr int giMaxRandom = 30;

  /// Transforms in place, so `code` is left reversed.
  static void EncodeDllFile(MutableByteView code, Bytes& context);

  /// None when the container has fewer than 4 bytes, no code, an unknown transform or a wrong digest. Lengths that it
  /// cannot hold are an `OutOfRangeError`.
  static std::optional<Bytes> DecodeDllFile2(ByteView CodeContext);
  /// The same, and then loads the code. Main thread only.
  static std::optional<CodeModule> DecodeDllFile(ByteView CodeContext);
  static std::optional<CodeModule> LoadDllFile(ByteView codeContext) { return DecodeDllFile(codeContext); }

  /// The digest as version lists spell it: upper-case hex, each byte without a leading zero.
  /// Published lists use this form, so it is 16 to 32 characters long and must not be padded.
  static std::string GetMd5(ByteView bytes);
  static std::string GetMd5(const Md5Digest& digest);
  static Md5Digest GetMd5Bytes(ByteView bytes) { return Md5(bytes); }

 private:
  // Apply transform `bExType` when writing and when reading. False, and nothing done, for a number that names no
  // transform or for no bytes.
  static bool EncriptCode(std::uint8_t bExType, MutableByteView code);
  static bool RecoverCode(std::uint8_t bExType, MutableByteView code) { return EncriptCode(bExType, code); }
};

}  // namespace quar
