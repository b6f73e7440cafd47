#pragma once
// Texts the start-up shows before (or without) the text table: its failures and their buttons,
// in the player's language. Part of the composition root. Main thread only.
#include <cstdint>
#include <string>

// Ids of the start-up's own texts in the text table.
namespace StartupTextId {
constexpr std::int32_t kNoNetwork = 455;
constexpr std::int32_t kServerUnreachable = 456;
constexpr std::int32_t kDownloadFailed = 457;
constexpr std::int32_t kReadOnlyData = 458;
constexpr std::int32_t kRetry = 459;
constexpr std::int32_t kQuit = 460;
constexpr std::int32_t kDataDamaged = 461;
constexpr std::int32_t kLoginRefused = 463;
}  // namespace StartupTextId

// The text `id` in the start-up language: from the loaded text table when it has the row,
// otherwise from the packaged copy of the table (read once), otherwise `fallback`.
std::string StartupText(std::int32_t id, const std::string& fallback);
