/*
 * Prepares a pack for serving in two steps, building the tables in memory and then writing them
 * out, and can pick a port beforehand so that the media addresses in those tables can be formed.
 */
#include "server/pack/PackServing.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pack {

std::optional<std::string> Prepare(const Pack& pack, const std::string& assetsDir, Mode mode,
                                   const std::string& mediaUrl, const std::string& outDir, ServedPack& out) {
    if (!pack.problems.empty()) return pack.file + " has problems; not served";
    ServedTables tables;
    if (auto err = BuildTables(pack, assetsDir, mode, mediaUrl, tables)) return err;
    if (auto err = WriteServedAssets(tables, assetsDir, outDir)) return err;
    // Filled in after both steps have succeeded; on an error `out` keeps what it held.
    out.assetsDir = outDir;
    out.mediaDir = pack.folder;
    out.media.clear();
    for (const auto& q : pack.questions)
        if (!q.media.empty()) out.media.push_back(q.media);
    return std::nullopt;
}

int FreeTcpPort(const std::string& host) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    // The zeroed address leaves the port at 0, which makes bind choose a free one; getsockname
    // then reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t len = sizeof a;
    int port = 0;
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1 &&
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

}  // namespace pack
