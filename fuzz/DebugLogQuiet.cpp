// The logging sink for fuzzing: every line is dropped, so the decoders' failure logs cost nothing.
#include "engine/DebugLog.h"

void DebugLog::Write(LogLevel, std::string_view) {}
void DebugLog::SetLevel(LogLevel) {}
LogLevel DebugLog::Level() {
    return LogLevel::Off;
}
bool DebugLog::ParseLevel(std::string_view, LogLevel&) {
    return false;
}
void DebugLog::SetScreenSink(ScreenSink) {}
void DebugLog::Screen(const std::string&) {}
void DebugLog::SetRemoteSink(RemoteSink) {}
void DebugLog::Remote(const std::string&, int) {}
int DebugLog::AddListener(Listener) {
    return 0;
}
void DebugLog::RemoveListener(int) {}
