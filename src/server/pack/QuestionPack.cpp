/*
 * Reads a question pack from CSV or JSON, checks it, and merges it into the packaged question and
 * text tables. Read loads the file, ReadCsv or ReadJson reduces it to RawQuestion records with the
 * same field names, and Check applies one set of rules to them, so both formats are judged alike.
 * Problems are collected with their positions instead of stopping at the first. BuildTables does
 * not look at them, so a caller must see that pack.problems is empty before going on to
 * BuildTables and then WriteServedAssets.
 */
#include "server/pack/QuestionPack.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace pack {
namespace {

using OJson = nlohmann::ordered_json;

// Both numbers count from 1. For JSON the column counts characters in the line; for CSV it is the
// number of the field in its record, as a spreadsheet numbers its columns.
struct Pos {
    int line = 1;
    int column = 1;
};

// One question as read from either format, before any rule is applied: the text of every
// field present and where it stands.
struct Field {
    bool present = false;
    std::string value;
    Pos pos;
};
// The keys follow the CSV column names, and ReadJson builds the same ones from its nested objects.
// A key that is absent means the pack did not give the field; a key with an empty value means it
// was given but left blank.
struct RawQuestion {
    Pos start;
    std::map<std::string, Field> fields;  // "category", "question_en", "option3_zh", ...
};

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The whole string must be a number: "10" gives 10, while "10s", "2.0", "+2", an empty string and
// a value too large for int give nothing. Callers trim first, as from_chars does not skip spaces.
std::optional<int> ToInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Takes the running hash as `h`, so a digest can be carried on over several inputs: Read starts it
// with the pack's text and Check continues it with each accepted media file. The order of the
// inputs therefore matters.
std::uint64_t Fnv(const std::string& bytes, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// ------------------------------------------------------------------ CSV

struct CsvRecord {
    // The line the record starts on, which is not the line it ends on when a quoted field holds
    // line breaks.
    int line = 0;
    std::vector<std::string> fields;
};

// RFC 4180 records (quoted fields may hold commas, quotes as "" and line breaks). A line that
// starts with '#' outside a record is a comment; blank lines are skipped.
std::vector<CsvRecord> ParseCsv(const std::string& text, std::vector<Problem>& problems) {
    std::vector<CsvRecord> out;
    std::size_t i = 0;
    int line = 1;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;  // a spreadsheet's byte-order mark
    while (i < text.size()) {
        // Tested between records, so a '#' inside a quoted field that spans lines is text. The
        // '\r' case catches blank lines of files with CRLF endings.
        if (text[i] == '#' || text[i] == '\n' || text[i] == '\r') {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) ++i;
            ++line;
            continue;
        }
        CsvRecord rec;
        rec.line = line;
        std::string field;
        // `fieldStart` is true until the field gets its first character or its opening quote; it
        // decides whether a quote opens a quoted field or is plain text.
        bool quoted = false, fieldStart = true, done = false;
        while (!done) {
            if (i >= text.size()) {
                // Text that ends without a line break still yields its last field and record. An
                // open quote is reported at the start of the record, since the missing quote
                // swallowed everything up to the end.
                if (quoted) problems.push_back({rec.line, static_cast<int>(rec.fields.size()) + 1,
                                                "a quoted field is not closed"});
                rec.fields.push_back(field);
                break;
            }
            char c = text[i++];
            if (quoted) {
                if (c == '"') {
                    // Inside quotes a doubled quote stands for one and a single quote ends the
                    // quoting. So the line a,"b ""x"", c" gives two fields, a and b "x", c.
                    if (i < text.size() && text[i] == '"') {
                        field.push_back('"');
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    // Line breaks inside a field count too, or the records after it would be
                    // reported on the wrong line.
                    if (c == '\n') ++line;
                    field.push_back(c);
                }
            } else if (c == '"' && fieldStart) {
                // A quote further into a field, as in 5" disc, is kept as an ordinary character.
                // That also holds for a quote after a leading space.
                quoted = true;
                fieldStart = false;
            } else if (c == ',') {
                rec.fields.push_back(field);
                field.clear();
                fieldStart = true;
            } else if (c == '\n') {
                ++line;
                rec.fields.push_back(field);
                done = true;
            } else if (c != '\r') {
                // Reached for any other character outside quotes; '\r' is dropped there, so CRLF
                // files do not leave it at the end of the last field.
                field.push_back(c);
                fieldStart = false;
            }
        }
        out.push_back(std::move(rec));
    }
    return out;
}

std::vector<RawQuestion> ReadCsv(const std::string& text, std::vector<Problem>& problems) {
    std::vector<RawQuestion> out;
    auto records = ParseCsv(text, problems);
    // Nothing but comments and blank lines; Check then reports that the pack holds no question.
    if (records.empty()) return out;
    const CsvRecord& header = records.front();
    std::vector<std::string> names;
    for (const auto& f : header.fields) names.push_back(Lower(Trim(f)));
    // A repeated name is reported here because the later column would silently replace the earlier
    // one in the fields map below. Unnamed columns may repeat.
    for (std::size_t k = 0; k < names.size(); ++k)
        for (std::size_t j = 0; j < k; ++j)
            if (!names[k].empty() && names[k] == names[j])
                problems.push_back({header.line, static_cast<int>(k) + 1, "column '" + names[k] + "' repeats"});
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        // Points at the first field that is missing or too many: with 5 columns, a row of 3 is
        // reported at column 4 and a row of 7 at column 6.
        if (rec.fields.size() != names.size())
            problems.push_back({rec.line, static_cast<int>(std::min(rec.fields.size(), names.size())) + 1,
                                "expected " + std::to_string(names.size()) + " columns, found " +
                                    std::to_string(rec.fields.size())});
        RawQuestion q;
        q.start = {rec.line, 1};
        for (std::size_t k = 0; k < names.size(); ++k) {
            Field f;
            f.present = true;
            // A short row is filled up with empty values, so the rules in Check still run on it
            // and can point at the column that lacks its text. Fields beyond the header are left
            // out.
            f.value = k < rec.fields.size() ? Trim(rec.fields[k]) : "";
            f.pos = {rec.line, static_cast<int>(k) + 1};
            q.fields[names[k]] = f;
        }
        out.push_back(std::move(q));
    }
    return out;
}

// ------------------------------------------------------------------ JSON

// Where each value of a JSON text starts, by its path ("/questions/0/options/2/en"). The text
// has already been parsed, so it is known to be well formed.
class JsonPositions {
  public:
    // Walks the text once and fills `at`. Value relies on being called at the first character of a
    // value, which is why whitespace is skipped before every call.
    explicit JsonPositions(const std::string& s) : s_(s) {
        Ws();
        Value("");
    }
    std::map<std::string, Pos> at;

