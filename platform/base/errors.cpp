#include "platform/base/errors.h"

#include "platform/base/type_name.h"

namespace quar {

ErrorReport CurrentError() {
  try {
    throw;
  } catch (const Error& error) {
    return {TypeName(typeid(error)), error.what(), error.Origin().ToString()};
  } catch (const std::exception& error) {
    return {TypeName(typeid(error)), error.what(), ""};
  } catch (...) {
    return {"Error", "an exception of unknown type", ""};
  }
}

}  // namespace quar
