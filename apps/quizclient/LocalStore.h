#pragma once
// The in-process player service's store file for --local: one SQLite file (WAL) in the data
// folder, so a player who starts the game again is the same player. A file that is not a
// readable store is set aside, never replaced in place.
#include <string>

class PlayerService;
struct PlayerServiceOptions;

namespace local_store {

// <dataDir>/player-store.db
std::string PathIn(const std::string& dataDir);

// Whether `file` is there but cannot be opened as a store (not a database, malformed).
// A missing file is not damaged; a file that cannot be opened for other reasons (no access)
// is not either, so it is never moved.
bool IsDamaged(const std::string& file, std::string* why = nullptr);

// Moves a damaged file (and its -wal and -shm companions) to "<file>.damaged-<unix time>";
// returns the new name, or "" when it could not be moved.
std::string SetAside(const std::string& file);

// Starts `service` with `options.dbFile` = PathIn(dataDir), setting a damaged file aside first
// (with a message saying where it went). Returns an error text or "".
std::string Start(PlayerService& service, PlayerServiceOptions options, const std::string& dataDir);

}  // namespace local_store
