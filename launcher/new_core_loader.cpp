#include "launcher/new_core_loader.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "platform/base/byte_reader.h"

namespace quar {

// Every transform reverses the bytes, which undoes itself.
bool NewCoreLoader::EncriptCode(std::uint8_t bExType, MutableByteView code) {
  if (bExType >= giMaxRandom || code.empty()) return false;
  std::ranges::reverse(code);
  return true;
}

void NewCoreLoader::EncodeDllFile(MutableByteView code, Bytes& context) {
  const Md5Digest digest = Md5(code);
  const auto transform = static_cast<std::uint8_t>(std::random_device()() % giMaxRandom);
  EncriptCode(transform, code);  // It refuses empty code, whose container then never decodes.

  Bytes container;
  AppendLittle(container, static_cast<std::int32_t>(digest.size()));
  AppendLittle(container, static_cast<std::int32_t>(code.size()));
  AppendLittle(container, transform);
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
  const ByteView stored = reader.Take(codeLength);

  Bytes code(stored.begin(), stored.end());
  if (!RecoverCode(transform, code) || !std::ranges::equal(Md5(code), digest)) return std::nullopt;
  return code;
}

std::optional<CodeModule> NewCoreLoader::DecodeDllFile(ByteView CodeContext) {
  const auto code = DecodeDllFile2(CodeContext);
  return code ? std::optional(CodeRuntime::LoadModule(*code)) : std::nullopt;
}

std::string NewCoreLoader::GetMd5(ByteView bytes) { return GetMd5(Md5(bytes)); }
std::string NewCoreLoader::GetMd5(const Md5Digest& digest) { return fmt::format("{:X}", fmt::join(digest, "")); }

}  // namespace quar
