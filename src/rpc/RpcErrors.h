#pragma once
// Errors raised by the RPC framework. Each carries only a message; they are caught where the
// framework reports failures: the reading loop, the processor, the transactions and the game
// connection's Send.
#include <stdexcept>
#include <string>

// Base of every framework error.
class TException : public std::runtime_error {
  public:
    explicit TException(const std::string& message) : std::runtime_error(message) {}
};

// A caller passed something unusable (closed connection, empty method name, no body).
class ArgumentException : public TException {
  public:
    using TException::TException;
};

// An operation the object does not offer.
class NotSupportedException : public TException {
  public:
    using TException::TException;
};

// A read past the end of a buffer or a frame.
class IndexOutOfRangeException : public TException {
  public:
    IndexOutOfRangeException() : TException("Index was outside the bounds of the array.") {}
};

// Wire data that cannot be decoded (bad type code, impossible length, too deep nesting).
class TProtocolException : public TException {
  public:
    using TException::TException;
};

class TTransportException : public TException {
  public:
    enum class Kind { Unknown, NotOpen, AlreadyOpen, TimedOut, EndOfFile };
    TTransportException(Kind kind, const std::string& message) : TException(message), kind_(kind) {}
    Kind GetKind() const { return kind_; }

  private:
    Kind kind_;
};

class DisconnectionException : public TException {
  public:
    using TException::TException;
};

class TransactionTimeoutException : public TException {
  public:
    using TException::TException;
};

class NotFoundWrapObjectException : public TException {
  public:
    using TException::TException;
};

class WriteStructException : public TException {
  public:
    using TException::TException;
};

// The error record of an Exception reply: field 1 the message, field 2 an int32 kind.
class TApplicationException : public TException {
  public:
    TApplicationException(const std::string& message, int kind) : TException(message), kind_(kind) {}
    int Kind() const { return kind_; }

  private:
    int kind_;
};
