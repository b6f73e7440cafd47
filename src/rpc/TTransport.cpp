/*
 * Builds exact-length reads from partial ones: for len 8, a Read of 5 is followed by one for 3 at
 * off + 5.
 */
#include "rpc/TTransport.h"

#include "rpc/RpcErrors.h"

void TTransport::ReadAll(std::uint8_t* buf, int off, int len) {
    int got = 0;
    while (got < len) {
        int n = Read(buf, off + got, len - got);
        if (n <= 0)
            throw TTransportException(TTransportException::Kind::EndOfFile,
                                      "Cannot read. Remote side has closed.");
        got += n;
    }
}
