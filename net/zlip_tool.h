#pragma once

#include <functional>

#include <zlib.h>  // The levels and result codes, from `Z_OK` to `Z_VERSION_ERROR`, are zlib's own.

#include "platform/base/bytes.h"

namespace quar {

/// Whole arrays to and from zlib streams. Any thread may use it.
///
/// It works through our own zlib unless the game fills the function slots, which it must do once, all together and
/// before any use. The two ways report failure differently.
class ZlipTool {
 public:
  using delegate_compress =
      std::function<int(MutableByteView dest, std::uint32_t& destLen, ByteView source, std::uint32_t sourceLen)>;
  using delegate_compress2 = std::function<int(MutableByteView dest, std::uint32_t& destLen, ByteView source,
                                               std::uint32_t sourceLen, int level)>;
  using delegate_compressBound = std::function<std::uint32_t(std::uint32_t sourceLen)>;
  using delegate_uncompress = delegate_compress;

  static constexpr std::uint32_t kMaxInflatedSize = 256 << 20;

  static delegate_compress Compress;
  static delegate_compress2 Compress2;
  static delegate_compressBound CompressBound;
  static delegate_uncompress Uncompress;
  static bool useZlib() { return Compress != nullptr; }

  /// `originLen` is the expected length, or 0 when that is unknown, and becomes the length of the data.
  ///
  /// Our own way returns exactly the data; a stream that is damaged, or that inflates or is said to inflate beyond
  /// `kMaxInflatedSize`, is a `FormatError`. Through the slots the array may be longer than the data, and a failure is
  /// an array of one byte that holds zlib's result, `Z_BUF_ERROR` where the data would pass the limit.
  static Bytes ZipToByte(ByteView bytes, std::uint32_t& originLen);
  /// A result other than `Z_OK`, in either way, is an `IoError`: a cut stream must not pass for a whole one.
  static Bytes ByteToZip(ByteView bytes);

  /// Always by our own way, at the default level.
  static void AppendDeflated(Bytes& to, ByteView bytes);
};

}  // namespace quar
