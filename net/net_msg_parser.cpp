#include "net/net_msg_parser.h"

#include <forward_list>
#include <map>
#include <typeindex>

#include "platform/base/process_wide.h"

namespace quar {
namespace {

/// By type, newest first. Replaced functions are kept, since objects may still point to them.
template <class Function>
auto& Registered() {
  return ProcessWide<std::map<std::type_index, std::forward_list<Function>>, NetMsgParser>();
}

template <class Function>
const Function* Newest(const std::type_info& type) {
  const auto& all = Registered<Function>();
  const auto entry = all.find(type);
  return entry != all.end() && entry->second.front() ? &entry->second.front() : nullptr;
}

}  // namespace

void NetMsgParser::Register(const std::type_info& type, NetMsgSetData setfunc, NetMsgGetData getfunc) {
  Registered<NetMsgSetData>()[type].push_front(std::move(setfunc));
  Registered<NetMsgGetData>()[type].push_front(std::move(getfunc));
}

const NetMsgSetData* NetMsgParser::GetParseSetFunc(const std::type_info& type) { return Newest<NetMsgSetData>(type); }
const NetMsgGetData* NetMsgParser::GetParserGetFunc(const std::type_info& type) { return Newest<NetMsgGetData>(type); }

}  // namespace quar
