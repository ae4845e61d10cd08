#pragma once

#include <string>
#include <typeinfo>

namespace quar {

/// A linker symbol as the source spells it; a symbol that is not mangled stays as it is.
std::string Demangle(const char* symbol);

/// "quar::Transform".
std::string FullTypeName(const std::type_info& type);

/// "Transform".
std::string TypeName(const std::type_info& type);

}  // namespace quar
