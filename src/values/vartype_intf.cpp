/*
 * Gives the interface its destructor and a default option handler that refuses everything.
 */
#include "values/vartype_intf.h"

CVartypeIntf::~CVartypeIntf() = default;

bool CVartypeIntf::SetOption(const char* /*text*/) {
  return false;
}
