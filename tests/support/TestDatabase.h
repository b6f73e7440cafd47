#pragma once
// A database of its own for one test on the PostgreSQL server the tests share: a fresh schema on
// the cluster that ctest starts (the quiz_pg fixture, scripts/pg-cluster), or on the server
// QUIZ_PG_URL names. Dropped with everything in it when the object goes.
//
// Unavailable (url() empty) and a skip only when PostgreSQL is not installed; installed but
// unreachable is a failure of the test (HasFailure() then: end the test with FAIL()).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

class TestDatabase {
  public:
    TestDatabase() {
        auto base = BaseUrl();
        if (!base) return;
        static std::atomic<int> serial{0};
        schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
        admin_ = PQconnectdb(base->c_str());
        PQsetNoticeProcessor(admin_, [](void*, const char*) {}, nullptr);
        if (PQstatus(admin_) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot reach the test database server: " << PQerrorMessage(admin_);
            return;
        }
        if (!Run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE") || !Run("CREATE SCHEMA " + schema_)) return;
        // Every connection of the store works in the test's schema alone.
        url_ = *base + (base->find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_ +
               "&application_name=" + schema_;
    }
    ~TestDatabase() {
        if (admin_ && !schema_.empty()) Run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        if (admin_) PQfinish(admin_);
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The URL a store opens, or nothing when no server can be had (see why()).
    const std::optional<std::string>& url() const { return url_; }
    std::string why() const { return why_; }
    const std::string& schema() const { return schema_; }

    // Runs SQL of the test's own (no input in it) in the test's schema; false and a test failure
    // when it fails.
    bool Run(const std::string& sql) {
        const std::string full = "SET search_path TO " + (schema_.empty() ? std::string("public") : schema_) + "; " + sql;
        PGresult* r = PQexec(admin_, full.c_str());
        const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
        if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(admin_);
        if (r) PQclear(r);
        return ok;
    }

    // The first field of the first row of a query of the test's own, or nothing.
    std::optional<std::string> Scalar(const std::string& sql) {
        const std::string full = "SET search_path TO " + schema_ + "; " + sql;
        PGresult* r = PQexec(admin_, full.c_str());
        std::optional<std::string> out;
        if (r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
        else ADD_FAILURE() << sql << ": " << PQerrorMessage(admin_);
        if (r) PQclear(r);
        return out;
    }

  private:
    std::optional<std::string> BaseUrl() {
        if (const char* env = std::getenv("QUIZ_PG_URL"); env && *env) return std::string(env);
        std::ifstream port(std::string(QUIZ_PG_CLUSTER_DIR) + "/port");
        std::string p;
        if (port >> p) return "postgresql://quiz@127.0.0.1:" + p + "/quiz";
        bool installed = false;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin" / "initdb")) installed = true;
        if (!installed) {
            why_ = "PostgreSQL is not installed (scripts/setup installs it): its cases are skipped";
            return std::nullopt;
        }
        ADD_FAILURE() << "PostgreSQL is installed but no test server runs: run the test through ctest "
                         "(its quiz_pg fixture starts one) or set QUIZ_PG_URL";
        why_ = "no test server";
        return std::nullopt;
    }

    PGconn* admin_ = nullptr;
    std::string schema_;
    std::optional<std::string> url_;
    std::string why_;
};
