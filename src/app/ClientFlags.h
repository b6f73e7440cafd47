#pragma once
// quizclient's command line: the flags over the settings file over the built-in defaults.
#include <optional>
#include <string>

#include "app/Settings.h"

struct ClientCommandLine {
    enum class Outcome { Run, Exit };
    Outcome outcome = Outcome::Run;
    int exitCode = 0;     // for Exit: 0 after --help/--version, 2 on a bad flag or setting
    std::string message;  // for Exit: what to print (help text, version line or one error line)
    Settings settings;    // for Run
};

// Parses argv, reads --config, applies the flags, picks the run mode and validates.
ClientCommandLine ParseClientCommandLine(int argc, const char* const* argv);
