/*
 * Runs a registered reader over a record and builds its field list on first request.
 */
#include "net/cpp_struct.h"

#include "net/interfaces.h"

namespace quar {

thread_local ByteArray CppStruct::sByteArray;

void CppStruct::SetDataWith(const NetMsgSetData& reader, ByteView data, int& offset) {
  reader(*this, data, offset);
  if (auto* const post = dynamic_cast<INetMsgParsePost*>(this)) post->OnPostParseSet();
}

const std::vector<NetFieldInfo>& CppStruct::members() {
  if (!m_members) InitStructInfo();
  // An override of `InitStructInfo` may set nothing; the empty list then keeps the dereference
  // below valid.
  if (!m_members) SetMembers({});
  return *m_members;
}

void CppStruct::SetMembers(std::vector<NetFieldInfo> members) {
  m_members = std::make_shared<const std::vector<NetFieldInfo>>(std::move(members));
}

}  // namespace quar
