#pragma once
// The shape every configuration table shares: a row map keyed by one int32 field and kept in
// file order (`configDic`), `Get(id)` with the miss log lines, the parser that fills the map
// from a table document, and `Init`, which has ConfigManager read the table's file.
//
// A table class derives as `class PropConfig : public ConfigTable<PropConfig, PropConfigItem>`
// and provides:
//   static constexpr const char* kName;             table name (file name, preference key)
//   static constexpr std::string_view kRowsMember;  lower-case name of the row array
//   static constexpr bool kHasVersion;              whether the version goes to the preferences
//   static constexpr bool kLocal;                   read from the packaged assets always
//   static const std::vector<Field<Item>>& Fields();
//   static bool KeyOf(const Item& row, std::int32_t& key, std::string& error);
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigManager.h"
#include "config/OrderedMap.h"
#include "config/TableReader.h"
#include "engine/PlayerPrefs.h"

// One member of a row: its lower-case name and where it goes.
template <class Item>
struct Field {
    std::string_view lowerName;
    FieldKind kind;
    std::int32_t Item::*i = nullptr;
    std::string Item::*s = nullptr;
    bool Item::*b = nullptr;

    constexpr Field(std::string_view n, std::int32_t Item::*m) : lowerName(n), kind(FieldKind::Int32), i(m) {}
    constexpr Field(std::string_view n, std::string Item::*m) : lowerName(n), kind(FieldKind::String), s(m) {}
    constexpr Field(std::string_view n, bool Item::*m) : lowerName(n), kind(FieldKind::Bool), b(m) {}
};

template <class Derived, class Item>
class ConfigTable {
  public:
    using ItemType = Item;

    // Rows in file order, keyed by the table's key field.
    static inline OrderedMap<std::int32_t, Item> configDic;
    // Version text of the document last parsed (empty for GuiConfig).
    static inline std::string version;

    // The row with that key, or null after logging the two miss lines.
    static const Item* Get(std::int32_t id) {
        if (const Item* row = configDic.Find(id)) return row;
        LogConfigMiss(Derived::kName, id);
        return nullptr;
    }

    // Has ConfigManager read the table's file; the text comes back to Parse.
    static void Init(const std::string& name) {
        ConfigManager::Ins().Readjson(
            name, [](const std::string& text, std::string& error) { return Parse(text, error); },
            Derived::kLocal);
    }

    // Fills the table from a document. An empty text changes nothing. A document that breaks
    // the table rules or repeats a key leaves the table and its stored version as they were and
    // returns false with the reason.
    static bool Parse(std::string_view text, std::string& error) {
        if (text.empty()) return true;
        const std::vector<FieldSpec>& specs = Specs();
        Sink sink;
        std::string fileVersion;
        if (!ReadTable(text, Derived::kRowsMember, specs.data(), specs.size(), sink, fileVersion, error)) {
            error = std::string(Derived::kName) + ": " + error;
            return false;
        }
        configDic.Swap(sink.rows);
        version = std::move(fileVersion);
        // Written only when it changed: every preference write goes to disk at once.
        if (Derived::kHasVersion && PlayerPrefs::GetString(Derived::kName) != version)
            PlayerPrefs::SetString(Derived::kName, version);
        return true;
    }

  private:
    // Where each field lives inside an Item, measured once on a probe record.
    static const std::vector<FieldSpec>& Specs() {
        static const std::vector<FieldSpec> specs = [] {
            std::vector<FieldSpec> v;
            const Item probe{};
            const auto* base = reinterpret_cast<const char*>(&probe);
            for (const Field<Item>& f : Derived::Fields()) {
                const char* at = f.i   ? reinterpret_cast<const char*>(&(probe.*(f.i)))
                                 : f.s ? reinterpret_cast<const char*>(&(probe.*(f.s)))
                                       : reinterpret_cast<const char*>(&(probe.*(f.b)));
                v.push_back({f.lowerName, f.kind, static_cast<std::size_t>(at - base)});
            }
            return v;
        }();
        return specs;
    }

    struct Sink final : RowSink {
        char* BeginRow() override {
            row = Item{};
            return reinterpret_cast<char*>(&row);
        }
        bool EndRow(std::string& error) override {
            std::int32_t key = 0;
            if (!Derived::KeyOf(row, key, error)) return false;
            if (!rows.Add(key, std::move(row))) {
                error = "repeated key " + std::to_string(key);
                return false;
            }
            return true;
        }
        Item row{};
        OrderedMap<std::int32_t, Item> rows;
    };
};
