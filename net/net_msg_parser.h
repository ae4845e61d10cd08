#pragma once

#include <functional>
#include <typeinfo>

#include "platform/base/bytes.h"

namespace quar {

class CppStruct;

/// Reads `target` from `data` and moves `offset` past it.
using NetMsgSetData = std::function<void(CppStruct& target, ByteView data, int& offset)>;
/// Appends `target` to `CppStruct::sByteArray`.
using NetMsgGetData = std::function<void(CppStruct& target)>;

/// Hand-written readers and writers, which replace the ones that follow from a record's fields. They apply to exactly
/// their type. Register them before any thread uses records: an object keeps what it found at its first read or write.
class NetMsgParser {
 public:
  /// Replaces both. An empty function leaves that direction to the fields.
  static void Register(const std::type_info& type, NetMsgSetData setfunc, NetMsgGetData getfunc);

  // Null when there is none. A function stays valid for as long as the process runs.
  static const NetMsgSetData* GetParseSetFunc(const std::type_info& type);
  static const NetMsgGetData* GetParserGetFunc(const std::type_info& type);
};

}  // namespace quar
