/*
 * Turns the text of a table document into rows and a version text. ReadTable walks the top-level
 * members once, in file order; ReadRows asks the sink for a record per row, MatchField finds the
 * field for a member, ReadValue converts the value and stores it at the field's byte offset, and
 * the sink then takes the finished row. Members without a field go through CheckSkipped. The first
 * error ends the walk with false and a reason, to which the callers add the row or member. Rows
 * delivered before an error stay in the sink, so the caller has to discard it.
 */
#include "config/TableReader.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "app/Logger.h"
#include "engine/DebugLog.h"

namespace od = simdjson::ondemand;

// Folds only the ASCII letters of `text`. `lowerName` must already be in lower case: "ResName"
// matches "resname", but nothing can match a field listed as "ResName".
bool EqualsLower(std::string_view text, std::string_view lowerName) {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != lowerName[i]) return false;
    }
    return true;
}

void LogConfigMiss(std::string_view table, std::int32_t id) {
    const std::string idText = std::to_string(id);
    DebugLog::LogError("GetConfig errof!" + idText);
    Logger::LogUI("GetConfig " + std::string(table) + " errof!" + idText);
}

namespace {

// Returns false in all cases, so a caller can set the reason and leave in one statement.
bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// Rows count from 0, so "row 2" in a message is the third row of the list.
std::string Where(std::size_t row, std::string_view member) {
    return "row " + std::to_string(row) + " member \"" + std::string(member) + "\": ";
}

// The whole text has to be the number: "0012" gives 12, while "", "12a", " 12", "+12" and
// "2147483648" fail. `out` may already be changed when trailing characters cause the failure, so
// callers use it only on true.
bool Int32FromText(std::string_view s, std::int32_t& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The number token as written, without the whitespace On-Demand leaves after it.
std::string_view NumberText(od::value& v) {
    std::string_view raw = v.raw_json_token();
    while (!raw.empty() &&
           (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
    return raw;
}

// Most files list the members of every row in the same order, so the field after the last one
// matched is tried first.
long MatchField(const FieldSpec* fields, std::size_t count, std::string_view key, std::size_t& next) {
    // With fields id, name, icon and a row ordered name, id, icon, the guess for `name` misses,
    // the scan finds 1 and sets `next` to 2. A row in field order never needs the scan. `next` may
    // reach `count`, which the first test catches before the array is read.
    if (next < count && EqualsLower(key, fields[next].lowerName)) return static_cast<long>(next++);
    for (std::size_t i = 0; i < count; ++i) {
        if (EqualsLower(key, fields[i].lowerName)) {
            next = i + 1;
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Stores through `row` plus the field's offset, so `kind` must agree with the type that really
// lives there; Field's constructors tie the two together. A conversion that fails writes nothing
// to the record.
bool ReadValue(od::value& v, const FieldSpec& field, char* row, std::size_t rowNo, std::string& error) {
    od::json_type type;
    if (auto e = v.type().get(type))
        return Fail(error, Where(rowNo, field.lowerName) + simdjson::error_message(e));
    // A null counts as absent: the member keeps the value the sink put into the fresh record.
    if (type == od::json_type::null) return true;
    switch (field.kind) {
        case FieldKind::Int32: {
            if (type == od::json_type::number) {
                std::int64_t x = 0;
                // A fraction or an exponent is refused even if its value is whole, so 1.0 and 1e3
                // both end here.
                if (v.get_int64().get(x))
                    return Fail(error, Where(rowNo, field.lowerName) +
                                           "not an integer: " + std::string(NumberText(v)));
                // Checked while still 64 bits wide; after the cast 4294967297 would pass for 1.
                if (x < std::numeric_limits<std::int32_t>::min() ||
                    x > std::numeric_limits<std::int32_t>::max())
                    return Fail(error, Where(rowNo, field.lowerName) + "outside int32: " + std::to_string(x));
                *reinterpret_cast<std::int32_t*>(row + field.offset) = static_cast<std::int32_t>(x);
                return true;
            }
            // Numbers written in quotes are accepted too: "12" is stored as 12, while an empty
            // text is an error and not 0.
            if (type == od::json_type::string) {
                std::string_view s;
                if (auto e = v.get_string().get(s))
                    return Fail(error, Where(rowNo, field.lowerName) + simdjson::error_message(e));
                std::int32_t x = 0;
                if (!Int32FromText(s, x))
                    return Fail(error,
                                Where(rowNo, field.lowerName) + "not an int32: \"" + std::string(s) + "\"");
                *reinterpret_cast<std::int32_t*>(row + field.offset) = x;
                return true;
            }
            return Fail(error, Where(rowNo, field.lowerName) + "expected a number");
        }
        case FieldKind::String: {
            if (type == od::json_type::string) {
                std::string_view s;
                if (auto e = v.get_string().get(s))
                    return Fail(error, Where(rowNo, field.lowerName) + simdjson::error_message(e));
                // The view points into the parser's own storage, which the next document reuses,
                // so the record needs its own copy.
                reinterpret_cast<std::string*>(row + field.offset)->assign(s);
                return true;
            }
            if (type == od::json_type::number) {
                // Validate the token, then keep it as written ("1001" for 1001).
                double d = 0;
                if (v.get_double().get(d))
                    return Fail(error,
                                Where(rowNo, field.lowerName) + "bad number " + std::string(NumberText(v)));
                reinterpret_cast<std::string*>(row + field.offset)->assign(NumberText(v));
                return true;
            }
            return Fail(error, Where(rowNo, field.lowerName) + "expected a text");
        }
        case FieldKind::Bool: {
            if (type == od::json_type::boolean) {
                bool b = false;
                if (auto e = v.get_bool().get(b))
                    return Fail(error, Where(rowNo, field.lowerName) + simdjson::error_message(e));
                *reinterpret_cast<bool*>(row + field.offset) = b;
                return true;
            }
            std::string_view s;
            // -1 stands for "neither" and survives unless one of the accepted spellings is found.
            // 1, 0, "1", "0" and "true" or "false" in any letter case pass; 2, 1.0 and "yes" are
            // refused below.
            std::int64_t n = -1;
            if (type == od::json_type::number) {
                if (v.get_int64().get(n)) n = -1;
            } else if (type == od::json_type::string) {
                if (v.get_string().get(s)) s = {};
                if (EqualsLower(s, "true") || s == "1")
                    n = 1;
                else if (EqualsLower(s, "false") || s == "0")
                    n = 0;
            }
            if (n != 0 && n != 1) return Fail(error, Where(rowNo, field.lowerName) + "expected true or false");
            *reinterpret_cast<bool*>(row + field.offset) = n == 1;
            return true;
        }
    }
    // Reached only when `kind` holds a value outside the three cases; they all return by
    // themselves.
    return Fail(error, Where(rowNo, field.lowerName) + "unknown field kind");
}

// On-Demand skips a value nobody reads without checking it, so members no field names are
// walked to the end: a table with a broken member anywhere is refused, not half-read.
bool CheckSkipped(od::value v, std::string& error) {
    od::json_type type;
    if (auto e = v.type().get(type)) return Fail(error, simdjson::error_message(e));
    switch (type) {
        case od::json_type::object: {
            od::object obj;
            if (auto e = v.get_object().get(obj)) return Fail(error, simdjson::error_message(e));
            // The iterator reports broken syntax as an item holding an error, so each item is
            // unwrapped and checked before its key or value is touched.
            for (auto memberResult : obj) {
                od::field member;
                if (auto e = std::move(memberResult).get(member))
                    return Fail(error, simdjson::error_message(e));
                std::string_view key;
                if (auto e = member.unescaped_key().get(key)) return Fail(error, simdjson::error_message(e));
                // Calls itself once per level of nesting. The reason carries no position here; the
                // caller that knows the row or member puts it in front.
                if (!CheckSkipped(member.value(), error)) return false;
            }
            return true;
        }
        case od::json_type::array: {
            od::array arr;
            if (auto e = v.get_array().get(arr)) return Fail(error, simdjson::error_message(e));
            for (auto itemResult : arr) {
                od::value item;
                if (auto e = std::move(itemResult).get(item)) return Fail(error, simdjson::error_message(e));
                if (!CheckSkipped(item, error)) return false;
            }
            return true;
        }
        case od::json_type::string: {
            std::string_view str;
            // Fetching the text decodes its escapes, which is what brings a bad one to light; the
            // result itself is not used.
            if (auto e = v.get_string().get(str)) return Fail(error, simdjson::error_message(e));
            return true;
        }
        case od::json_type::number: {
            double d = 0;
            // Parsed as a double because whole numbers and fractions both fit that form; only the
            // success matters.
            if (v.get_double().get(d)) return Fail(error, "bad number " + std::string(NumberText(v)));
            return true;
        }
        case od::json_type::boolean: {
            bool b = false;
            if (auto e = v.get_bool().get(b)) return Fail(error, simdjson::error_message(e));
            return true;
        }
        case od::json_type::null: {
            bool isNull = false;
            // The type is judged from the first character alone, so the whole word is compared
            // before it passes as null.
            if (v.is_null().get(isNull) || !isNull) return Fail(error, "bad literal");
            return true;
        }
    }
    return Fail(error, "unknown value");
}

// Feeds the sink strictly in turn, BeginRow, the stored members, then EndRow, for one row at a
// time. An empty list gives no calls and succeeds.
bool ReadRows(od::value& arrayValue, const FieldSpec* fields, std::size_t count, RowSink& sink,
              std::string& error) {
    od::array rows;
    if (arrayValue.get_array().get(rows)) return Fail(error, "the row list is not an array");
    std::size_t rowNo = 0;
    for (auto rowResult : rows) {
        od::object row;
        if (auto e = rowResult.get_object().get(row))
            return Fail(error, "row " + std::to_string(rowNo) + ": " +
                                   (e == simdjson::INCORRECT_TYPE ? std::string("not an object")
                                                                  : simdjson::error_message(e)));
        // Fetched anew for each row, since the sink resets its record here and may have moved the
        // last one away.
        char* record = sink.BeginRow();
        // Starts again at the first field, so the guess for this row does not depend on where the
        // row before it ended.
        std::size_t next = 0;
        for (auto memberResult : row) {
            od::field member;
            if (auto e = std::move(memberResult).get(member))
                return Fail(error, "row " + std::to_string(rowNo) + ": " + simdjson::error_message(e));
            std::string_view key;
            if (auto e = member.unescaped_key().get(key))
                return Fail(error, "row " + std::to_string(rowNo) + ": " + simdjson::error_message(e));
            long idx = MatchField(fields, count, key, next);
            if (idx < 0) {
                if (!CheckSkipped(member.value(), error)) {
                    error = "row " + std::to_string(rowNo) + " member \"" + std::string(key) + "\": " + error;
                    return false;
                }
                // An unknown member is not an error: a table may carry columns this client has no
                // field for.
                continue;
            }
            // On-Demand reads forward only, so a value is taken once and consumed before the loop
            // moves to the next member.
            od::value v = member.value();
            if (!ReadValue(v, fields[idx], record, rowNo, error)) return false;
        }
        // Called after the last member because the key field may stand anywhere in the row. The
        // sink can refuse the row here, for instance for a repeated key, and that ends the whole
        // table.
        if (!sink.EndRow(error)) {
            error = "row " + std::to_string(rowNo) + ": " + error;
            return false;
        }
        ++rowNo;
    }
    return true;
}

}  // namespace

// Accepts `version` and the row list in either order. A document without a row list succeeds with
// no rows, and one without a version leaves `version` empty. The parser and buffer belong to the
// thread, so a sink must not call ReadTable from BeginRow or EndRow: that would overwrite the
// document being walked.
bool ReadTable(std::string_view text, std::string_view rowsMember, const FieldSpec* fields,
               std::size_t fieldCount, RowSink& sink, std::string& version, std::string& error) {
    thread_local od::parser parser;
    // The text is copied into a padded buffer kept per thread, so a big table costs a copy but
    // no fresh allocation at every start.
    thread_local std::vector<char> buffer;
    version.clear();
    // simdjson may read up to SIMDJSON_PADDING bytes past the text, so that room must exist. The
    // buffer only grows: after a large table a small one reuses the space.
    if (buffer.size() < text.size() + simdjson::SIMDJSON_PADDING)
        buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(buffer.data(), text.data(), text.size());
    // Clears what a longer earlier table left directly behind this text.
    std::memset(buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    // Length and capacity are passed separately, so the parser sees only this text as the document
    // while it can check that the padding is there.
    const simdjson::padded_string_view json(buffer.data(), text.size(), buffer.size());
    od::document doc;
    if (auto e = parser.iterate(json).get(doc))
        return Fail(error, std::string("not JSON: ") + simdjson::error_message(e));
    od::object top;
    if (auto e = doc.get_object().get(top))
        return Fail(error, e == simdjson::INCORRECT_TYPE
                               ? std::string("the document is not an object")
                               : std::string("not JSON: ") + simdjson::error_message(e));
    for (auto memberResult : top) {
        od::field member;
        if (auto e = std::move(memberResult).get(member))
            return Fail(error, std::string("not JSON: ") + simdjson::error_message(e));
        std::string_view key;
        if (auto e = member.unescaped_key().get(key))
            return Fail(error, std::string("not JSON: ") + simdjson::error_message(e));
        if (EqualsLower(key, "version")) {
            od::value v = member.value();
            od::json_type type;
            if (auto e = v.type().get(type))
                return Fail(error, std::string("version: ") + simdjson::error_message(e));
            // A bare 12 is kept as "12" and a null leaves the version empty; true, a list or an
            // object is refused.
            if (type == od::json_type::string) {
                std::string_view s;
                if (auto e = v.get_string().get(s))
                    return Fail(error, std::string("version: ") + simdjson::error_message(e));
                version.assign(s);
            } else if (type == od::json_type::number) {
                version.assign(NumberText(v));
            } else if (type != od::json_type::null) {
                return Fail(error, "version: expected a text");
            }
        } else if (EqualsLower(key, rowsMember)) {
            // The rows reach the sink during the walk, before the rest of the document has been
            // checked, so they count only once this function returns true.
            od::value v = member.value();
            if (!ReadRows(v, fields, fieldCount, sink, error)) return false;
        } else if (!CheckSkipped(member.value(), error)) {
            error = "member \"" + std::string(key) + "\": " + error;
            return false;
        }
    }
    // Nothing may follow the document (simdjson 3.0 has no document::at_end()).
    const char* where = nullptr;
    auto loc = doc.current_location();
    // After a complete walk OUT_OF_BOUNDS is the good outcome: no token is left. If a location can
    // still be had, as for `{"datas":[]} 1`, something follows the closing brace; other errors are
    // passed on as broken JSON.
    if (loc.error() != simdjson::OUT_OF_BOUNDS) {
        if (!std::move(loc).get(where)) return Fail(error, "content after the document");
        return Fail(error, std::string("not JSON: ") + simdjson::error_message(loc.error()));
    }
    return true;
}
