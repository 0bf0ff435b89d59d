// velmora-cloud: the operators' tool of both cloud back-ends: the embedded SQLite file and the
// cloud service's PostgreSQL database (--pg). It lists the accounts and their records, and sets
// or clears title data and user-data records, "override" included (the one key the game itself
// may not write).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/cloud/CloudDatabase.h"
#include "server/PgStore.h"

namespace {

using engine::cloud::CloudDatabase;
using engine::cloud::OperatorStore;

const char* kUsage =
    "Usage: velmora-cloud [--data-dir DIR | --db FILE | --pg URL] COMMAND [ARGS]\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR                    the game's data directory (default $XDG_DATA_HOME/velmora)\n"
    "  --db FILE                         the database file (default DIR/cloud.sqlite)\n"
    "  --pg URL                          the cloud service's PostgreSQL database (a libpq URL)\n"
    "  --help                            this text\n"
    "\n"
    "Commands:\n"
    "  accounts                          list the accounts: id, device model, device id, created, last login\n"
    "  user-data ACCOUNT                 list an account's records (ACCOUNT: account id or device id)\n"
    "  set-user ACCOUNT KEY VALUE        set a record (\"override\" included)\n"
    "  clear-user ACCOUNT KEY            remove a record\n"
    "  title-data                        list the title data\n"
    "  set-title KEY VALUE               set a title-data value\n"
    "  clear-title KEY                   remove a title-data value (for good: the defaults do not bring it back)\n"
    "\n"
    "The database is DIR/cloud.sqlite (default DIR: the game's data directory). The game gives a\n"
    "database its default title data (assets/cloud/title_data.json) once, at its first start there,\n"
    "only where no value is set: values set here win. With --pg URL the database is the cloud\n"
    "service's PostgreSQL database at that libpq URL (its schema is brought up to date).\n";

// Returning 1 from here lets a caller report and leave in one `return Fail(...)`. The usage paths
// return 2, so a script can tell a failed operation from a malformed command line.
int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-cloud: %s\n", message.c_str());
  return 1;
}

// Tabs and line breaks inside a listed text would break the columns.
std::string Cell(std::string s) {
  // Works on the by-value copy, one space per character, so "a\tb" is listed as "a b" while the
  // stored text keeps its tab.
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// Rows come out sorted by key, since std::map iterates in key order.
void PrintMap(const std::map<std::string, std::string>& m) {
  for (auto& [k, v] : m) std::printf("%s\t%s\n", Cell(k).c_str(), Cell(v).c_str());
}

// Command name and exact argument count are tested together, so a known command with the wrong
// number of arguments matches no branch and ends at the usage text without touching the store. The
// result is the exit status: 0 done, 1 failed, 2 not understood.
int Run(OperatorStore& db, const std::string& command, const std::vector<std::string>& args) {
  auto need = [&](size_t n) { return args.size() == n; };
  // Turns what the operator typed, an account id or a device id, into the account id that the
  // record calls take. A non-zero result means the message is already printed; callers just pass
  // it on, and id is left unset.
  auto account = [&db](const std::string& who, std::string& id) -> int {
    auto a = db.FindAccount(who);
    if (!a) return Fail(a.error.errorMessage);
    id = a.value->id;
    return 0;
  };
  if (command == "accounts" && need(0)) {
    auto rows = db.ListAccounts();
    if (!rows) return Fail(rows.error.errorMessage);
    // The value is dereferenced only after the error test above; the other branches keep the same
    // order.
    for (auto& r : *rows.value)
      std::printf("%s\t%s\t%s\t%lld\t%lld\n", r.id.c_str(), Cell(r.deviceModel).c_str(), Cell(r.deviceId).c_str(),
                  static_cast<long long>(r.createdAt), static_cast<long long>(r.lastLogin));
    return 0;
  }
  if (command == "user-data" && need(1)) {
    std::string id;
    if (int rc = account(args[0], id)) return rc;
    auto data = db.GetUserData(id, {});
    if (!data) return Fail(data.error.errorMessage);
    PrintMap(*data.value);
    return 0;
  }
  if (command == "set-user" && need(3)) {
    std::string id;
    if (int rc = account(args[0], id)) return rc;
    // Writer::Operator marks this as an operator's write, which is what lets the "override" key
    // through.
    auto r = db.UpdateUserData(id, {{args[1], args[2]}}, engine::cloud::Writer::Operator);
    return r ? 0 : Fail(r.error.errorMessage);
  }
  if (command == "clear-user" && need(2)) {
    std::string id;
    if (int rc = account(args[0], id)) return rc;
    auto r = db.DeleteUserData(id, {args[1]});
    return r ? 0 : Fail(r.error.errorMessage);
  }
  if (command == "title-data" && need(0)) {
    auto data = db.GetTitleData({});
    if (!data) return Fail(data.error.errorMessage);
    PrintMap(*data.value);
    return 0;
  }
  if (command == "set-title" && need(2)) {
    auto r = db.SetTitleData(args[0], args[1]);
    return r ? 0 : Fail(r.error.errorMessage);
  }
  if (command == "clear-title" && need(1)) {
    auto r = db.DeleteTitleData(args[0]);
    return r ? 0 : Fail(r.error.errorMessage);
  }
  // Reached by an unknown command and by a wrong count alike: "set-title KEY" carries one argument
  // where need(2) wants two.
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string dataDir = engine::Application::DefaultDataPath();
  std::string dbPath;
  std::string pgUrl;
  // Declared outside the loop because its final value marks where the command stands.
  size_t i = 0;
  // Options are read only in front of the command. The first word that is no option ends the scan,
  // so a VALUE such as "--db" after set-title is stored as it stands.
  for (; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The conditional chooses which string to assign, so a repeated option keeps its last value.
    if ((args[i] == "--data-dir" || args[i] == "--db" || args[i] == "--pg") && i + 1 < args.size()) {
      (args[i] == "--db" ? dbPath : args[i] == "--pg" ? pgUrl : dataDir) = args[i + 1];
      ++i;
      continue;
    }
    break;
  }
  // Tested before any store is opened, so a call without a command leaves the databases alone.
  if (i >= args.size()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  std::unique_ptr<OperatorStore> db;
  // --pg is looked at first and so wins over --db and --data-dir, in whatever order they were
  // given.
  if (!pgUrl.empty()) {
    engine::Log::SetConsole(false);  // the store's connection notes are not the tool's output
    auto pg = std::make_unique<server::PgStore>(server::StoreOptions{pgUrl, 1});
    // A libpq URL can contain a password, so the message shows what RedactUrl returns instead of
    // the URL itself. Migration runs before any command, since the commands expect the current
    // schema.
    if (!pg->Migrate(error)) return Fail(server::RedactUrl(pgUrl) + ": " + error);
    db = std::move(pg);
  } else {
    // --db wins over --data-dir; with only "--data-dir /tmp/v" the file is /tmp/v/cloud.sqlite.
    if (dbPath.empty()) dbPath = dataDir + "/cloud.sqlite";
    db = CloudDatabase::Open(dbPath, error);
    if (!db) return Fail(error);
  }
  std::string command = args[i];
  // i is below args.size() here, so i + 1 is at most the end and a bare command gives an empty
  // list.
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  return Run(*db, command, rest);
}