  private:
    void Step() {
        // Moves on by one byte but counts characters: the continuation bytes of UTF-8 (10xxxxxx)
        // leave the column as it is, so a three-byte Chinese character adds 1.
        if (s_[i_] == '\n') {
            ++line_;
            col_ = 1;
        } else if ((static_cast<unsigned char>(s_[i_]) & 0xC0) != 0x80) {
            ++col_;
        }
        ++i_;
    }
    void Ws() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) Step();
    }
    std::string String() {
        std::string out;
        Step();  // opening quote
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] == '\\') Step();
            out.push_back(s_[i_]);
            Step();
        }
        Step();
        return out;
    }
    // Records the position under `path` and recurses into objects and arrays, leaving the cursor
    // just behind the value. Array elements are named by index, so the first option of the first
    // question is /questions/0/options/0.
    void Value(const std::string& path) {
        at[path] = {line_, col_};
        if (i_ >= s_.size()) return;
        char c = s_[i_];
        if (c == '{') {
            Step();
            Ws();
            while (i_ < s_.size() && s_[i_] != '}') {
                // Taken before the key is read, and stored after Value has run, because Value
                // writes the position of the value itself under the same path.
                Pos keyPos{line_, col_};
                std::string key = String();
                Ws();
                Step();  // ':'
                Ws();
                Value(path + "/" + key);
                at[path + "/" + key] = keyPos;  // a field is shown at its name
                Ws();
                if (i_ < s_.size() && s_[i_] == ',') {
                    Step();
                    Ws();
                }
            }
            Step();
        } else if (c == '[') {
            Step();
            Ws();
            int n = 0;
            while (i_ < s_.size() && s_[i_] != ']') {
                Value(path + "/" + std::to_string(n++));
                Ws();
                if (i_ < s_.size() && s_[i_] == ',') {
                    Step();
                    Ws();
                }
            }
            Step();
        } else if (c == '"') {
            String();
        } else {
            while (i_ < s_.size() && !std::strchr(",]} \t\r\n", s_[i_])) Step();
        }
    }
    const std::string& s_;
    std::size_t i_ = 0;
    int line_ = 1, col_ = 1;
};

