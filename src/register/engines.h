// The two engines' openers (register.cpp chooses between them).
#pragma once

#include <memory>
#include <string>

#include "register/register.h"

namespace handset_register::detail {

/// The SQLite file at `path`, created owner-only when missing, with its schema taken up
/// to `upTo`.
std::unique_ptr<IRegister> OpenSqlite(const std::string& path, int upTo, std::string& error);
/// The PostgreSQL server of the connection string, its schema taken up to `upTo`.
std::unique_ptr<IRegister> OpenPostgres(const std::string& where, int upTo, std::string& error);

}  // namespace handset_register::detail
