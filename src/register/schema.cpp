/*
 * Holds the SQL that builds the register's tables step by step; Migrate runs the steps a database
 * lacks, in list order, and notes each version as it is reached.
 */
#include "register/schema.h"

namespace handset_register {

// A change belongs in a new entry at the end, with the next version. Migrate skips the versions a
// database has passed, so an edit to an old entry would reach new databases only. The list is
// built on the first call and then kept, so the reference stays valid.
const std::vector<TMigration>& Migrations() {
  static const std::vector<TMigration> migrations = {
      {1,
       {
           "CREATE TABLE handsets (serial TEXT PRIMARY KEY, manufacturer TEXT NOT NULL,"
           " first_seen TEXT NOT NULL, last_seen TEXT NOT NULL)",
           "CREATE TABLE documents (hash TEXT PRIMARY KEY, bytes {BLOB} NOT NULL)",
           "CREATE TABLE operations (id {ID}, uid TEXT NOT NULL UNIQUE,"
           " time_utc TEXT NOT NULL, serial TEXT NOT NULL REFERENCES handsets (serial),"
           " workstation TEXT NOT NULL, user_name TEXT NOT NULL, port TEXT NOT NULL,"
           " kind TEXT NOT NULL, template_name TEXT NOT NULL, template_hash TEXT NOT NULL,"
           " result TEXT NOT NULL, duration_ms BIGINT NOT NULL,"
           " before_hash TEXT REFERENCES documents (hash),"
           " after_hash TEXT REFERENCES documents (hash))",
           "CREATE INDEX operations_serial_time ON operations (serial, time_utc)",
           "CREATE TABLE differences (operation_id BIGINT NOT NULL REFERENCES operations (id),"
           " position INTEGER NOT NULL, setting TEXT NOT NULL, before_value TEXT NOT NULL,"
           " after_value TEXT NOT NULL, PRIMARY KEY (operation_id, position))",
       }},
      // kavo-cli's exit code of each operation; the time index serves an export since
      // a date, the last-seen index the list of the handsets seen last.
      {2,
       {
           "ALTER TABLE operations ADD COLUMN exit_code INTEGER NOT NULL DEFAULT 0",
           "CREATE INDEX operations_time ON operations (time_utc)",
           "CREATE INDEX handsets_last_seen ON handsets (last_seen)",
       }},
  };
  return migrations;
}

// back() is the newest version only while the list stays in rising order.
int SchemaVersion() { return Migrations().back().version; }

}  // namespace handset_register