// Brings a JSON value to the text a CSV cell would hold, so that Check needs one set of rules: the
// number 2 becomes "2", and null becomes empty like a blank cell. A number written 2.0 stays
// "2.0", which ToInt refuses.
std::string ScalarText(const nlohmann::json& v) {
    if (v.is_string()) return Trim(v.get<std::string>());
    if (v.is_null()) return "";
    return v.dump();
}

std::vector<RawQuestion> ReadJson(const std::string& text, std::vector<Problem>& problems) {
    std::vector<RawQuestion> out;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes; turn its offset into a line and column.
        int line = 1, col = 1;
        // e.byte counts from 1 and names the last byte read, so the loop covers the bytes before
        // it: with e.byte at 5 on the first line of ASCII text, four bytes are passed and the
        // column is 5.
        for (std::size_t k = 0; k + 1 < e.byte && k < text.size(); ++k) {
            if (text[k] == '\n') {
                ++line;
                col = 1;
            } else if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) {
                ++col;
            }
        }
        std::string what = e.what();
        // Cuts the exception's own prefix up to its first colon and the space behind it; the
        // position is already in the problem.
        problems.push_back({line, col, "not valid JSON: " + what.substr(what.find(':') + 2)});
        return out;
    }
    // Must come after the parse, since the walk does no checking of its own and counts on
    // well-formed text.
    JsonPositions where(text);
    auto posOf = [&](const std::string& path, Pos fallback) {
        auto it = where.at.find(path);
        return it == where.at.end() ? fallback : it->second;
    };
    // Other top-level keys are ignored, which is what lets the template from Example carry a
    // "comment" array.
    if (!doc.is_object() || !doc.contains("questions") || !doc["questions"].is_array()) {
        problems.push_back({1, 1, "the pack wants an object with a \"questions\" array"});
        return out;
    }
    const auto& list = doc["questions"];
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string base = "/questions/" + std::to_string(n);
        RawQuestion q;
        // The start of the question also serves as the place for its fields that have no position
        // of their own.
        q.start = posOf(base, {1, 1});
        const auto& item = list[n];
        if (!item.is_object()) {
            problems.push_back({q.start.line, q.start.column, "a question must be an object"});
            continue;
        }
        // Stores one value under its CSV-style name. `path` keeps the key as the pack spells it,
        // while the callers lower the language part of `name`, so "EN" is found at its position
        // and still becomes question_en.
        auto put = [&](const std::string& name, const nlohmann::json& v, const std::string& path) {
            Field f;
            f.present = true;
            f.value = ScalarText(v);
            f.pos = posOf(path, q.start);
            q.fields[name] = f;
        };
        for (const char* key : {"category", "right", "time", "media", "source"})
            if (item.contains(key)) put(key, item[key], base + "/" + key);
        // A question that is missing or is not an object adds no fields; Check then reports each
        // language of the pack as empty for it.
        if (item.contains("question") && item["question"].is_object())
            for (auto it = item["question"].begin(); it != item["question"].end(); ++it)
                put("question_" + Lower(it.key()), it.value(), base + "/question/" + it.key());
        if (item.contains("options")) {
            const auto& opts = item["options"];
            const Pos optsPos = posOf(base + "/options", q.start);
            if (!opts.is_array()) {
                problems.push_back({optsPos.line, optsPos.column, "\"options\" must be an array of four"});
            } else {
                if (opts.size() != 4)
                    problems.push_back({optsPos.line, optsPos.column,
                                        "expected 4 options, found " + std::to_string(opts.size())});
                // A fifth option and beyond are covered by the count problem above. Options are
                // numbered from 1 in the field names, so index 0 becomes option1_en.
                for (std::size_t k = 0; k < opts.size() && k < 4; ++k) {
                    const std::string op = base + "/options/" + std::to_string(k);
                    // No fields are stored for such an option, so Check reports it as missing in
                    // every language the pack carries.
                    if (!opts[k].is_object()) continue;
                    for (auto it = opts[k].begin(); it != opts[k].end(); ++it)
                        put("option" + std::to_string(k + 1) + "_" + Lower(it.key()), it.value(),
                            op + "/" + it.key());
                }
            }
        }
        out.push_back(std::move(q));
    }
    return out;
}

// ------------------------------------------------------------------ rules

const char* const kCategoryNames[kCategories] = {"general knowledge", "science", "history", "geography",
                                                 "sports",            "music",   "food & drink", "animals"};

const char* KindName(MediaKind k) {
    switch (k) {
        case MediaKind::image:
            return "picture";
        case MediaKind::video:
            return "video";
        case MediaKind::gif:
            return "animated picture";
        case MediaKind::sound:
            return "sound";
        default:
            return "media";
    }
}

