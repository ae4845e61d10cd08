#include "text/vars.h"

#include "text/unique_id.h"

namespace quar {

std::shared_ptr<BytesVar> BytesVar::CreateVar(const SharedBytes& bsValue, bool bdump, int start, int count) {
  auto var = CreateVar();
  var->SetBytes(bsValue, bdump, start, count);
  return var;
}

void BytesVar::SetBytes(const SharedBytes& bsValue, bool bdump, int /*start*/, int /*count*/) {
  mValue = bsValue && bdump ? Share(*bsValue) : bsValue;
}

Handle<EngineObject> ObjectVar::GetUObject() const {
  return mValue.HasValue() ? mValue.Get<Handle<EngineObject>>() : nullptr;
}

void UniqueIDVar::SetString(OptionalTextView strValue) { mValue = UniqueID::FromString(strValue.value_or(u"")); }

}  // namespace quar
