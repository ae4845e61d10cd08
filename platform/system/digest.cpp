#include "platform/system/digest.h"

#include <limits>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "platform/base/errors.h"

namespace quar {

namespace {

void Check(int result) {
  if (result != 1) throw InvalidOperationError("MD5 is not available");
}

}  // namespace

Md5Digest Md5(ByteView bytes) {
  Md5Hasher hasher;
  hasher.Add(bytes);
  return hasher.Finish();
}

Md5Hasher::Md5Hasher() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
  Check(m_context ? EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) : 0);
}

void Md5Hasher::Add(ByteView bytes) { Check(EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size())); }

Md5Digest Md5Hasher::Finish() {
  Md5Digest digest{};
  Check(EVP_DigestFinal_ex(m_context.get(), digest.data(), nullptr));
  return digest;
}

std::string Md5Hex(ByteView bytes) { return fmt::format("{:02x}", fmt::join(Md5(bytes), "")); }

std::uint32_t Crc32(ByteView bytes) { return static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size())); }

/// OpenSSL counts in `int`, and Base64 text is a third longer than its bytes.
constexpr std::size_t kLargestBase64 = std::size_t{std::numeric_limits<int>::max() / 4} * 3;

std::string ToBase64(ByteView bytes) {
  if (bytes.size() > kLargestBase64) throw OverflowError("too many bytes for Base64");
  std::string text((bytes.size() + 2) / 3 * 4, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  return text;
}

Bytes FromBase64(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });

  // OpenSSL takes "=" anywhere and counts it as data, so the form is checked here.
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string padding = text.substr(std::min(text.find_first_not_of(kAlphabet), text.size()));
  if (text.size() % 4 != 0 || !std::string_view("==").starts_with(padding)) throw FormatError("the text is not Base64");

  if (text.size() > std::size_t{std::numeric_limits<int>::max()}) throw OverflowError("too much Base64 text");
  Bytes bytes(text.size() / 4 * 3);
  EVP_DecodeBlock(bytes.data(), AsBytes(text).data(), static_cast<int>(text.size()));
  bytes.resize(bytes.size() - padding.size());
  return bytes;
}

}  // namespace quar