// Fills pack.languages, pack.questions and pack.problems, and continues `digest` over the media
// files. A language counts as carried when one question has its key, even with an empty value, and
// from then on every question must fill it. `headerLine` places the problems that belong to the
// pack as a whole.
void Check(const std::vector<RawQuestion>& raw, Pack& pack, int headerLine, std::uint64_t& digest) {
    // The languages a pack carries are those with a question column anywhere in it.
    for (const auto& q : raw)
        for (std::size_t l = 0; l < kLanguages.size(); ++l)
            if (q.fields.count(std::string("question_") + kLanguages[l])) pack.languages[l] = true;
    if (raw.empty()) {
        pack.problems.push_back({headerLine, 1, "the pack holds no question"});
        return;
    }
    if (std::none_of(pack.languages.begin(), pack.languages.end(), [](bool b) { return b; }))
        pack.problems.push_back(
            {headerLine, 1, "no question column: the pack wants question_en, question_zh, question_jp or question_kr"});

    std::error_code ec;
    // Resolved once, with symbolic links followed, for the comparison with each media file's real
    // parent below.
    const fs::path folder = fs::weakly_canonical(fs::path(pack.folder), ec);
    for (const auto& rq : raw) {
        Question q;
        q.line = rq.start.line;
        // Reports at the field when there is one and otherwise at the start of the question, so a
        // missing field still has a place to point at.
        auto problem = [&](const Field* f, const std::string& text) {
            const Pos p = f ? f->pos : rq.start;
            pack.problems.push_back({p.line, p.column, text});
        };
        auto field = [&](const std::string& name) -> const Field* {
            auto it = rq.fields.find(name);
            return it == rq.fields.end() ? nullptr : &it->second;
        };

        const Field* cat = field("category");
        if (!cat || cat->value.empty()) {
            problem(cat, "the category is missing");
        } else if (auto n = ToInt(cat->value)) {
            if (*n < 1 || *n > kCategories)
                problem(cat, "category " + cat->value + " is out of range 1.." + std::to_string(kCategories));
            // Set even when out of range; the problem recorded above is what keeps the pack from
            // being served by Prepare.
            q.category = *n;
        } else {
            // Names match without regard to case and count from 1: "Science" equals the entry at k
            // = 1 and gives category 2. A category still at 0 afterwards means no name matched.
            for (int k = 0; k < kCategories; ++k)
                if (Lower(cat->value) == kCategoryNames[k]) q.category = k + 1;
            if (q.category == 0) problem(cat, "unknown category '" + cat->value + "'");
        }

        for (std::size_t l = 0; l < kLanguages.size(); ++l) {
            // Also passes over option texts in a language that has no question text anywhere in
            // the pack; they are dropped without a problem.
            if (!pack.languages[l]) continue;
            const std::string lang = kLanguages[l];
            const Field* text = field("question_" + lang);
            if (!text || text->value.empty())
                problem(text, "the " + lang + " column of the question is empty");
            else
                q.text[l] = text->value;
            for (int k = 1; k <= 4; ++k) {
                const Field* opt = field("option" + std::to_string(k) + "_" + lang);
                const std::string which = "option " + std::to_string(k) + " (" + lang + ")";
                if (!opt || opt->value.empty()) {
                    problem(opt, which + " is missing");
                    // The width and the comparison with the other options would mean nothing for
                    // an empty text.
                    continue;
                }
                q.options[k - 1][l] = opt->value;
                const double width = DisplayWidth(opt->value);
                // Too wide is a problem, exactly as wide as the button is accepted.
                if (width > kAnswerButtonWidth) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, " is longer than an answer button shows (%.1f of %.0f)", width,
                                  kAnswerButtonWidth);
                    problem(opt, which + buf);
                }
                // Compares with the earlier options of the same language, so each equal pair is
                // reported once, at the later option. The texts were trimmed by the readers; upper
                // and lower case count as different.
                for (int j = 1; j < k; ++j)
                    if (!q.options[j - 1][l].empty() && q.options[j - 1][l] == opt->value)
                        problem(opt, which + " reads the same as option " + std::to_string(j));
            }
        }

        const Field* right = field("right");
        // `r` is empty both for a missing field and for text that is no number, so the checks
        // below ask for the missing field first to give the fitting message.
        const auto r = right ? ToInt(right->value) : std::nullopt;
        if (!right || right->value.empty())
            problem(right, "the right answer is missing");
        else if (!r || *r < 1 || *r > 4)
            problem(right, "right answer '" + right->value + "' is out of range 1..4");
        else
            q.right = *r;

        // The time is optional: a missing or blank one leaves q.seconds at its default. Both
        // limits belong to the allowed range.
        if (const Field* time = field("time"); time && !time->value.empty()) {
            const auto s = ToInt(time->value);
            if (!s || *s < kMinSeconds || *s > kMaxSeconds)
                problem(time, "time '" + time->value + "' is not a whole number of seconds from " +
                                  std::to_string(kMinSeconds) + " to " + std::to_string(kMaxSeconds));
            else
                q.seconds = *s;
        }

        if (const Field* media = field("media"); media && !media->value.empty()) {
            const std::string& name = media->value;
            q.media = name;
            q.kind = KindOfName(name);
            // The checks run from the name to the content, and the first one that fails gives the
            // message. The name comes first because it is joined to the folder path below.
            if (!IsPlainFileName(name)) {
                problem(media, "media '" + name + "' must be a file name in the pack's folder");
            } else if (q.kind == MediaKind::none) {
                problem(media, "media '" + name +
                                   "' is not a picture (.png, .jpg), animated picture (.gif), video (.mp4) or "
                                   "sound (.ogg, .wav, .mp3)");
            } else {
                const fs::path file = folder / name;
                // Follows symbolic links, so a link in the pack's folder whose target lies
                // elsewhere has another parent and is reported.
                const fs::path real = fs::weakly_canonical(file, ec);
                if (!fs::is_regular_file(file, ec)) {
                    problem(media, "media file '" + name + "' is missing");
                } else if (ec || real.parent_path() != folder) {
                    problem(media, "media '" + name + "' leads out of the pack's folder");
                } else if (!ContentIsKind(file.string(), q.kind)) {
                    problem(media, "media file '" + name + "' is not a " + KindName(q.kind) + " file");
                } else if (auto bytes = ReadFile(file.string())) {
                    // Takes the file's bytes into the digest, so replacing a picture under the
                    // same name changes the version of the tables as well.
                    digest = Fnv(*bytes, digest);
                }
            }
        }
        if (const Field* src = field("source")) q.source = src->value;
        // Kept even when it has problems, so one run reports the faults of the whole pack.
        pack.questions.push_back(std::move(q));
    }
}

}  // namespace

