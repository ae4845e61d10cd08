#pragma once

#include "net/msg_process.h"
#include "net/net_struct.h"
#include "net/wire_form.h"

// A message is a plain struct with its command id and one line that lists its fields in wire order:
//
//     struct stChat : Message<stChat> {
//       static constexpr std::uint16_t __value = 0x0101;
//       std::uint8_t channel = 0;
//       std::u16string text;
//       static constexpr std::tuple kFields{&stChat::channel, CppStructString{&stChat::text, 64}};
//     };
//
// A record that only stands inside others derives from `Record<Self>` and has no id. To extend either, name it as the
// second argument; its fields come first, and its id holds unless there is a new one.
namespace quar {

/// A string in a field of `strlen` bytes of UTF-16LE, cut or filled with zeros to fit. When it is read, it ends at its
/// first zero or at the end of the data.
template <class Owner>
struct CppStructString {
  std::u16string Owner::* member;
  int strlen;
};
template <class Owner>
CppStructString(std::u16string Owner::*, int) -> CppStructString<Owner>;

/// Around a field in `kFields`: it stays off the wire, as if it were not listed.
template <class Field>
struct HideInCppStruct {
  Field field;
};
template <class Field>
HideInCppStruct(Field) -> HideInCppStruct<Field>;

/// What the field lists of records add up to, worked out at compile time.
class CommonReflact {
 public:
  /// The entries of `kFields` that make up the layout of `T`, as a tuple: its bases' first, and no hidden ones.
  template <class T>
  static constexpr auto getCppStructMembers() {
    constexpr auto own = std::apply([](auto... fields) { return std::tuple_cat(Shown(fields)...); }, T::kFields);
    if constexpr (requires { typename T::BaseRecord; }) {
      return std::tuple_cat(getCppStructMembers<typename T::BaseRecord>(), own);
    } else {
      return own;
    }
  }

  /// False only for a record that lists its fields and has none with a wire form.
  template <class T>
  static constexpr bool TakesBytes() {
    constexpr bool kListsFields = requires { typename T::BaseRecord; };
    return !kListsFields ||
           std::apply([](auto... fields) { return (HasForm(fields) || ...); }, getCppStructMembers<T>());
  }

  /// The arrays one after another.
  template <class T>
  static std::vector<T> Add(const std::vector<std::vector<T>>& bs) {
    std::vector<T> all;
    for (const auto& part : bs) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

 private:
  static constexpr bool HasForm(auto /*string*/) { return true; }

  template <class T, class Owner>
  static constexpr bool HasForm(T Owner::* /*field*/) {
    return WireForm<T>::kTakesBytes;
  }

  static constexpr auto Shown(auto field) { return std::tuple(field); }

  template <class Field>
  static constexpr std::tuple<> Shown(HideInCppStruct<Field> /*field*/) {
    return {};
  }
};

template <class Self, std::derived_from<CppStruct> Base = CppStruct>
class Record : public Base {
 public:
  using BaseRecord = Base;
  static constexpr std::tuple<> kFields{};

  Record() {
    if constexpr (std::derived_from<Base, NetStruct>) this->cmd = Record::DeclaredCmd().value_or(0);
  }

  /// A new record, read as by `SetData`.
  static Self From(ByteView data, int& offset) {
    Self record;
    static_cast<CppStruct&>(record).SetData(data, offset);
    return record;
  }
  static Self From(ByteView data, int&& offset = 0) { return From(data, offset); }

  /// Reads one field, given as its entry in `kFields`. For readers that are written by hand.
  template <class T, class Owner>
  void SetValueWithType(T Owner::* field, ByteView data, int& offset) {
    static_assert(!std::is_same_v<T, std::u16string>, "string 属性必须添加[CppStructString]属性,并设置长度");
    WireForm<T>::Read(static_cast<Self*>(this)->*field, data, offset);
  }

  template <class Owner>
  void SetValueWithType(CppStructString<Owner> field, ByteView data, int& offset) {
    const std::int64_t present = std::min<std::int64_t>(field.strlen, std::ssize(data) - offset);
    AssignUtf16Bytes(static_cast<Self*>(this)->*field.member, MsgProcess::FieldText(data, offset, present));
    offset += field.strlen;
  }

 protected:
  void ReadFields(ByteView data, int& offset) override {
    ForEachField([&](auto field) { SetValueWithType(field, data, offset); });
  }

  void WriteFields() override {
    ForEachField([&](auto field) { WriteField(field); });
  }

  std::vector<NetFieldInfo> DescribeFields() const override {
    std::vector<NetFieldInfo> fields;
    ForEachField([&](auto field) { fields.push_back(Describe(field)); });
    return fields;
  }

  std::optional<std::uint16_t> DeclaredCmd() const override {
    if constexpr (requires { Self::__value; }) {
      static_assert(std::is_same_v<decltype(Self::__value), const std::uint16_t>, "__value must be a std::uint16_t");
      return Self::__value;
    } else {
      return Base::DeclaredCmd();
    }
  }

 private:
  static void ForEachField(auto visit) {
    constexpr auto kMembers = CommonReflact::getCppStructMembers<Self>();
    std::apply([&](auto... fields) { (visit(fields), ...); }, kMembers);
  }

  template <class T, class Owner>
  void WriteField(T Owner::* field) {
    WireForm<T>::Write(static_cast<Self*>(this)->*field);
  }

  template <class Owner>
  void WriteField(CppStructString<Owner> field) {
    CppStruct::sByteArray.WriteBytes(AsUtf16Bytes(static_cast<Self*>(this)->*field.member), field.strlen);
  }

  template <class T>
  struct Held {
    using type = T;
  };
  template <class T>
  struct Held<std::shared_ptr<T>> {
    using type = T;
  };

  /// A nested record is named by its own type, also when the field holds it through a pointer.
  template <class T, class Owner>
  static NetFieldInfo Describe(T Owner::* field) {
    using Nested = typename Held<T>::type;
    constexpr bool kNested = std::derived_from<Nested, CppStruct>;
    constexpr bool kArray = std::is_array_v<T> || requires { std::tuple_size<T>::value; };
    return {field, &typeid(T), 0, kArray, kNested, kNested ? FullTypeName(typeid(Nested)) : ""};
  }

  template <class Owner>
  static NetFieldInfo Describe(CppStructString<Owner> field) {
    return {field.member, &typeid(std::u16string), field.strlen, false, false, ""};
  }
};

template <class Self, std::derived_from<NetStruct> Base = NetStruct>
using Message = Record<Self, Base>;

}  // namespace quar
