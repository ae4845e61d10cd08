#include "net/zlip_tool.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/errors.h"

namespace quar {
namespace {

constexpr std::size_t kLimit = ZlipTool::kMaxInflatedSize;

std::uint32_t SizeOf(ByteView bytes) { return static_cast<std::uint32_t>(bytes.size()); }

void RequireCompressed(int result) {
  if (result != Z_OK) throw IoError("cannot compress: zlib's result is " + std::to_string(result));
}

Bytes Inflate(ByteView bytes, std::size_t expectedSize) {
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = SizeOf(bytes);
  int result = expectedSize <= kLimit ? inflateInit(&stream) : Z_BUF_ERROR;
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> end(&stream, &inflateEnd);

  // The expected size is only the sender's word, so room is made as the data really comes.
  Bytes data;
  for (std::size_t room = std::min(expectedSize, bytes.size() * 16) + 64; result == Z_OK && data.size() <= kLimit;
       room *= 2) {
    data.reserve(room < kLimit ? room : kLimit + 1);
    data.resize(data.capacity());
    stream.next_out = data.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(data.size() - stream.total_out);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_OK && stream.avail_out > 0) break;
  }
  if (result != Z_STREAM_END || stream.total_out > kLimit) throw FormatError("the zlib stream is damaged or too large");
  data.resize(stream.total_out);
  return data;
}

Bytes InflateThroughSlots(ByteView bytes, std::uint32_t& originLen) {
  const bool known = originLen != 0;
  const std::size_t guess = std::clamp<std::size_t>(bytes.size() * (bytes.size() <= 1 << 20 ? 20 : 2), 1, kLimit);
  int result = Z_BUF_ERROR;
  for (std::size_t room = known ? originLen : guess; room <= kLimit; room = std::min(room * 2, kLimit)) {
    Bytes data(room);
    originLen = SizeOf(data);
    result = ZlipTool::Uncompress(data, originLen, bytes, SizeOf(bytes));
    if (result == Z_OK) return data;
    if (known || result != Z_BUF_ERROR || room == kLimit) break;
  }
  return {static_cast<std::uint8_t>(result)};
}

}  // namespace

ZlipTool::delegate_compress ZlipTool::Compress;
ZlipTool::delegate_compress2 ZlipTool::Compress2;
ZlipTool::delegate_compressBound ZlipTool::CompressBound;
ZlipTool::delegate_uncompress ZlipTool::Uncompress;

Bytes ZlipTool::ZipToByte(ByteView bytes, std::uint32_t& originLen) {
  if (useZlib()) return InflateThroughSlots(bytes, originLen);
  Bytes data = Inflate(bytes, originLen);
  originLen = SizeOf(data);
  return data;
}

Bytes ZlipTool::ByteToZip(ByteView bytes) {
  Bytes stream;
  if (useZlib()) {
    std::uint32_t length = CompressBound(SizeOf(bytes));
    stream.resize(length);
    RequireCompressed(Compress(stream, length, bytes, SizeOf(bytes)));
    stream.resize(length);
  } else {
    AppendDeflated(stream, bytes);
  }
  return stream;
}

void ZlipTool::AppendDeflated(Bytes& to, ByteView bytes) {
  const std::size_t start = to.size();
  uLongf length = compressBound(bytes.size());
  to.resize(start + length);
  RequireCompressed(compress(&to[start], &length, bytes.data(), bytes.size()));
  to.resize(start + length);
}

}  // namespace quar