// Estimates the width of UTF-8 text in units of one full-width character; any other character
// counts 0.6. "Hi河" gives 0.6 + 0.6 + 1.0 = 2.2, and "The Thames" with its ten characters gives
// 6.0.
double DisplayWidth(const std::string& s) {
    double w = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        int len = 1;
        // The length tests keep the reads inside the string when a sequence is cut off at its end.
        // A byte that fits no branch counts as one character, so the loop moves on by at least one
        // byte each time. For 河, the bytes E6 B2 B3 give 0x6CB3.
        if (c >= 0xF0 && i + 3 < s.size() + 0) {
            cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 15u) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 31u) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        }
        // East Asian wide ranges: Hangul Jamo, CJK symbols to Yi, Hangul syllables, CJK
        // compatibility, full-width forms, and the supplementary ideographic planes.
        const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                          (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                          (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        w += wide ? 1.0 : 0.6;
        i += static_cast<std::size_t>(len);
    }
    return w;
}

// Goes by the part behind the last dot, without regard to case: "map.v2.PNG" is a picture. A name
// with no dot, or with nothing behind it, has no kind.
MediaKind KindOfName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return MediaKind::none;
    const std::string ext = Lower(name.substr(dot + 1));
    if (ext == "png" || ext == "jpg" || ext == "jpeg") return MediaKind::image;
    if (ext == "gif") return MediaKind::gif;
    if (ext == "mp4") return MediaKind::video;
    if (ext == "ogg" || ext == "wav" || ext == "mp3") return MediaKind::sound;
    return MediaKind::none;
}

