/*
 * Describes an object by its name and its run-time type.
 */
#include "platform/engine/engine_object.h"

#include "platform/base/type_name.h"

namespace quar {

std::string EngineObject::ToString() const { return Name() + " (" + TypeName(typeid(*this)) + ")"; }

}  // namespace quar
