#pragma once
// Small file helpers of the engine layer. Any thread.
#include <optional>
#include <string>

namespace engine_file {

// Writes `text` to `path` through a temp file in the same folder (mode 0600, fsync, rename),
// so a crash leaves either the old file or the new one, never a mix. Creates the folder.
// On failure returns false with the reason in `error`; the old file is left as it was.
bool WriteAtomic(const std::string& path, const std::string& text, std::string& error);

// Whole file, or nullopt when it cannot be opened.
std::optional<std::string> Read(const std::string& path);

}  // namespace engine_file
