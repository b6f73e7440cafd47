#pragma once
// Turning a checked pack into what the services serve: a folder of tables to serve from, and
// the media files the player service may hand out. Shared by quizserver and the tests.
#include <optional>
#include <string>
#include <vector>

#include "server/pack/QuestionPack.h"

namespace pack {

struct ServedPack {
    std::string assetsDir;           // serve the tables from here (holds Json/)
    std::string mediaDir;            // the pack's folder
    std::vector<std::string> media;  // the file names the pack's questions show
};

// Builds the tables (pictures fetched from `mediaUrl` + name) and writes them under `outDir`.
// An error text when the pack has problems or the tables cannot be written.
std::optional<std::string> Prepare(const Pack& pack, const std::string& assetsDir, Mode mode,
                                   const std::string& mediaUrl, const std::string& outDir, ServedPack& out);

// A TCP port that is free on the numeric IPv4 `host` now (0 when none could be found): the
// picture addresses in the tables name the player service before it listens.
int FreeTcpPort(const std::string& host);

}  // namespace pack
