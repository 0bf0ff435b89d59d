#pragma once
// The database's schema in numbered steps (server/migrations/NNNN_name.sql). At start the service
// applies, in order, each step the database has not recorded in schema_migrations, each in a
// transaction of its own together with its record, so that a step is applied whole or not at
// all. Servers starting at the same moment do not apply a step twice: the second one's record
// collides with the first's and it finds the step done.
#include <string>
#include <vector>

namespace pqxx {
class connection_base;
}

namespace server {

/// One step of the schema.
struct Migration {
  int version;
  const char* name;
  const char* sql;
};

/// Every step, in order (built into the program from server/migrations/).
const std::vector<Migration>& Migrations();

/// Applies the steps the database lacks; false, with the reason, when one fails. `applied`
/// receives the names of the steps this call applied.
bool ApplyMigrations(pqxx::connection_base& db, std::string& error, std::vector<std::string>* applied = nullptr);

}  // namespace server
