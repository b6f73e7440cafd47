// quizserver: the reference services for local play, tests and load tests.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/DebugLog.h"
#include "server/PlayerService.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"
#include "server/pack/PackServing.h"
#include "server/pack/QuestionPack.h"

namespace {
// Set by the signal handler and polled by main's wait loop. The handler does nothing else, because
// stopping services takes locks and memory that a signal handler must not touch.
std::atomic<bool> gStop{false};
void OnSignal(int) {
    gStop = true;
}

// Port 0 is accepted and means that a free port is picked later; an empty host is not. On false
// the outputs may already be written: ":8080" leaves host empty and port 8080, so callers must
// give up and not use them.
bool SplitHostPort(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        // stoi accepts "80x" as 80, so the whole text after the colon must have been used.
        if (used != text.size() - colon - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return !host.empty() && port >= 0 && port <= 65535;
}

// The machine's first IPv4 address on an interface that is up and not loopback.
std::string LanAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    // Ends at the first match, in the order the system lists its interfaces.
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface may have no address at all, so the null test comes first. The family test
        // is what makes the cast to sockaddr_in below valid.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char buf[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) found = buf;
    }
    // The list belongs to this function; found holds its own copy of the text, so it outlives the
    // list.
    freeifaddrs(list);
    return found;
}

// The list of problems is the result of this command, so it goes to stdout, and exit code 2 lets a
// script tell a bad pack from a good one.
int PackCheck(const std::string& file) {
    const pack::Pack p = pack::Read(file);
    if (!p.problems.empty()) {
        std::fputs(pack::Describe(p).c_str(), stdout);
        std::printf("%s: %zu problem%s; the pack is not served until they are fixed\n", file.c_str(),
                    p.problems.size(), p.problems.size() == 1 ? "" : "s");
        return 2;
    }
    std::printf("%s: %zu questions, no problem\n", file.c_str(), p.questions.size());
    return 0;
}

