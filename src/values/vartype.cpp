#include "values/vartype.h"

#include "values/vt_scalars.h"

CVartype::CVartype() : registry(CClassRegistry<CVartypeIntf>::Instance()) {
  // Handles may be made before anyone ran the start-up registration (tests,
  // tools); registering here keeps `Value` from ever coming back empty.
  RegisterValueTypes();
}

CVartype::~CVartype() {
  delete value;
}

void CVartype::EnsureType(int typeId) {
  if (value != nullptr && value->TypeId() == typeId) return;
  delete value;
  value = registry.Create(typeId, 0);
}

CVartypeIntf* CVartype::Value() const {
  if (value == nullptr) {
    value = registry.Create(typeIdUndef, 0);
    // Only when "undef" was re-registered with no factory: callers still get an object.
    if (value == nullptr) value = new CVTUndef;
  }
  return value;
}

void CVartype::Assign(const CVartype& source) {
  const CVartypeIntf* from = source.Value();
  const std::size_t size = from->RawSize();
  const void* data = from->RawData();
  const int typeId = from->TypeId();
  EnsureType(typeId);
  Value()->SetRaw(data, size);
}
