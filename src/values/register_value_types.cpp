#include <mutex>

#include "values/vartype.h"
#include "values/vt_scalars.h"
#include "values/vt_vector.h"

int typeIdFloat = -1;
int typeIdString = -1;
int typeIdIdentifier = -1;
int typeIdVector = -1;
int typeIdBool = -1;
int typeIdUndef = -1;

namespace {

// Every factory ignores its argument and returns the type's default value.
template <class T>
CVartypeIntf* NewValue(int /*arg*/) {
  return new T;
}

bool floatDone = false;
bool stringDone = false;
bool identifierDone = false;
bool vectorDone = false;
bool boolDone = false;
bool undefDone = false;

}  // namespace

void RegisterValueTypes() {
  // Handles call this too, possibly from the worker thread; the lock keeps a
  // first registration from racing with another.
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  auto& registry = CClassRegistry<CVartypeIntf>::Instance();
  if (!floatDone) {
    typeIdFloat = registry.Register("float", &NewValue<CVTFloat>);
    floatDone = true;
  }
  if (!stringDone) {
    typeIdString = registry.Register("string", &NewValue<CVTString>);
    stringDone = true;
  }
  if (!identifierDone) {
    typeIdIdentifier = registry.Register("identifier", &NewValue<CVTIdentifier>);
    identifierDone = true;
  }
  if (!vectorDone) {
    typeIdVector = registry.Register("vector", &NewValue<CVTVector>);
    vectorDone = true;
  }
  if (!boolDone) {
    typeIdBool = registry.Register("bool", &NewValue<CVTBool>);
    boolDone = true;
  }
  if (!undefDone) {
    typeIdUndef = registry.Register("undef", &NewValue<CVTUndef>);
    undefDone = true;
  }
}

namespace {

// Registered during static initialisation as well, so the id holders are valid
// from the start of main on, even for code that reads them before it makes a handle.
[[maybe_unused]] const bool registeredAtStartUp = (RegisterValueTypes(), true);

}  // namespace
