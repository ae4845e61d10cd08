#include "platform/base/type_name.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace quar {

std::string Demangle(const char* symbol) {
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, nullptr),
                                                         &std::free);
  return name ? name.get() : symbol;
}

std::string FullTypeName(const std::type_info& type) { return Demangle(type.name()); }

std::string TypeName(const std::type_info& type) {
  const std::string full = FullTypeName(type);
  const std::size_t scope = full.rfind("::", full.find('<'));
  return scope == std::string::npos ? full : full.substr(scope + 2);
}

}  // namespace quar
