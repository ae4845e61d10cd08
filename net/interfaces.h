#pragma once

#include <string>

#include "platform/base/bytes.h"

// What a record, or the game's code around it, can declare about itself.
namespace quar {

/// `NetMsgPoolManager` refuses such a record.
struct ICannotPool {};

/// A counted array clears such an element before it reuses it.
struct IClear {
  virtual ~IClear() = default;
  virtual void Clear() = 0;
};

/// A record that wants to finish its own state once a hand-written reader has filled its fields.
struct INetMsgParsePost {
  virtual ~INetMsgParsePost() = default;
  /// After a registered reader has filled the record; not after the reader that follows from its fields.
  virtual void OnPostParseSet() = 0;
  /// For the game to call.
  virtual void OnPostParseGet() = 0;
};

/// A base for the game's message handlers.
class ClientCmdBase {
 public:
  virtual ~ClientCmdBase() = default;
  virtual void msgParse(ByteView bytes) = 0;

 protected:
  ClientCmdBase() = default;
};

/// A text that the game attaches to something of its own.
class StringValueAttribute {
 public:
  explicit StringValueAttribute(std::u16string value) : m_value(std::move(value)) {}
  const std::u16string& StringValue() const { return m_value; }

 private:
  std::u16string m_value;
};

}  // namespace quar
