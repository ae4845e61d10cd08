#pragma once

#include "net/interfaces.h"
#include "net/record.h"
#include "platform/engine/geometry.h"

// The few records that Quar itself defines. They write their fields whatever writer is registered.
namespace quar {

struct stCheckSignalCmd : Message<stCheckSignalCmd> {
  static constexpr std::uint16_t __value = 0xFEFF;

  std::uint8_t isneedACK = 0;
  std::uint8_t checknum = 0;
  std::u16string address;
  static constexpr std::tuple kFields{&stCheckSignalCmd::isneedACK, &stCheckSignalCmd::checknum,
                                      CppStructString{&stCheckSignalCmd::address, 48}};

  stCheckSignalCmd() = default;
  explicit stCheckSignalCmd(ByteView bytes) {
    int offset = 0;
    Record::ReadFields(bytes, offset);
  }

  void GetData() override {
    cmd = __value;
    WriteFields();
  }
};

/// A record of floats that can be used as an engine vector. `Value` is kept from its first use until it is set or a
/// message is read into the record, so it does not follow a direct write to a field.
template <class Self, class Vector>
class VectorRecord : public Record<Self>, public INetMsgParsePost {
 public:
  using CppStruct::SetData;
  void SetData(ByteView data, int& offset) override {
    m_value.reset();
    CppStruct::SetData(data, offset);
  }
  void GetData() override { this->WriteFields(); }

  Vector Value() { return m_value ? *m_value : m_value.emplace(static_cast<Self*>(this)->FromFields()); }
  void SetValue(Vector value) { static_cast<Self*>(this)->ToFields(m_value.emplace(value)); }

  // A counted array calls a registered reader without going through `SetData`.
  void OnPostParseSet() override { m_value.reset(); }
  void OnPostParseGet() override {}

 private:
  std::optional<Vector> m_value;
};

struct stVector2 : VectorRecord<stVector2, Vector2> {
  float X = 0, Y = 0;
  static constexpr std::tuple kFields{&stVector2::X, &stVector2::Y};

  stVector2() = default;
  stVector2(ByteView data, int& offset) { Record::ReadFields(data, offset); }

 private:
  friend VectorRecord;
  Vector2 FromFields() const { return {X, Y}; }
  void ToFields(Vector2 value) { std::tie(X, Y) = std::tuple(value.x, value.y); }
};

/// On the wire the height comes last: X, Z, Y.
struct stVector3 : VectorRecord<stVector3, Vector3> {
  float X = 0, Z = 0, Y = 0;
  static constexpr std::tuple kFields{&stVector3::X, &stVector3::Z, &stVector3::Y};

  stVector3() = default;
  stVector3(ByteView data, int& offset) { Record::ReadFields(data, offset); }

 private:
  friend VectorRecord;
  Vector3 FromFields() const { return {X, Y, Z}; }
  void ToFields(Vector3 value) { std::tie(X, Y, Z) = std::tuple(value.x, value.y, value.z); }
};

/// The server's name for a map.
struct unMapId : Record<unMapId> {
  std::uint8_t char_null = 0;
  std::uint8_t lineid = 0;
  std::int16_t mapid = 0;
  std::int16_t clonemapid = 0;
  std::int16_t svrid = 0;
  static constexpr std::tuple kFields{&unMapId::char_null, &unMapId::lineid, &unMapId::mapid, &unMapId::clonemapid,
                                      &unMapId::svrid};

  unMapId() = default;
  unMapId(ByteView data, int& offset) { Record::ReadFields(data, offset); }

  void GetData() override { WriteFields(); }
};

}  // namespace quar
