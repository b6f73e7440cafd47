/*
 * Picks the database path for a local run, moves a corrupt file out of the way and starts the
 * service on that path. Start drives it: it asks IsDamaged, which checks the header and then tries
 * a real open, and calls SetAside only on a yes. Nothing is remembered between calls. The move has
 * to come before the service opens the file.
 */
#include "LocalStore.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/DebugLog.h"
#include "server/PlayerService.h"
#include "server/ServerStore.h"

namespace fs = std::filesystem;

namespace local_store {

std::string PathIn(const std::string& dataDir) {
    return (fs::path(dataDir) / "player-store.db").string();
}

bool IsDamaged(const std::string& file, std::string* why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    if (size == 0) return false;  // SQLite makes an empty file a new database
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;  // unreadable: a permissions problem, not damage
    char head[16] = {};
    in.read(head, sizeof head);
    // The explicit length 16 keeps the closing NUL byte, which is part of the header. A 10-byte
    // file gives a gcount of 10 and counts as damaged too.
    if (in.gcount() < static_cast<std::streamsize>(sizeof head) ||
        std::string(head, sizeof head) != std::string("SQLite format 3\0", 16)) {
        if (why) *why = "it is not a SQLite database";
        return true;
    }
    ServerStore probe;
    if (auto err = probe.Open(file)) {
        // Damage is recognised by the wording of the error, so a store that fails for another
        // reason, such as a lock, gives false and stays where it is.
        const bool damaged = err->find("malformed") != std::string::npos ||
                             err->find("not a database") != std::string::npos ||
                             err->find("corrupt") != std::string::npos;
        if (damaged && why) *why = *err;
        return damaged;
    }
    return false;
}

std::string SetAside(const std::string& file) {
    const std::string base = file + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (ec) return {};
    // SQLite finds these files by the database's name, so they must take the new one; a -wal left
    // behind would sit beside the next store.
    for (const char* companion : {"-wal", "-shm"}) {
        if (fs::exists(file + companion, ec)) fs::rename(file + companion, aside + companion, ec);
    }
    return aside;
}

std::string Start(PlayerService& service, PlayerServiceOptions options, const std::string& dataDir) {
    options.dbFile = PathIn(dataDir);
    std::string why;
    if (IsDamaged(options.dbFile, &why)) {
        const std::string aside = SetAside(options.dbFile);
        if (aside.empty())
            return "the player store " + options.dbFile + " is damaged (" + why +
                   ") and could not be set aside; move it away and start again";
        DebugLog::LogWarning("the player store " + options.dbFile + " was damaged (" + why +
                             "); it was kept as " + aside + " and a new store was started");
    }
    if (auto err = service.Start(options)) return *err;
    // The player's own records: private, like the preferences beside them.
    std::error_code ec;
    for (const char* part : {"", "-wal", "-shm"})
        if (fs::exists(options.dbFile + part, ec))
            fs::permissions(options.dbFile + part, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
    return {};
}

}  // namespace local_store
