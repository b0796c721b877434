// The register's schema as an ordered list of migrations, the same for both engines.
#pragma once

#include <string>
#include <vector>

#include "register/register.h"

namespace handset_register {

/// One migration: the statements that take a database from version `version - 1` to
/// `version`, with the placeholders {ID} and {BLOB} for the engine's own words.
struct TMigration {
  int version;
  std::vector<std::string> statements;
};

/// Every migration, oldest first; the last one's version is SchemaVersion().
const std::vector<TMigration>& Migrations();

/// Opens `where` as Open does, but takes its schema only up to `version` (an older
/// one), and closes it again. For the tests of the migrations: a register as an older
/// program left it. false with `error` when that fails.
bool CreateAtVersion(const std::string& where, int version, std::string& error);

}  // namespace handset_register
