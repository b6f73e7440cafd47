#pragma once
// The store back ends the store tests run on, one test's worth of storage each: SQLite in a
// temporary file, PostgreSQL in a schema of its own on the test server. A place outlives the
// stores opened on it, so a second store opened there sees what the first one stored (a restart,
// or another instance of the service).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "server/PgStore.h"
#include "server/ServerStore.h"
#include "support/TestDatabase.h"

enum class BackEnd { SQLite, PostgreSQL };
inline void PrintTo(BackEnd b, std::ostream* os) {
    *os << (b == BackEnd::SQLite ? "SQLite" : "PostgreSQL");
}

inline std::string BackEndName(const ::testing::TestParamInfo<BackEnd>& info) {
    return info.param == BackEnd::SQLite ? "SQLite" : "PostgreSQL";
}

class StorePlace {
  public:
    explicit StorePlace(BackEnd b) : backEnd_(b) {
        if (b == BackEnd::PostgreSQL) {
            db_ = std::make_unique<TestDatabase>();
        } else {
            static std::atomic<int> serial{0};
            file_ = (std::filesystem::temp_directory_path() /
                     ("store-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".db"))
                        .string();
            Remove();
        }
    }
    ~StorePlace() {
        if (backEnd_ == BackEnd::SQLite) Remove();
    }
    StorePlace(const StorePlace&) = delete;
    StorePlace& operator=(const StorePlace&) = delete;

    bool available() const { return backEnd_ == BackEnd::SQLite || db_->url().has_value(); }
    std::string why() const { return db_ ? db_->why() : ""; }
    // The database a PostgreSQL place is on (null for SQLite).
    TestDatabase* database() { return db_.get(); }
    const std::string& url() const { return *db_->url(); }

    // A new store opened on this place; null (and a test failure) when it cannot be opened.
    std::unique_ptr<PlayerStore> Open(PgStore::Options options = {}) {
        if (backEnd_ == BackEnd::SQLite) {
            auto s = std::make_unique<ServerStore>();
            if (auto err = s->Open(file_)) {
                ADD_FAILURE() << *err;
                return nullptr;
            }
            return s;
        }
        auto s = std::make_unique<PgStore>();
        if (auto err = s->Open(url(), options)) {
            ADD_FAILURE() << *err;
            return nullptr;
        }
        return s;
    }

  private:
    void Remove() {
        std::error_code ec;
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file_ + ext, ec);
    }

    BackEnd backEnd_;
    std::string file_;
    std::unique_ptr<TestDatabase> db_;
};

// A test with one store open on a fresh place of the back end it is instantiated for.
class BackEndTest : public ::testing::TestWithParam<BackEnd> {
  protected:
    void SetUp() override {
        place = std::make_unique<StorePlace>(GetParam());
        if (!place->available()) {
            if (HasFailure()) FAIL() << place->why();
            GTEST_SKIP() << place->why();
        }
        store = place->Open();
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        store.reset();  // before its place goes
        place.reset();
    }
    std::unique_ptr<StorePlace> place;
    std::unique_ptr<PlayerStore> store;
};

#define INSTANTIATE_ON_EVERY_BACK_END(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(BackEnds, Suite, ::testing::Values(BackEnd::SQLite, BackEnd::PostgreSQL), \
                             BackEndName)
