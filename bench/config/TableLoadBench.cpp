// Loading the eight configuration tables, one of them a generated 10,000-question table, next
// to the reference: a plain simdjson On-Demand parse of the same question text into a vector.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "BenchTables.h"
#include "FirstStartChild.h"

namespace {

using bench_tables::Files;
using bench_tables::Fixture;
using bench_tables::LoadAllTables;

// The first Files() call writes the tables to disk, and it happens before the loop, so only
// reading and parsing are timed.
void TableLoad_10kQuestions(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        LoadAllTables(f.dir);
        benchmark::DoNotOptimize(QuestionConfig::configDic.Count());
    }
    // The generated ids run from 100000 to 109999 without a repeat, so a full load leaves exactly
    // 10000 entries.
    if (QuestionConfig::configDic.Count() != 10000)
        state.SkipWithError("the question table did not load whole");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.totalBytes));
    state.counters["tables_bytes"] = static_cast<double>(f.totalBytes);
}
BENCHMARK(TableLoad_10kQuestions)->Unit(benchmark::kMillisecond);

// ---- the reference parse, as the json-table harness does it
struct RawRow {
    // The zeros stay in place for a member the row lacks; RawParse does not demand that all are
    // present.
    std::int32_t answer = 0, answerType = 0;
    std::string assetName;
    std::int32_t id = 0, limited = 0, option1 = 0, option2 = 0, option3 = 0, option4 = 0;
    std::int32_t showtype = 0, textid = 0, total = 0, type = 0;
};
struct RawField {
    std::string_view name;
    // The RawRow member that receives the number; null marks assetname, the one text member, which
    // RawParse stores itself.
    std::int32_t RawRow::*num;
};
// Names must be in lower case here, because IEquals folds only the key from the document.
const RawField kRawFields[] = {
    {"answer", &RawRow::answer},   {"answertype", &RawRow::answerType},
    {"assetname", nullptr},        {"id", &RawRow::id},
    {"limited", &RawRow::limited}, {"option1", &RawRow::option1},
    {"option2", &RawRow::option2}, {"option3", &RawRow::option3},
    {"option4", &RawRow::option4}, {"showtype", &RawRow::showtype},
    {"textid", &RawRow::textid},   {"total", &RawRow::total},
    {"type", &RawRow::type},
};
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
// Folds `a` only, so "ANSWER" equals "answer", but an upper-case letter in `lowerB` could never
// match.
bool IEquals(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != lowerB[i]) return false;
    return true;
}
// Linear search; null means an unknown member, such as the "remark" object in every 101st
// generated row.
const RawField* FieldOf(std::string_view key) {
    for (const RawField& f : kRawFields)
        if (IEquals(key, f.name)) return &f;
    return nullptr;
}
// The whole text has to be one number: "12x" stops at the x and fails the end test, while empty or
// out-of-range text fails through `ec`.
bool Int32FromText(std::string_view s, std::int32_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
// The range is tested before the cast, so a value beyond 32 bits is refused rather than wrapped,
// and `out` keeps its old value.
bool Int32FromInt64(std::int64_t v, std::int32_t& out) {
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}
// Leaves the nested loops of RawParse when a number does not convert; it is caught there and
// becomes a false result.
struct Malformed {};

// Appends to `rows`, so the caller passes an empty vector; after a false result it may still hold
// the rows read before the failure.
bool RawParse(simdjson::ondemand::parser& parser, const simdjson::padded_string& json, std::string& version,
              std::vector<RawRow>& rows) {
    using namespace simdjson;
    try {
        ondemand::document doc = parser.iterate(json);
        // On-Demand parses while it iterates, moving forward only, and its errors surface as
        // simdjson_error in the conversions below.
        for (auto top : doc.get_object()) {
            std::string_view key = top.unescaped_key();
            if (IEquals(key, "version")) {
                version = std::string_view(top.value().get_string());
            } else if (IEquals(key, "datas")) {
                for (auto item : top.value().get_array()) {
                    RawRow r;
                    for (auto m : item.get_object()) {
                        const RawField* f = FieldOf(m.unescaped_key());
                        // The value is left unread; simdjson steps over it, nested objects
                        // included, when the loop advances.
                        if (!f) continue;
                        ondemand::value v = m.value();
                        if (!f->num) {
                            r.assetName = std::string_view(v.get_string());
                            continue;
                        }
                        // type() only peeks at the value, so it can still be read once, either as
                        // quoted text ("15") or as a plain number (15).
                        bool ok = v.type() == ondemand::json_type::string
                                      ? Int32FromText(v.get_string(), r.*(f->num))
                                      : Int32FromInt64(v.get_int64(), r.*(f->num));
                        if (!ok) throw Malformed{};
                    }
                    rows.push_back(std::move(r));
                }
            }
        }
        // Being out of bounds means the end of the text was reached; anything left after the
        // closing brace makes the parse fail.
        return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
    } catch (const simdjson_error&) {
        return false;
    } catch (const Malformed&) {
        return false;
    }
}

void Anchor_SimdjsonRawParse(benchmark::State& state) {
    Fixture& f = Files();
    simdjson::ondemand::parser parser;
    // simdjson needs spare bytes behind the text, so the padded copy is made once, outside the
    // timing.
    const simdjson::padded_string padded(f.questionText);
    for (auto _ : state) {
        std::string version;
        // A new vector for each iteration, so its growth counts as part of the reference's cost.
        std::vector<RawRow> rows;
        if (!RawParse(parser, padded, version, rows) || rows.size() != 10000) {
            state.SkipWithError("reference parse failed");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.questionText.size()));
}
BENCHMARK(Anchor_SimdjsonRawParse)->Unit(benchmark::kMillisecond);

// The two cases alternated within one benchmark, so a slow spell of the shared machine slows
// both alike; "ratio" is the table load time over the raw parse time (goal: at most 2).
void TableLoad_RatioToAnchor(benchmark::State& state) {
    Fixture& f = Files();
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(f.questionText);
    double loadSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        LoadAllTables(f.dir);
        // Ends the load and starts the raw parse, so no time falls between the two measurements.
        auto t1 = std::chrono::steady_clock::now();
        std::string version;
        std::vector<RawRow> rows;
        benchmark::DoNotOptimize(RawParse(parser, padded, version, rows));
        // Taken before `rows` goes out of scope, so freeing the rows is not part of rawSeconds.
        auto t2 = std::chrono::steady_clock::now();
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Both sums cover the same iterations, so dividing them gives the ratio of the means: 30 ms
    // over 15 ms is 2.
    state.counters["ratio"] = rawSeconds > 0 ? loadSeconds / rawSeconds : 0;
    state.counters["load_ms"] = 1e3 * loadSeconds / static_cast<double>(state.iterations());
    state.counters["raw_ms"] = 1e3 * rawSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(TableLoad_RatioToAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN, except that a first-start child run never reaches the benchmark library.
int main(int argc, char** argv) {
    int exitCode = 0;
    // Has to come before Initialize: the child flags are unknown to the library and would end the
    // run as unrecognized arguments. A child with bad arguments also returns here, with exit code
    // 1.
    if (first_start::RunChild(argc, argv, exitCode)) return exitCode;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
