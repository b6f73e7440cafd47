#pragma once
// Reads one configuration table document ({"version": text, "<rows>": [ {row}, ... ]}) with
// simdjson On-Demand and hands every row member it knows to a RowSink.
//
// Rules every table shares: member names match without regard to letter case; members of a
// row that no field names are skipped, as are unknown top-level members; a field missing from
// a row stays at its zero value; an int32 field takes a JSON integer or a numeric string within
// int32; a text field takes a string (or a number, kept as written); a bool field takes
// true/false (or 0/1, as a number or a string); null leaves any field at zero. Anything else,
// and any content after the document, fails the read with a reason.
// Any thread; each thread keeps its own parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class FieldKind : std::uint8_t { Int32, String, Bool };

// One field of a row record: where its value goes, as a byte offset into the record, and of
// which type (std::int32_t, std::string or bool) it is there.
struct FieldSpec {
    std::string_view lowerName;  // member name in lower case
    FieldKind kind;
    std::size_t offset;
};

// Receives the rows of one document, in file order. The reader writes each field straight
// into the record BeginRow hands out (one call per row, not per field: a 10,000-row table has
// 130,000 fields).
class RowSink {
  public:
    virtual ~RowSink() = default;
    // A fresh record (every field at zero) for the next row.
    virtual char* BeginRow() = 0;
    // Stores the finished record; false with a reason (a repeated or unusable key).
    virtual bool EndRow(std::string& error) = 0;
};

// `rowsMember` is the lower-case name of the row array ("datas", "configlist").
// `version` receives the document's version text (empty when absent). On failure returns false
// and `error` says where and why; rows already handed to the sink stay there.
bool ReadTable(std::string_view text, std::string_view rowsMember, const FieldSpec* fields,
               std::size_t fieldCount, RowSink& sink, std::string& version, std::string& error);

// The two lines a lookup miss writes: "GetConfig errof!" + id on the error log and
// "GetConfig " + table + " errof!" + id on the on-screen log.
void LogConfigMiss(std::string_view table, std::int32_t id);

// Letter-case-blind equality against a name already in lower case (ASCII).
bool EqualsLower(std::string_view text, std::string_view lowerName);
