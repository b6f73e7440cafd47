#pragma once
// A byte transport in the binary protocol's sense: open/close, read, write, flush.
#include <cstdint>

class TTransport {
  public:
    // Largest envelope a stream receiver accepts; a datagram bounds its own envelopes.
    static constexpr std::int64_t kMaxEnvelopeBytes = 1 << 20;

    virtual ~TTransport() = default;
    virtual bool IsOpen() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Reads up to len bytes into buf[off...]; returns the count (0 at the end of the stream).
    virtual int Read(std::uint8_t* buf, int off, int len) = 0;
    virtual void Write(const std::uint8_t* buf, int off, int len) = 0;
    virtual void Flush() {}
    // Most bytes the reads that follow can still deliver for the envelope being read; lengths above
    // it are refused before anything is allocated.
    virtual std::int64_t ReadLimit() { return kMaxEnvelopeBytes; }
    // Drops whatever is left of the unit being read (the rest of a datagram) after a bad envelope.
    virtual void DiscardPending() {}

    // Reads exactly len bytes or fails with TTransportException (EndOfFile when the peer closed).
    void ReadAll(std::uint8_t* buf, int off, int len);
};
