/*
 * Signs the local player in from an id kept in a small JSON file in the data directory. Initialize
 * marks the run as started and posts the file work, which loads or creates the id, puts it in the
 * shared state and raises one of the two signals. Because that work is posted, handlers connected
 * right after Initialize still hear the outcome. A failed sign-in leaves the id empty.
 */
#include "engine/platform/mobile/GameServices.h"

#include <openssl/rand.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  std::string playerId;
  Signal<> succeeded;
  Signal<> failed;
};

State& S() {
  static State state;
  return state;
}

std::string ProfilePath() { return Application::persistentDataPath() + "/game_services.json"; }

// The length test comes first: "g." and 16 hex digits make 18 characters. The cast is needed
// because isxdigit is undefined for negative char values.
bool IsPlayerId(const std::string& id) {
  if (id.size() != 18 || !id.starts_with("g.")) return false;
  for (size_t i = 2; i < id.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  return true;
}

// The profile's player id, made and stored on first use; empty (with the reason) on failure.
std::string EnsureProfile(std::string& error) {
  std::string path = ProfilePath();
  // A damaged profile is kept aside for a new one; one that cannot be read is left as it is, since
  // a new one over it would change the player.
  StoreFile file = ReadStoreFile(path, 64 * 1024);
  switch (file.state) {
    case StoreFile::State::Missing: break;
    case StoreFile::State::Read: {
      auto j = ParseJson(file.content, path);
      if (j.is_object() && j.contains("playerId") && j["playerId"].is_string() &&
          IsPlayerId(j["playerId"].get<std::string>()))
        return j["playerId"].get<std::string>();
      file.problem = "no player id";
      [[fallthrough]];
    }
    case StoreFile::State::TooLarge:
      // Leaving the switch leads to a new id written over this path, so that happens only once the
      // old file has been moved away.
      if (SetDamagedStoreAside("GameServices", path, file.problem)) break;
      error = "cannot keep the damaged " + path + " aside";
      return {};
    case StoreFile::State::Unreadable:
      LogUnreadableStore("GameServices", path, file.problem);
      error = "cannot read " + path + " (" + file.problem + ")";
      return {};
  }
  // Eight bytes give the 16 digits that IsPlayerId asks for; a byte 0xA3 becomes "a3".
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    error = "the random source failed";
    return {};
  }
  static const char* kDigits = "0123456789abcdef";
  std::string id = "g.";
  for (unsigned char b : bytes) {
    id.push_back(kDigits[b >> 4]);
    id.push_back(kDigits[b & 0xF]);
  }
  // The id is returned only after it is on disk, so nobody is signed in under an id the next run
  // could not find.
  if (!MakeDirectories(Application::persistentDataPath()) ||
      !WriteFileAtomic(path, nlohmann::json{{"playerId", id}}.dump() + "\n")) {
    error = "cannot write " + path;
    return {};
  }
  return id;
}

}  // namespace

bool GameServices::IsInitialized() { return S().initialized; }

void GameServices::Initialize() {
  if (S().initialized) return;
  // Set before posting, so a second call in the same frame posts nothing. It stays set after a
  // failure: only Reset allows another attempt.
  S().initialized = true;
  Log::Info("GameServices: initialising");
  Trace::Emit("game_services", {{"initialize", true}});
  Engine::Post([] {
    std::string error;
    std::string id = EnsureProfile(error);
    if (id.empty()) {
      Log::Warning("GameServices: sign-in failed: " + error);
      Trace::Emit("game_services", {{"login", "failed"}, {"error", error}});
      S().failed.Invoke();
      return;
    }
    // Stored before the signal is raised, so handlers can already read PlayerId.
    S().playerId = id;
    Trace::Emit("game_services", {{"login", "succeeded"}, {"player", id}});
    S().succeeded.Invoke();
  });
}

Signal<>& GameServices::UserLoginSucceeded() { return S().succeeded; }
Signal<>& GameServices::UserLoginFailed() { return S().failed; }
const std::string& GameServices::PlayerId() { return S().playerId; }

void GameServices::Reset() {
  S().initialized = false;
  S().playerId.clear();
  S().succeeded.DisconnectAll();
  S().failed.DisconnectAll();
}

}  // namespace engine
