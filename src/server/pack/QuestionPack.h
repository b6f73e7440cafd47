#pragma once
// A question pack: a host's own questions in one CSV or JSON file, with optional media files in
// the same folder. Read reports every problem with its line and column; a pack with problems
// is never served. Served, a pack becomes the question and text tables in place of the
// packaged bank (or beside it), under new table versions so clients fetch them again.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pack {

inline constexpr std::array<const char*, 4> kLanguages{"en", "zh", "jp", "kr"};
inline constexpr int kCategories = 8;  // the bank's categories; captions are texts 81..88
inline constexpr int kMinSeconds = 3;
inline constexpr int kMaxSeconds = 120;
inline constexpr int kDefaultSeconds = 10;

// Width of a text on an answer button, in multiples of the button font's size: a wide (CJK,
// full-width) character counts 1, any other 0.6. The buttons show one line of 20.
double DisplayWidth(const std::string& utf8);
inline constexpr double kAnswerButtonWidth = 20.0;

enum class MediaKind { none = 1, image = 2, video = 3, gif = 4, sound = 5 };  // the table's showtype

struct Question {
    int line = 0;  // where the question starts in the pack file
    int category = 0;
    std::array<std::string, 4> text;                    // by language index; "" when absent
    std::array<std::array<std::string, 4>, 4> options;  // [option][language]
    int right = 0;                                      // 1..4
    int seconds = kDefaultSeconds;
    std::string media;  // file name beside the pack, or ""
    MediaKind kind = MediaKind::none;
    std::string source;  // the host's note on the fact; never sent to players
};

struct Problem {
    int line = 0;
    int column = 0;
    std::string text;
};

struct Pack {
    std::string file;                 // the pack file as given
    std::string folder;               // its folder, where media files live
    std::array<bool, 4> languages{};  // which languages the pack carries
    std::vector<Question> questions;
    std::vector<Problem> problems;
    std::string digest;  // of the file and its media, for the announced table versions
};

// Reads a .csv or .json pack (by extension) and checks every rule.
Pack Read(const std::string& file);
// "FILE:LINE:COLUMN: text" lines, one per problem.
std::string Describe(const Pack& pack);

// A small commented example in the format the file name asks for (.csv or .json).
std::string Example(const std::string& file);

// The kind a media file name's extension asks for (none when not a supported extension).
MediaKind KindOfName(const std::string& name);
// Whether the file's first bytes are those of that kind (PNG/JPEG, GIF, MP4, OGG/WAV/MP3).
bool ContentIsKind(const std::string& path, MediaKind kind);
// A plain file name that stays in the pack's folder: no separators, no "..", no leading dot.
bool IsPlainFileName(const std::string& name);

enum class Mode { replace, add };

struct ServedTables {
    std::string questionConfig;  // QuestionConfig.json text
    std::string strConfig;       // StrConfig.json text
};

// The question and text tables to serve: the pack in place of the packaged questions (replace)
// or after them (add). Packaged texts below 1000 stay; pack texts take new ids. Languages the
// pack lacks show its first language. A media file's asset name becomes `mediaUrl` + file name,
// where clients fetch it. An error text when the packaged tables cannot be read.
std::optional<std::string> BuildTables(const Pack& pack, const std::string& assetsDir, Mode mode,
                                       const std::string& mediaUrl, ServedTables& out);

// Writes a folder to serve from: Json/ with every packaged table and the pack's two in their
// place. An error text on failure.
std::optional<std::string> WriteServedAssets(const ServedTables& tables, const std::string& assetsDir,
                                             const std::string& outDir);

}  // namespace pack
