#pragma once

#include <string>

#include "platform/base/bytes.h"
#include "platform/engine/engine_object.h"
#include "platform/text/unicode.h"

namespace quar {

/// An asset that the headless engine keeps as the bytes it came as.
class PlainAsset : public EngineObject {
 public:
  PlainAsset(std::string name, Bytes data) : EngineObject(std::move(name)), m_data(std::move(data)) {}

  const Bytes& Data() const { return m_data; }

 private:
  Bytes m_data;
};

struct TextAsset final : PlainAsset {
  using PlainAsset::PlainAsset;

  /// Without a byte-order mark.
  std::string Text() const { return std::string(AsText(WithoutUtf8Bom(Data()))); }
};

struct Shader final : PlainAsset {
  using PlainAsset::PlainAsset;
};

struct Font final : PlainAsset {
  using PlainAsset::PlainAsset;
};

}  // namespace quar
