#pragma once
// Reads one envelope from a connection and routes it: replies complete outstanding calls,
// requests go to the registered service. Runs on the connection's reading thread; reports its
// own failures and drops the frame.
class RpcConnection;
class TBinaryProtocol;

class DuplexProcessor {
  public:
    // Returns false when the stream has ended (the peer closed it) and the loop must stop.
    bool Process(RpcConnection& conn);
    bool Process(TBinaryProtocol& protin, TBinaryProtocol& protout);
};
