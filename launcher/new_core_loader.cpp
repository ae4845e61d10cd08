#include "launcher/new_core_loader.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "platform/byte_reader.h"

namespace quar {

void NewCoreLoader::EncodeDllFile(MutableByteView code, Bytes& context) {
  const Md5Digest digest = Md5(code);
  std::ranges::reverse(code);

  Bytes container;
  AppendLittle(container, static_cast<std::int32_t>(digest.size()));
  AppendLittle(container, static_cast<std::int32_t>(code.size()));
  AppendLittle(container, static_cast<std::uint8_t>(std::random_device()() % giMaxRandom));
  Append(container, digest);
  Append(container, code);
  context = std::move(container);
}

std::optional<Bytes> NewCoreLoader::DecodeDllFile2(ByteView CodeContext) {
  if (CodeContext.size() < 4) return std::nullopt;
  ByteReader reader(CodeContext);
  const auto digestLength = reader.Read<std::int32_t>();
  const auto codeLength = reader.Read<std::int32_t>();
  const auto transform = reader.Read<std::uint8_t>();
  const ByteView digest = reader.Take(digestLength);
  const ByteView reversed = reader.Take(codeLength);

  Bytes code(reversed.rbegin(), reversed.rend());
  if (transform >= giMaxRandom || code.empty() || !std::ranges::equal(Md5(code), digest)) return std::nullopt;
  return code;
}

std::optional<CodeModule> NewCoreLoader::DecodeDllFile(ByteView CodeContext) {
  const auto code = DecodeDllFile2(CodeContext);
  return code ? std::optional(CodeRuntime::LoadModule(*code)) : std::nullopt;
}

std::string NewCoreLoader::GetMd5(ByteView bytes) { return fmt::format("{:X}", fmt::join(Md5(bytes), "")); }

}  // namespace quar
