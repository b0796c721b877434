#pragma once
// Typed values: the type registry, the six type ids and the owning value handle.

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "values/class_registry.h"
#include "values/vartype_intf.h"

/// Ids of the six value types, filled by `RegisterValueTypes` (-1 before).
/// Code refers to a type through these, never through the number.
extern int typeIdFloat;
extern int typeIdString;
extern int typeIdIdentifier;
extern int typeIdVector;
extern int typeIdBool;
extern int typeIdUndef;

/// Registers "float", "string", "identifier", "vector", "bool" and "undef", in
/// that order, each once; later calls do nothing. Safe to call from any thread.
void RegisterValueTypes();

/// The owning handle of one typed value. An empty handle behaves as "undef".
class CVartype {
public:
  /// An empty handle. Also makes sure the value types are registered.
  CVartype();
  virtual ~CVartype();
  CVartype(const CVartype&) = delete;
  CVartype& operator=(const CVartype&) = delete;

  /// Makes the handle hold a value of type `typeId`. A value of that type already
  /// held is kept with its content and display format; otherwise it is replaced by
  /// a new default value (none at all for an unknown id).
  void EnsureType(int typeId);

  /// The held value; an empty handle is first filled with "undef".
  CVartypeIntf* Value() const;

  /// Copies the raw content and type of `source` (not its display format).
  void Assign(const CVartype& source);

private:
  mutable CVartypeIntf* value = nullptr;
  CClassRegistry<CVartypeIntf>& registry;
};
