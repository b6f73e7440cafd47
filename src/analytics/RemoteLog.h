#pragma once
// The remote log: log lines posted as plain text to the player service ("/log/upload/info" or
// "/log/upload/error"), signed, fire-and-forget. The composition root installs
// RemoteLog::Upload as StartupServices::remoteLog and RemoteLog::IsLogInfo as
// StartupServices::isLogInfo; APP::SendLog decides from them.
#include <optional>
#include <string>

class RemoteLog {
  public:
    // The upload path of a line of kind `type` (0 Log, 1 Error), or nothing when the line is to
    // be dropped: no version record yet, or a Log line while informational lines are off.
    // Any thread.
    static std::optional<std::string> PathFor(int type);
    // Posts `text` (the body as it is, UTF-8) to `path`; the answer is not read. Main thread.
    static void Upload(const std::string& path, const std::string& text);
    // Whether informational lines are wanted; nothing while no version record has arrived.
    // Any thread.
    static std::optional<bool> IsLogInfo();

    // The animated-picture loader reports a failure in the debug log only ("Animated picture
    // unreadable: ..." or "... missing: ..."); this sends each as the remote error line
    // "GifLoadError:" + the loader's text. Installed once; any thread.
    static void ForwardGifLoadErrors();
    // The remote line for one debug-log line, or nothing when it is no animated-picture failure.
    static std::optional<std::string> GifLoadErrorLine(const std::string& logLine);
};
