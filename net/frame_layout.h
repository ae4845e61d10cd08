#pragma once

#include <cstdint>

/// A frame is an int32 size, a zero byte, a flag byte, its payload, and zeros up to a multiple of 8.
///
/// The payload of a plain frame is the body, and the size counts that and the zeros. The payload of a compressed frame
/// is the body's int32 length and its zlib stream, and the size counts only the stream.
namespace quar::frame {

inline constexpr int kHeaderSize = 6;
inline constexpr int kFlagOffset = 5;
inline constexpr std::uint8_t kCompressedFlag = 0x80;
inline constexpr int kLengthFieldSize = 4;

/// Bodies up to this length are not worth compressing.
inline constexpr int kLongestPlainBody = 24;
/// The most that the header and its size may add up to.
inline constexpr int kLargest = 20 << 20;

constexpr int RoundUp(int length) { return (length + 7) / 8 * 8; }

}  // namespace quar::frame
