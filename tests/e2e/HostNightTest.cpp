// A quiz night on a LAN, end to end with the real programs: one `quizserver --host` on a second
// loopback address (so the announced game-server address is the one clients really use) and two
// headless clients joined with the line it prints. The players meet in one ranked room, become
// friends from its settlement, then play a friends' room with nobody else to its settlement; the
// store shows both players' battles.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ServerStore.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();  // build/<type>/tests/..
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One program of ours, its output in a file.
class Proc {
  public:
    Proc(const std::vector<std::string>& args, fs::path log) : log_(std::move(log)) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Proc() { Stop(); }
    std::string Output() const { return ReadAll(log_); }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    // SIGTERM, then SIGKILL after a grace period; only our own child.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const bool ended = WaitFor([&] { return !Running(); }, 10000ms);
        if (!ended && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // The first match of `pattern` in the output, waiting up to `deadline`.
    std::optional<std::smatch> Await(const std::regex& pattern, std::chrono::milliseconds deadline,
                                     std::string& text) {
        std::smatch m;
        if (WaitFor([&] {
                text = Output();
                return std::regex_search(text, m, pattern) || !Running();
            },
            deadline) &&
            std::regex_search(text, m, pattern))
            return m;
        return std::nullopt;
    }

  private:
    pid_t pid_ = -1;
    fs::path log_;
};

// A headless client and its control channel.
class Client {
  public:
    Client(const std::string& name, const fs::path& root, const std::string& server, const std::string& salt)
        : name_(name),
          proc_({(BuildDir() / "quizclient").string(), "--headless", "--server", server, "--salt", salt,
                 "--data-dir", (root / name).string(), "--assets", QUIZ_ASSETS_DIR, "--control", "127.0.0.1:0",
                 "--log-level", "info"},
                root / (name + ".log")) {}
    ~Client() {
        if (fd_ >= 0) {
            Send({{"cmd", "lifecycle"}, {"event", "quit"}});
            ::close(fd_);
        }
        proc_.Stop();
    }
    bool Connect() {
        std::string text;
        auto m = proc_.Await(std::regex(R"(control 127\.0\.0\.1:(\d+))"), 30000ms, text);
        if (!m) return false;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(std::stoi((*m)[1])));
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        timeval tv{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    json Ask(const json& req) {
        if (!Send(req)) return json{{"ok", false}};
        std::string line;
        char c;
        while (::recv(fd_, &c, 1, 0) == 1 && c != '\n') line.push_back(c);
        json j = json::parse(line, nullptr, false);
        return j.is_object() ? j : json{{"ok", false}};
    }
    bool Ok(const json& req) { return Ask(req).value("ok", false); }
    bool Open(const char* view) {
        const json v = Ask({{"cmd", "views"}});
        if (!v.contains("names")) return false;
        for (const auto& n : v["names"])
            if (n == view) return true;
        return false;
    }
    bool Click(const char* view, const char* node, int index = -1) {
        json req = {{"cmd", "click"}, {"view", view}, {"name", node}};
        if (index >= 0) req["index"] = index;
        return Ok(req);
    }
    bool ClickPath(const char* view, const std::string& path) {
        return Ok({{"cmd", "click"}, {"view", view}, {"path", path}});
    }
    // Path of the row whose visible `nameNode` reads `text`, or "".
    std::string RowOf(const char* view, const char* nameNode, const std::string& text) {
        const json t = Ask({{"cmd", "tree"}, {"view", view}});
        if (!t.contains("nodes")) return "";
        for (const auto& n : t["nodes"])
            if (n["name"] == nameNode && n.value("visible", false) && n["text"].is_string() && n["text"] == text) {
                const std::string p = n["path"];
                return p.substr(0, p.rfind('/'));
            }
        return "";
    }
    // Visible non-empty texts of the nodes with these names.
    std::set<std::string> Texts(const char* view, const std::set<std::string>& names) {
        std::set<std::string> out;
        const json t = Ask({{"cmd", "tree"}, {"view", view}});
        if (!t.contains("nodes")) return out;
        for (const auto& n : t["nodes"])
            if (names.count(n["name"].get<std::string>()) && n.value("visible", false) && n["text"].is_string() &&
                !n["text"].get<std::string>().empty())
                out.insert(n["text"].get<std::string>());
        return out;
    }
    json Player() { return Ask({{"cmd", "player"}}); }
    std::string Log() const { return proc_.Output(); }
    const std::string& name() const { return name_; }

  private:
    bool Send(const json& req) {
        const std::string line = req.dump() + "\n";
        return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    std::string name_;
    Proc proc_;
    int fd_ = -1;
};

// Polls `step` every 100 ms until it returns true or the deadline passes.
template <class Step>
bool Every100ms(Step step, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (step()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return step();
}

// Logged in as a guest and on the main menu, taking the day's reward on the way.
bool ReachMainMenu(Client& c) {
    return Every100ms(
        [&] {
            if (c.Open("CommonPrompt")) {
                for (const char* b : {"btn_guest_Login", "btn_rewards"}) c.Click("CommonPrompt", b);
                return false;
            }
            return c.Open("Main") && c.Player().value("uid", 0) > 0;
        },
        60000ms);
}

// Answers on both screens (the first button) until both reach the settlement.
bool PlayToSettlement(Client& a, Client& b) {
    return Every100ms(
        [&] {
            bool done = true;
            for (Client* c : {&a, &b}) {
                if (c->Open("Settlement")) continue;
                done = false;
                if (c->Open("Battle")) c->Click("Battle", "btn_area", 0);
            }
            return done;
        },
        200000ms);
}

}  // namespace

TEST(HostNight, TwoPlayersOnALanHostMeetBefriendAndPlayAFriendsRoom) {
    for (const char* program : {"quizserver", "quizclient"})
        ASSERT_TRUE(fs::exists(BuildDir() / program)) << "the test runs the built " << program << " beside it";
    const fs::path root = fs::temp_directory_path() / ("quiz-night-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{root};  // declared before the programs, so it runs after they have stopped
    // A host's pack: short questions keep the battles brief.
    {
        std::ofstream csv(root / "night.csv");
        csv << "category,question_en,option1_en,option2_en,option3_en,option4_en,right,time\n";
        for (int i = 1; i <= 10; ++i)
            csv << "1,Night question " << i << "?,a,b,c,d," << 1 + i % 4 << ",3\n";
    }
    const fs::path db = root / "night.db";
    Proc server({(BuildDir() / "quizserver").string(), "--host", "--bind", "127.0.0.2", "--salt", "Nt7!qz2",
                 "--db", db.string(), "--assets", QUIZ_ASSETS_DIR, "--pack", (root / "night.csv").string(),
                 "--pace", "normal", "--log-level", "warning"},
                root / "server.log");
    std::string out;
    auto join = server.Await(std::regex(R"(join: quizclient --server (http://127\.0\.0\.2:\d+) --salt '([^']+)')"),
                             20000ms, out);
    ASSERT_TRUE(join.has_value()) << out;
    EXPECT_NE(out.find("udp 127.0.0.2:"), std::string::npos) << out;
    const std::string url = (*join)[1], salt = (*join)[2];
    EXPECT_EQ(salt, "Nt7!qz2");

    {
        Client a("alice", root, url, salt), b("bob", root, url, salt);
        ASSERT_TRUE(a.Connect()) << a.Log();
        ASSERT_TRUE(b.Connect()) << b.Log();
        ASSERT_TRUE(ReachMainMenu(a)) << a.Log();
        ASSERT_TRUE(ReachMainMenu(b)) << b.Log();
        const json pa = a.Player(), pb = b.Player();
        const int uidA = pa["uid"], uidB = pb["uid"];
        const std::string nameA = pa["name"], nameB = pb["name"];
        ASSERT_NE(uidA, uidB);

        // Both enter the cheapest ranked room while it still fills with robots.
        for (Client* c : {&a, &b}) {
            ASSERT_TRUE(Every100ms([&] { return c->Click("Main", "btn_play") || c->Open("RinkRoom"); }, 10000ms));
            ASSERT_TRUE(Every100ms([&] { return c->Click("RinkRoom", "btn_bronze", 0) || c->Open("RomFind"); },
                                   10000ms))
                << c->Log();
        }
        ASSERT_TRUE(PlayToSettlement(a, b)) << a.Log() << b.Log();
        // The settlement's places: Continue on the result panel, then the rows.
        Every100ms([&] { return a.Click("Settlement", "btn_result_back") || !a.RowOf("Settlement", "txt_player_name", nameB).empty(); },
                   5000ms);
        std::string row;
        ASSERT_TRUE(Every100ms([&] { return !(row = a.RowOf("Settlement", "txt_player_name", nameB)).empty(); },
                               10000ms))
            << "bob is not among alice's places: they were not in one room";

        // Friends: alice asks from her settlement, bob accepts in the five seconds the prompt stays.
        ASSERT_TRUE(a.ClickPath("Settlement", row + "/btn_itemadd"));
        ASSERT_TRUE(Every100ms([&] { return b.Open("CommonPrompt") && b.Click("CommonPrompt", "btn_enter"); }, 5000ms))
            << b.Log();

        // Back on the menus, alice opens a friends' room and invites bob, who accepts.
        for (Client* c : {&a, &b})
            ASSERT_TRUE(Every100ms(
                [&] {
                    if (c->Open("Main") && !c->Open("Settlement")) return true;
                    c->Click("Settlement", "btn_result_back");
                    c->Click("Settlement", "btn_back");
                    return false;
                },
                15000ms));
        // Alice's friends list shows bob once the service has the friendship (it refreshes a
        // second after the acceptance); the friends' room lists the friends known when it opens.
        ASSERT_TRUE(Every100ms([&] { return a.Click("Main", "btn_friends") || a.Open("Friends"); }, 10000ms));
        EXPECT_TRUE(Every100ms([&] { return !a.RowOf("Friends", "txt_player_name", nameB).empty(); }, 10000ms))
            << "bob is not in alice's friends list";
        ASSERT_TRUE(Every100ms([&] { return a.Click("Friends", "btn_back") || !a.Open("Friends"); }, 10000ms));
        ASSERT_TRUE(Every100ms([&] { return a.Click("Main", "btn_friends_play") || a.Open("WaitTeam"); }, 10000ms));
        std::string invite;
        ASSERT_TRUE(Every100ms(
            [&] {
                invite = a.RowOf("WaitTeam", "txt_player_name", nameB);
                return !invite.empty() && a.ClickPath("WaitTeam", invite + "/trs_send_hei/btn_send_hei");
            },
            20000ms))
            << "bob is not an online friend in alice's room: " << a.Ask({{"cmd", "tree"}, {"view", "WaitTeam"}}).dump();
        ASSERT_TRUE(Every100ms([&] { return b.Open("CommonPrompt") && b.Click("CommonPrompt", "btn_enter"); }, 5000ms));
        ASSERT_TRUE(Every100ms([&] { return b.Open("WaitTeam"); }, 10000ms)) << b.Log();
        // The start button refuses until the mate is in; the battle then opens on both.
        ASSERT_TRUE(Every100ms(
            [&] {
                if (a.Open("Battle")) return true;
                a.Click("WaitTeam", "btn_play");
                return false;
            },
            20000ms));
        // Nobody else plays: the battle's score rows hold the two friends only.
        std::set<std::string> names;
        Every100ms(
            [&] {
                names = a.Texts("Battle", {"txt_rival_name"});
                return names.count(nameA) && names.count(nameB);
            },
            10000ms);
        EXPECT_EQ(names, (std::set<std::string>{nameA, nameB}));
        ASSERT_TRUE(PlayToSettlement(a, b)) << a.Log() << b.Log();

        // The store shows both players' battles.
        server.Stop();
        ServerStore store;
        ASSERT_FALSE(store.Open(db.string()).has_value());
        for (int uid : {uidA, uidB}) {
            auto p = store.GetPlayer(uid);
            ASSERT_TRUE(p.has_value()) << uid;
            EXPECT_GE(p->fight_count, 1) << uid;
        }
    }
}
