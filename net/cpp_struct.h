#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "core/byte_array.h"
#include "net/net_msg_parser.h"
#include "platform/engine/value.h"

namespace quar {

/// What a tool can learn about one field of a record.
struct NetFieldInfo {
  Value fieldInfo;  ///< The pointer to the member.
  const std::type_info* type = nullptr;
  int length = 0;  ///< Of a string, in bytes.
  bool IsArray = false;
  bool IsCppStruct = false;
  std::string name;  ///< Of a nested record's type.
};

/// The base of every wire record. Declare one with `Record` or `Message` from record.h.
///
/// Any thread may read or write a record. A record is written into `sByteArray`, which each thread has one of, so
/// threads that write at once hold each other up in nothing.
class CppStruct {
 public:
  static constexpr std::tuple<> kFields{};
  /// The calling thread's own. It keeps the room that its largest record took until the thread ends.
  static thread_local ByteArray sByteArray;

  CppStruct() = default;
  CppStruct(const CppStruct&) = default;
  CppStruct& operator=(const CppStruct&) = default;
  virtual ~CppStruct() = default;

  /// Reads the record at `offset` and moves that past it. Data that ends too early is an `OutOfRangeError`, and the
  /// fields before that point keep what was read.
  virtual void SetData(ByteView data, int& offset) {
    if (!m_setDelegate) m_setDelegate = NetMsgParser::GetParseSetFunc(typeid(*this));
    *m_setDelegate ? SetDataWith(**m_setDelegate, data, offset) : ReadFields(data, offset);
  }
  void SetData(ByteView data, int&& offset = 0) { SetData(data, offset); }

  /// Reads with a registered reader, and then tells an `INetMsgParsePost`.
  void SetDataWith(const NetMsgSetData& reader, ByteView data, int& offset);

  /// Appends the record to `sByteArray`.
  virtual void GetData() {
    if (!m_getDelegate) m_getDelegate = NetMsgParser::GetParserGetFunc(typeid(*this));
    *m_getDelegate ? (**m_getDelegate)(*this) : WriteFields();
  }

  /// The fields in wire order, for tools. Reading and writing never look at them.
  const std::vector<NetFieldInfo>& members();
  void SetMembers(std::vector<NetFieldInfo> members);
  virtual void InitStructInfo() { SetMembers(DescribeFields()); }

 protected:
  /// Integers, bool and text, for game code that sorts fields. Floating point is not among them, although it has a wire
  /// form, and `std::int8_t` is, although it has none.
  template <class T>
  static constexpr bool IsBaseType() {
    return (std::is_integral_v<T> && !OneOf<T, char, char8_t, char16_t, char32_t, wchar_t>) ||
           std::is_same_v<T, std::u16string>;
  }

  virtual void ReadFields(ByteView /*data*/, int& /*offset*/) {}
  virtual void WriteFields() {}
  virtual std::vector<NetFieldInfo> DescribeFields() const { return {}; }

  /// The command id that the type declares; none for a type that declares none.
  virtual std::optional<std::uint16_t> DeclaredCmd() const { return std::nullopt; }

 private:
  // None until they have been looked up; then null when nothing is registered.
  std::optional<const NetMsgSetData*> m_setDelegate;
  std::optional<const NetMsgGetData*> m_getDelegate;
  std::shared_ptr<const std::vector<NetFieldInfo>> m_members;
};

}  // namespace quar