int PackNew(const std::string& file) {
    // A pack may hold someone's work, so an existing file is left untouched and the command fails
    // with 1.
    if (std::filesystem::exists(file)) {
        std::fprintf(stderr, "quizserver: %s exists; not overwritten\n", file.c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary);
    out << pack::Example(file);
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // test covers both.
    if (!out) {
        std::fprintf(stderr, "quizserver: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("wrote %s; check it with: quizserver pack check %s\n", file.c_str(), file.c_str());
    return 0;
}
}  // namespace

// Everything that can be refused from the arguments is checked first, then the pack is prepared,
// the game server bound, the service started and the game run. Exit code 2 stands for bad
// arguments or a bad pack, 1 for something that could not be set up.
int main(int argc, char** argv) {
    CLI::App app{"quizserver: reference player service and game server"};
    // An empty udp means no game server, unless hosting fills it in below.
    std::string http = "127.0.0.1:0", udp, db = "quizserver.db", salt, assets = "assets", pace = "normal",
                logLevel = "info";
    int gameVersion = 1;
    bool strictAuth = false;
    app.add_option("--http", http, "player service address HOST:PORT (port 0 picks a free one)");
    app.add_option("--udp", udp,
                   "game server address HOST:PORT, a numeric address (port 0 picks a free one)");
    app.add_option("--db", db, "SQLite database file");
    app.add_option("--salt", salt, "7-character signing salt (or the QUIZ_SALT environment variable)");
    app.add_option("--assets", assets, "assets folder holding Json/ tables");
    app.add_option("--pace", pace, "fast | normal")->check(CLI::IsMember({"fast", "normal"}));
    app.add_option("--game-version", gameVersion, "current build number announced in the version record");
    app.add_option("--log-level", logLevel, "debug, info, warning, error, off");
    std::string packFile, packMode = "replace", bind;
    bool host = false;
    app.add_option("--pack", packFile, "serve the questions of this pack file (CSV or JSON)");
    app.add_option("--pack-mode", packMode, "replace: only the pack's questions; add: beside the packaged bank")
        ->check(CLI::IsMember({"replace", "add"}));
    app.add_flag("--host", host,
                 "host a quiz night: serve on the LAN address (or --bind) and print the line players join with");
    app.add_option("--bind", bind, "host on this address instead of the LAN address (implies --host)");
    // Both subcommands write to this one variable, which works because only one of them can be
    // given.
    std::string packArg;
    auto* packCmd = app.add_subcommand("pack", "check or start a question pack");
    packCmd->require_subcommand(1);
    auto* checkCmd = packCmd->add_subcommand("check", "list every problem of a pack; exit 2 when there is one");
    checkCmd->add_option("FILE", packArg, "pack file (.csv or .json)")->required();
    auto* newCmd = packCmd->add_subcommand("new", "write a small commented example pack");
    newCmd->add_option("FILE", packArg, "pack file to write (.csv or .json)")->required();
    app.add_flag("--strict-auth", strictAuth,
                 "per-player session keys: the login answer carries one, every later POST must be signed "
                 "with it and may act for that player only");
    // Returns from main on a parse error or a help request. The pack commands come right after it,
    // so they need no salt and start no service.
    CLI11_PARSE(app, argc, argv);
    if (*checkCmd) return PackCheck(packArg);
    if (*newCmd) return PackNew(packArg);

    LogLevel level;
    if (!DebugLog::ParseLevel(logLevel, level)) {
        std::fprintf(stderr, "quizserver: unknown log level '%s'\n", logLevel.c_str());
        return 2;
    }
    DebugLog::SetLevel(level);
    // The option wins over the environment variable, which is read only when no salt was given.
    if (salt.empty())
        if (const char* env = std::getenv("QUIZ_SALT")) salt = env;
    if (salt.size() != 7) {
        std::fprintf(stderr,
                     "quizserver: the signing salt must be exactly 7 characters (--salt or QUIZ_SALT)\n");
        return 2;
    }
    PlayerServiceOptions opt;
    if (!SplitHostPort(http, opt.host, opt.port)) {
        std::fprintf(stderr, "quizserver: --http wants HOST:PORT, got '%s'\n", http.c_str());
        return 2;
    }
    if (!bind.empty()) host = true;  // naming the address is hosting on it
    if (host) {
        // Both services listen on the one address players can reach; the game server always runs.
        const std::string address = bind.empty() ? LanAddress() : bind;
        if (address.empty()) {
            std::fprintf(stderr, "quizserver: no LAN address found; name one with --bind ADDRESS\n");
            return 1;
        }
        // Hosting replaces the host part of --http and keeps its port.
        opt.host = address;
        std::string udpHost;
        int udpPort = 0;
        // Only the port of --udp is kept. Without --udp it stays 0, so a free one is picked, and
        // udp is no longer empty afterwards, which is what makes the game server start.
        if (!udp.empty() && !SplitHostPort(udp, udpHost, udpPort)) {
            std::fprintf(stderr, "quizserver: --udp wants HOST:PORT, got '%s'\n", udp.c_str());
            return 2;
        }
        udp = address + ":" + std::to_string(udpPort);
    }
    // A pack is read and checked before anything listens: a pack with problems is never served.
    std::string servedDir;
    if (!packFile.empty()) {
        const pack::Pack p = pack::Read(packFile);
        if (!p.problems.empty()) {
            std::fputs(pack::Describe(p).c_str(), stderr);
            std::fprintf(stderr, "quizserver: %s has %zu problem%s; not served\n", packFile.c_str(),
                         p.problems.size(), p.problems.size() == 1 ? "" : "s");
            return 2;
        }
        const auto mode = packMode == "add" ? pack::Mode::add : pack::Mode::replace;
        // In replace mode the pack is the only source, so it must fill one battle by itself. In
        // add mode the packaged questions are there as well.
        if (mode == pack::Mode::replace && static_cast<int>(p.questions.size()) < GameServer::kQuestionsPerBattle) {
            std::fprintf(stderr, "quizserver: %s holds %zu questions; a battle asks %d (or use --pack-mode add)\n",
                         packFile.c_str(), p.questions.size(), GameServer::kQuestionsPerBattle);
            return 2;
        }
        // Pictures are fetched from this service, so its address must be known now.
        if (opt.port == 0) opt.port = pack::FreeTcpPort(opt.host == "0.0.0.0" ? "127.0.0.1" : opt.host);
        // The wildcard address can be listened on but is no address to fetch from, so the picture
        // links name loopback instead.
        const std::string shownHost = opt.host == "0.0.0.0" ? "127.0.0.1" : opt.host;
        const std::string mediaUrl = "http://" + shownHost + ":" + std::to_string(opt.port) + "/pack/media/";
        // The process id keeps two servers on one machine from sharing a folder. It is removed at
        // shutdown.
        servedDir = (std::filesystem::temp_directory_path() /
                     ("quizserver-pack-" + std::to_string(::getpid())))
                        .string();
        pack::ServedPack served;
        if (auto err = pack::Prepare(p, assets, mode, mediaUrl, servedDir, served)) {
            std::fprintf(stderr, "quizserver: %s\n", err->c_str());
            return 1;
        }
        // From here on assets means the prepared folder, so both the player service and the game
        // server get the pack's questions.
        assets = served.assetsDir;
        opt.packMediaDir = served.mediaDir;
        opt.packMedia = served.media;
        std::printf("pack %s: %zu questions (%s)\n", packFile.c_str(), p.questions.size(), packMode.c_str());
    }
    opt.salt = salt;
    opt.assetsDir = assets;
    opt.dbFile = db;
    opt.gameVersion = gameVersion;
    opt.strictAuth = strictAuth;
    // The game server binds first so the version record can name its real port; it shares the
    // player service's store, which the service opens, and starts once the service has.
    PlayerService service;
    // The game server keeps a pointer to directory, which is built on the service's store. The
    // declaration order matters: locals are destroyed in reverse, so game goes first and service
    // last.
    StoreDirectory directory(service.store());
    GameServer game;
    if (!udp.empty()) {
        GameServerOptions g;
        if (!SplitHostPort(udp, g.host, g.port)) {
            std::fprintf(stderr, "quizserver: --udp wants HOST:PORT, got '%s'\n", udp.c_str());
            return 2;
        }
        g.assetsDir = assets;
        // Named gives an optional result; the check on --pace lets through only "fast" and
        // "normal", so it is dereferenced without a test.
        g.pace = *GamePace::Named(pace);
        g.directory = &directory;
        // Beside the database: fees of battles a killed server never ended go back at its next start.
        if (db != ":memory:" && !db.empty()) g.feeJournal = db + ".held-fees";
        if (auto err = game.Bind(g)) {
            std::fprintf(stderr, "quizserver: %s\n", err->c_str());
            return 1;
        }
        // A wildcard bind is announced as loopback: clients need an address to send to.
        const std::string announced = g.host == "0.0.0.0" ? "127.0.0.1" : g.host;
        opt.rpcEndpoint = announced + ":" + std::to_string(game.port());
    }
    if (auto err = service.Start(opt)) {
        std::fprintf(stderr, "quizserver: %s\n", err->c_str());
        return 1;
    }
    game.Run();
    // The port is asked from the service, so with port 0 this line shows the one really in use.
    std::printf("http %s:%d\n", opt.host.c_str(), service.port());
    if (!udp.empty()) std::printf("udp %s\n", opt.rpcEndpoint.c_str());
    // The one place the salt is shown: the host reads this line out to the players.
    if (host) {
        // The salt may contain characters the shell treats specially, so it is put in single
        // quotes. A single quote inside closes the quoting, adds an escaped one and opens it
        // again: abc'def becomes 'abc'\''def'.
        std::string quoted = "'";
        for (char c : salt) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        std::printf("join: quizclient --server http://%s:%d --salt %s\n", opt.host.c_str(), service.port(),
                    quoted.c_str());
    }
    // Output to a pipe or file is buffered, and the loop below does not end by itself; without the
    // flush a waiting script would not see the addresses.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The game server goes first because it works on the store that the service owns.
    game.Stop();
    service.Stop();
    // Done after both have stopped, as the service hands out pictures from this folder. With an
    // error code passed in, a failed removal does not throw or change the exit code.
    if (!servedDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(servedDir, ec);
    }
    return 0;
}
