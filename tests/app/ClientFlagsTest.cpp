/*
 * Feeds argument lists, often with a settings file, to the client's command-line parser and checks
 * the result, which is either settings to run with or an exit code and a message. The fixture owns
 * one file path that the tests fill and pass on through --config. Covered are which source wins
 * when flags and file disagree, how the run mode is chosen, how --server joins a host, and which
 * input is refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ClientFlags.h"

namespace {

// Adds the program name as argv[0], which the count includes. The pointers are collected after the
// insert, because inserting can move the strings, and they stay valid until the parser returns.
ClientCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "quizclient");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return ParseClientCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The process id keeps test processes running side by side apart. The file exists only once a test
// calls Write, and removing a missing file is not an error.
class ClientFlagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file =
            std::filesystem::temp_directory_path() / ("quiz-flags-" + std::to_string(::getpid()) + ".toml");
    }
    void TearDown() override { std::filesystem::remove(file); }
    // The temporary stream replaces the old contents and closes at the end of the statement, so
    // the parser sees the complete text.
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::filesystem::path file;
};

TEST_F(ClientFlagsTest, FlagsOverrideTheFile) {
    // No flag below touches version or language, so these two show that the file's values survive
    // next to the flags.
    Write(
        "[build]\nversion = 9\nlanguage = \"korea\"\n[player_service]\nformal = \"http://127.0.0.1:9\"\n"
        "salt = \"abcdefg\"\n");
    auto cl = Parse({"--config", file.string(), "--headless", "--frames", "30", "--fixed-step-ms", "16",
                     "--data-dir", "/tmp/d", "--assets", "/tmp/a", "--log-level", "debug", "--offline"});
    ASSERT_EQ(cl.outcome, ClientCommandLine::Outcome::Run) << cl.message;
    EXPECT_EQ(cl.settings.version, 9);
    EXPECT_EQ(cl.settings.language, "korea");
    EXPECT_TRUE(cl.settings.headless);
    EXPECT_EQ(cl.settings.frames, 30);
    EXPECT_EQ(cl.settings.fixedStepMs, 16);
    EXPECT_EQ(cl.settings.dataDir, "/tmp/d");
    EXPECT_EQ(cl.settings.assetsDir, "/tmp/a");
    EXPECT_EQ(cl.settings.logLevel, "debug");
    EXPECT_EQ(cl.settings.mode, RunMode::Offline);
    EXPECT_TRUE(cl.settings.offline);
}

// A mode flag beats everything. Without one, offline = true in the file gives Offline, a service
// address with a salt gives Online, and nothing at all gives Local. The last row has an address,
// yet --offline wins.
TEST_F(ClientFlagsTest, ModeFollowsFlagsThenFileThenAddress) {
    const struct {
        const char* toml;
        std::vector<std::string> flags;
        RunMode want;
    } cases[] = {
        {"", {}, RunMode::Local},
        {"[build]\noffline = true\n", {}, RunMode::Offline},
        {"[build]\noffline = true\n", {"--local"}, RunMode::Local},
        {"[player_service]\ntesk = \"http://127.0.0.1:8\"\nsalt = \"abcdefg\"\n", {}, RunMode::Online},
        {"[player_service]\ntesk = \"http://127.0.0.1:8\"\nsalt = \"abcdefg\"\n",
         {"--offline"},
         RunMode::Offline},
    };
    for (const auto& c : cases) {
        Write(c.toml);
        std::vector<std::string> args = {"--config", file.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        auto cl = Parse(args);
        ASSERT_EQ(cl.outcome, ClientCommandLine::Outcome::Run) << c.toml << cl.message;
        EXPECT_EQ(cl.settings.mode, c.want) << c.toml;
    }
}

TEST_F(ClientFlagsTest, BadInputExitsTwoWithOneLine) {
    // Only the row that passes this file through --config depends on it; the other rows fail
    // because of their own arguments.
    Write("[player_service]\ntesk = \"http://127.0.0.1:8\"\nsalt = \"s3cr3t!!\"\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames", "many"},
        {"--local", "--online"},
        {"--config", "/nonexistent/quiz.toml"},
        {"--config", file.string()},  // salt of 8 characters with a base address
        {"--control", "0.0.0.0:9"},
    };
    for (const auto& args : cases) {
        auto cl = Parse(args);
        EXPECT_EQ(cl.outcome, ClientCommandLine::Outcome::Exit) << args[0];
        EXPECT_EQ(cl.exitCode, 2) << args[0];
        EXPECT_EQ(cl.message.find('\n'), std::string::npos) << cl.message;
        // The refused salt must not appear in the message. Searching for its first part also
        // catches a message that quotes it incompletely.
        EXPECT_EQ(cl.message.find("s3cr3t"), std::string::npos) << cl.message;
    }
    // Help and version end with code 0, in contrast to the 2 of refused input.
    auto help = Parse({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.message.find("--fixed-step-ms"), std::string::npos);
    auto ver = Parse({"--version"});
    EXPECT_EQ(ver.exitCode, 0);
    EXPECT_EQ(ver.message, "quizclient build 1");
}

TEST_F(ClientFlagsTest, ServerAndSaltAloneJoinAHostOnline) {
    // A settings file naming another address does not win over the joined host.
    Write("[build]\nhttp_address = \"formal\"\n[player_service]\nformal = \"http://10.9.9.9:1\"\nsalt = \"abcdefg\"\n");
    // The first join has no settings file and a slash at the end of its address; the second has a
    // file with another address and salt. Both must end with the same address, without the slash,
    // and with the salt from the flag.
    const struct {
        std::vector<std::string> args;
    } joins[] = {{{"--server", "http://192.168.1.20:8080/", "--salt", "Abc!234"}},
                 {{"--config", file.string(), "--server", "http://192.168.1.20:8080", "--salt", "Abc!234"}}};
    for (const auto& j : joins) {
        auto cl = Parse(j.args);
        ASSERT_EQ(cl.outcome, ClientCommandLine::Outcome::Run) << cl.message;
        EXPECT_EQ(cl.settings.mode, RunMode::Online);
        EXPECT_EQ(cl.settings.BaseAddress(), "http://192.168.1.20:8080");
        EXPECT_EQ(cl.settings.salt, "Abc!234");
    }
    // A host to join needs a scheme and a salt of the right length: the accepted ones have 7
    // characters, "Ab!34" has 5. A flag for offline or local play contradicts --server and is
    // refused, not ignored.
    const std::vector<std::vector<std::string>> refused = {
        {"--server", "192.168.1.20:8080", "--salt", "Abc!234"},  // no scheme
        {"--server", "http://192.168.1.20:8080"},                // no salt
        {"--server", "http://192.168.1.20:8080", "--salt", "Ab!34"},
        {"--server", "http://192.168.1.20:8080", "--salt", "Abc!234", "--offline"},
        {"--server", "http://192.168.1.20:8080", "--salt", "Abc!234", "--local"},
    };
    for (const auto& args : refused) {
        auto cl = Parse(args);
        EXPECT_EQ(cl.outcome, ClientCommandLine::Outcome::Exit) << args[1];
        EXPECT_EQ(cl.exitCode, 2) << args[1];
        // The check runs for each row, though only the one with the short salt could fail it.
        EXPECT_EQ(cl.message.find("Ab!34"), std::string::npos) << cl.message;
    }
}

}  // namespace