// Checks the first bytes of the file against the signatures of the kind, not of the exact
// extension: a JPEG named .png passes, as both are pictures. A file that cannot be opened yields
// no bytes and matches nothing.
bool ContentIsKind(const std::string& path, MediaKind kind) {
    std::ifstream in(path, std::ios::binary);
    // Twelve bytes are enough for the longest test, the WAVE mark at bytes 8 to 11. gcount below
    // cuts the string to what was read, so the padding of a shorter file is not compared.
    char head[12] = {};
    in.read(head, sizeof head);
    const std::string h(head, static_cast<std::size_t>(in.gcount()));
    auto starts = [&](const char* magic, std::size_t n, std::size_t at = 0) {
        return h.size() >= at + n && h.compare(at, n, magic, n) == 0;
    };
    switch (kind) {
        case MediaKind::image:
            return starts("\x89PNG\r\n\x1a\n", 8) || starts("\xFF\xD8\xFF", 3);
        case MediaKind::gif:
            return starts("GIF87a", 6) || starts("GIF89a", 6);
        case MediaKind::video:
            // An MP4 file starts with a four-byte box size, so the mark stands at offset 4.
            return starts("ftyp", 4, 4);
        case MediaKind::sound:
            // An MP3 file may start with an ID3 tag or directly with a frame, whose first eleven
            // bits are set: the bytes FF FB match, since FB & E0 is E0.
            return starts("OggS", 4) || (starts("RIFF", 4) && starts("WAVE", 4, 8)) || starts("ID3", 3) ||
                   (h.size() >= 2 && static_cast<unsigned char>(h[0]) == 0xFF &&
                    (static_cast<unsigned char>(h[1]) & 0xE0) == 0xE0);
        default:
            return false;
    }
}

// Letters, digits, '_', '-' and '.', at most 128 characters, with no leading dot and no "..". The
// name is joined to the pack's folder and appended to the media address without escaping, so a
// separator, a space or a '%' must not get through.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 128) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return name.find("..") == std::string::npos;
}

// Returns a Pack in every case; whether it can be used shows in its problems. A file that cannot
// be read returns early, with position 0:0 and without a digest.
Pack Read(const std::string& file) {
    Pack pack;
    pack.file = file;
    pack.folder = fs::path(file).parent_path().string();
    if (pack.folder.empty()) pack.folder = ".";
    auto text = ReadFile(file);
    if (!text) {
        pack.problems.push_back({0, 0, "cannot read the pack file"});
        return pack;
    }
    // Hashes the raw text, so a changed comment or a changed line ending also gives a new digest.
    std::uint64_t digest = Fnv(*text);
    const std::string ext = Lower(fs::path(file).extension().string());
    std::vector<RawQuestion> raw;
    if (ext == ".json") {
        raw = ReadJson(*text, pack.problems);
        // Skipped when the reader failed and produced nothing, or the real fault would be joined
        // by a misleading "holds no question". An empty "questions" array has no problem yet and
        // does go through Check.
        if (pack.problems.empty() || !raw.empty()) Check(raw, pack, 1, digest);
    } else if (ext == ".csv") {
        raw = ReadCsv(*text, pack.problems);
        int headerLine = 1;
        // Finds the header's line again, as ReadCsv does not hand it back. The inner loop stops at
        // the line break and the outer ++i steps over it, so each round starts at the beginning of
        // a line.
        for (std::size_t i = 0, line = 1; i < text->size(); ++i) {  // first line not a comment
            if ((*text)[i] != '#' && (*text)[i] != '\n') {
                headerLine = static_cast<int>(line);
                break;
            }
            while (i < text->size() && (*text)[i] != '\n') ++i;
            ++line;
        }
        Check(raw, pack, headerLine, digest);
    } else {
        pack.problems.push_back({0, 0, "a pack is a .csv or .json file"});
    }
    // The reader and Check add their problems in two passes; sorting brings them into file order.
    // The sort is stable, so problems at the same place stay in the order they were found.
    std::stable_sort(pack.problems.begin(), pack.problems.end(), [](const Problem& a, const Problem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // Sixteen hex digits with leading zeros and the closing null, so the digest has the same
    // length for every pack.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    pack.digest = hex;
    return pack;
}

// One line per problem in the file:line:column: text form that compilers use; empty when there is
// none.
std::string Describe(const Pack& pack) {
    std::string out;
    for (const auto& p : pack.problems)
        out += pack.file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + p.text + "\n";
    return out;
}

// A template to start a pack from, chosen by the extension of `file`. Both templates hold the same
// two questions and show the category once as a number and once as a name. A change to the limits
// or fields in Check needs the same change in these texts.
std::string Example(const std::string& file) {
    if (Lower(fs::path(file).extension().string()) == ".json") {
        return R"({
  "comment": [
    "A question pack for quizserver --pack. One object per question in \"questions\".",
    "category: 1 General Knowledge, 2 Science, 3 History, 4 Geography, 5 Sports, 6 Music,",
    "7 Food & Drink, 8 Animals (the number or the name). right: the right option, 1 to 4.",
    "time: seconds to answer (3 to 120, default 10). media: optional file beside this pack,",
    "a picture (.png .jpg), animated picture (.gif), video (.mp4) or sound (.ogg .wav .mp3).",
    "question and options: one or more of en, zh, jp, kr; every question fills the same ones.",
    "source: your own note on the fact; players never see it.",
    "Check it with: quizserver pack check FILE"
  ],
  "questions": [
    {
      "category": 4,
      "question": {"en": "Which river flows through Paris?", "zh": "哪条河流经巴黎？"},
      "options": [{"en": "The Thames", "zh": "泰晤士河"}, {"en": "The Seine", "zh": "塞纳河"},
                  {"en": "The Danube", "zh": "多瑙河"}, {"en": "The Rhine", "zh": "莱茵河"}],
      "right": 2,
      "time": 10,
      "source": "any atlas"
    },
    {
      "category": "Science",
      "question": {"en": "How many planets orbit the Sun?", "zh": "有几颗行星绕太阳运行？"},
      "options": [{"en": "7", "zh": "7"}, {"en": "8", "zh": "8"}, {"en": "9", "zh": "9"}, {"en": "10", "zh": "10"}],
      "right": 2,
      "source": "IAU, 2006"
    }
  ]
}
)";
    }
    // Any extension other than .json gets the CSV form. The last row quotes its source because of
    // the comma in it, and its empty time cell leaves the default in place.
    return R"(# A question pack for quizserver --pack: one row per question after the header row.
# Lines starting with # are comments. Quote a field that holds a comma: "Paris, France".
# category: 1 General Knowledge, 2 Science, 3 History, 4 Geography, 5 Sports, 6 Music,
#           7 Food & Drink, 8 Animals (the number or the name)
# question_LANG, option1_LANG .. option4_LANG: the texts, for one or more of en, zh, jp, kr;
#           keep only the language columns you fill, and fill them on every row
# right:    the right option, 1 to 4
# time:     seconds to answer, 3 to 120 (empty: 10)
# media:    optional file beside this pack: a picture (.png .jpg), animated picture (.gif),
#           video (.mp4) or sound (.ogg .wav .mp3)
# source:   your own note on the fact; players never see it
# Check it with: quizserver pack check FILE
category,question_en,option1_en,option2_en,option3_en,option4_en,question_zh,option1_zh,option2_zh,option3_zh,option4_zh,right,time,media,source
4,Which river flows through Paris?,The Thames,The Seine,The Danube,The Rhine,哪条河流经巴黎？,泰晤士河,塞纳河,多瑙河,莱茵河,2,10,,any atlas
Science,How many planets orbit the Sun?,7,8,9,10,有几颗行星绕太阳运行？,7,8,9,10,2,,,"IAU, 2006"
)";
}

// Puts the pack's questions into copies of the packaged tables and returns both as text in `out`,
// which is set at the very end. Every question takes one question row and five text rows, tied
// together by the text ids. An error text comes back when the packaged tables are unreadable or
// damaged, or the pack has no language.
std::optional<std::string> BuildTables(const Pack& pack, const std::string& assetsDir, Mode mode,
                                       const std::string& mediaUrl, ServedTables& out) {
    auto qtext = ReadFile(assetsDir + "/Json/QuestionConfig.json");
    auto stext = ReadFile(assetsDir + "/Json/StrConfig.json");
    if (!qtext || !stext) return "cannot read the packaged question and text tables in " + assetsDir + "/Json";
    // With exceptions switched off a parse error gives a discarded value, which is not an object
    // and so fails the test below. A missing "datas" key reads as null there and fails as well.
    OJson qdoc = OJson::parse(*qtext, nullptr, false);
    OJson sdoc = OJson::parse(*stext, nullptr, false);
    if (!qdoc.is_object() || !qdoc["datas"].is_array() || !sdoc.is_object() || !sdoc["datas"].is_array())
        return std::string("the packaged question and text tables are damaged");

    // Mode::add keeps the packaged questions and numbers the new ones after the highest id;
    // otherwise the table starts empty and the ids start at 1.
    OJson rows = mode == Mode::add ? qdoc["datas"] : OJson::array();
    std::int64_t nextId = 1;
    for (const auto& r : rows)
        if (r.contains("id") && r["id"].is_number_integer()) nextId = std::max(nextId, r["id"].get<std::int64_t>() + 1);
    OJson texts = OJson::array();
    // Text ids start at 2000 or just above the highest one kept, whichever is larger: after a
    // highest localId of 2350 the next is 2351, after 900 it is 2000. Row ids are a separate
    // count.
    std::int64_t nextText = 2000, nextRow = 1;
    for (const auto& r : sdoc["datas"]) {
        const std::int64_t local = r.value("localId", std::int64_t{0});
        if (mode == Mode::replace && local >= 1000) continue;  // the packaged questions' texts
        nextText = std::max(nextText, local + 1);
        nextRow = std::max(nextRow, r.value("id", std::int64_t{0}) + 1);
        texts.push_back(r);
    }
    // The first language the pack carries stands in for those it lacks: a pack with en and zh
    // shows its en text for jp and kr, and a pack with kr alone shows kr everywhere.
    int first = 0;
    while (first < 4 && !pack.languages[static_cast<std::size_t>(first)]) ++first;
    if (first == 4) return std::string("the pack carries no language");
    // Adds one text row and returns the localId it was given. The indexes of `by` are 0 en, 1 zh,
    // 2 jp and 3 kr, so they must follow the order of kLanguages.
    auto textRow = [&](const std::array<std::string, 4>& by) {
        OJson t;
        t["id"] = nextRow++;
        const std::size_t f = static_cast<std::size_t>(first);
        t["zh"] = by[1].empty() ? by[f] : by[1];
        t["en"] = by[0].empty() ? by[f] : by[0];
        t["jp"] = by[2].empty() ? by[f] : by[2];
        t["kr"] = by[3].empty() ? by[f] : by[3];
        t["localId"] = nextText;
        texts.push_back(t);
        return nextText++;
    };
    for (const auto& q : pack.questions) {
        OJson row;
        row["answer"] = q.right - 1;  // the battle compares the button index 0..3
        row["answerType"] = 0;
        // The address is used as a plain prefix, so `mediaUrl` has to end with its own slash.
        row["assetName"] = q.media.empty() ? "" : mediaUrl + q.media;
        row["id"] = nextId++;
        row["limited"] = q.seconds;
        // Called before the options, so the question's text gets the lowest id: with nextText at
        // 2000 the question takes 2000, its options take 2001 to 2004, and the next question
        // starts at 2005.
        const auto textId = textRow(q.text);
        for (int k = 0; k < 4; ++k) row["option" + std::to_string(k + 1)] = textRow(q.options[static_cast<std::size_t>(k)]);
        // Writes the number behind the MediaKind value, so renumbering that enum would change the
        // meaning of the table.
        row["showtype"] = static_cast<int>(q.kind);
        row["textid"] = textId;
        row["total"] = 100;
        row["type"] = q.category;
        rows.push_back(row);
    }
    // Marks the version with the pack's digest and the mode, so another pack, or the same one in
    // the other mode, gets another version. A numeric 7 with digest 0123456789abcdef in add mode
    // gives 7-pack-0123456789abcdef-add. A string is taken bare, as dump would put quotes around
    // it.
    auto version = [&](const OJson& doc) {
        const auto& v = doc["version"];
        return (v.is_string() ? v.get<std::string>() : v.dump()) + "-pack-" + pack.digest +
               (mode == Mode::add ? "-add" : "");
    };
    OJson q2;
    q2["version"] = version(qdoc);
    q2["datas"] = rows;
    OJson s2;
    s2["version"] = version(sdoc);
    s2["datas"] = texts;
    out.questionConfig = q2.dump(1);
    out.strConfig = s2.dump(1);
    return std::nullopt;
}

// Lays out a full Json folder under `outDir`: first the packaged tables are copied, then the two
// built ones are written over their copies. The other way round, the copying would bring the
// packaged questions back. An error can leave the folder partly filled.
std::optional<std::string> WriteServedAssets(const ServedTables& tables, const std::string& assetsDir,
                                             const std::string& outDir) {
    std::error_code ec;
    const fs::path json = fs::path(outDir) / "Json";
    fs::create_directories(json, ec);
    if (ec) return "cannot create " + json.string() + ": " + ec.message();
    // Looks at the files directly in the folder; subfolders and other extensions are passed over.
    // If the folder cannot be opened the loop does not run, and `ec` is examined behind it.
    for (const auto& entry : fs::directory_iterator(fs::path(assetsDir) / "Json", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // Overwriting lets the same `outDir` be used again for a later run.
        fs::copy_file(entry.path(), json / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) return "cannot copy " + entry.path().string() + ": " + ec.message();
    }
    if (ec) return "cannot read " + assetsDir + "/Json: " + ec.message();
    for (const auto& [name, text] : {std::pair{"QuestionConfig.json", &tables.questionConfig},
                                     std::pair{"StrConfig.json", &tables.strConfig}}) {
        std::ofstream o(json / name, std::ios::binary | std::ios::trunc);
        o << *text;
        // One test covers both a file that could not be opened and a write that failed, since
        // either leaves the stream in a failed state.
        if (!o) return "cannot write " + (json / name).string();
    }
    return std::nullopt;
}

}  // namespace pack
