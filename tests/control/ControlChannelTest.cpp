/*
 * Talks to a ControlChannel over a real loopback socket, one JSON object per line each way, and
 * checks both the answers and what they did to a small scene. The fixture registers SceneView
 * under ViewDef::Setting, starts the channel on a port the system picks and connects one Client.
 * Ask sends a request, and Await then reads the answer on a helper thread while the test thread
 * keeps running frames, because requests are served from those frames. The view manager and the
 * engine are shared by the whole process, so the fixture clears the view registrations before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "control/ControlChannel.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "support/WaitFor.h"
#include "ui/framework/IBaseView.h"
#include "ui/framework/ViewManager.h"

using json = nlohmann::json;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A view made of a node tree built here: a visible button, a hidden one, a disabled one, a
// label and a scroll list.
class SceneView : public IBaseView {
  public:
    // The tree test expects these nodes back depth first in the order they are added here, so
    // adding or moving a node changes its list of paths.
    SceneView() : root_(std::make_unique<Node>("SceneView")) {
        root_->SetActive(false);  // registered views start hidden
        Node* ok = root_->AddChild("btn_ok");
        ok->size = {300, 120};
        ok->Add<Button>()->AddListener([this] { ++clicks; });
        ok->AddChild("txt_ok")->Add<Text>()->text = "OK";
        Node* panel = root_->AddChild("trs_panel");
        // Only the panel is switched off; btn_hidden below it stays active itself. That is how a
        // node can answer active true and visible false.
        panel->SetActive(false);
        panel->AddChild("btn_hidden")->Add<Button>()->AddListener([this] { ++clicks; });
        Node* off = root_->AddChild("btn_off");
        off->Add<Button>()->interactable = false;
        Node* title = root_->AddChild("txt_title");
        title->Add<Text>()->text = "Settings";
        title->localPosition = {10, 860};
        Node* list = root_->AddChild("scr_list");
        list->size = {900, 600};
        Node* content = list->AddChild("trs_Content");
        // Content 1200 high in a list 600 high leaves room to scroll, which the drag test needs to
        // see any movement.
        content->size = {900, 1200};
        list->Add<ScrollRect>()->content = content;
    }
    // List rows share their names; the first row, the template, stays hidden.
    void AddRows() {
        Node* content = root_->FindDirect("scr_list/trs_Content");
        for (int i = 0; i < 3; ++i) {
            Node* row = content->AddChild("trs_row");
            // Rows 1 and 2 are the visible ones, so request index 0 means i = 1 and index 1 means
            // i = 2. The listener records i, not the request's index.
            row->SetActive(i > 0);
            row->AddChild("btn_row")->Add<Button>()->AddListener([this, i] { rowClicks.push_back(i); });
        }
    }
    void setViewTop() override {}
    bool isInit() const override { return true; }
    // Shown or not is simply the root's active flag, which open, close and setVisible switch;
    // nodes below keep their own flags throughout.
    bool isShow() const override { return root_->activeSelf(); }
    void addToParent() override {}
    void removeFromParent() override {}
    void initUI() override {}
    void initData() override {}
    void open(const ViewParams&) override { root_->SetActive(true); }
    void close(const ViewParams&) override { root_->SetActive(false); }
    void destroy() override {}
    void setVisible(bool v) override { root_->SetActive(v); }
    // Lends the tree out; root_ remains its owner, so the pointer is good only as long as this
    // view lives.
    Node* Frame() const override { return root_.get(); }

    int clicks = 0;
    std::vector<int> rowClicks;

  private:
    std::unique_ptr<Node> root_;
};

// One client connection speaking lines.
class Client {
  public:
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        // A failed connect is only remembered here, so the user of a Client has to check
        // connected() before sending.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool Send(const std::string& text) {
        // A partial send counts as a failure; the rest is not sent later.
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // Next answer line; empty when the channel closed the connection.
    std::string ReadLine() {
        // Bytes behind the newline stay in buffer_, so answers that arrive together are handed out
        // one per call, without another recv.
        for (;;) {
            auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            // A receive error ends the same way as a closed connection, and an unfinished line is
            // not returned.
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

class ControlChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Ins().BindMainThread();
        ViewManager::Ins().clear();
        ViewManager::Ins().Register(ViewDef::Setting, &scene);
        // Port 0 leaves the choice to the system, so the real port is known only after Start and
        // must be read from the channel.
        ASSERT_TRUE(channel.Start("127.0.0.1", 0));
        client = std::make_unique<Client>(channel.port());
        ASSERT_TRUE(client->connected());
    }
    // The manager holds a plain pointer to scene, so it is cleared here, before the fixture and
    // its members are destroyed.
    void TearDown() override {
        client.reset();
        channel.Stop();
        ViewManager::Ins().clear();
    }

    // Sends one request and runs frames until its answer arrives.
    json Ask(const json& request, const std::function<void(int frame)>& eachFrame = {}) {
        EXPECT_TRUE(client->Send(request.dump() + "\n"));
        return Await(eachFrame);
    }
    // Waits for one answer without sending anything, for requests already on their way. ReadLine
    // blocks, so it gets a thread of its own while this one runs the frames. Until the answer is
    // ready that thread is using client without a lock, so eachFrame must not touch it.
    json Await(const std::function<void(int frame)>& eachFrame = {}) {
        auto answer = std::async(std::launch::async, [this] { return client->ReadLine(); });
        frames = 0;
        const bool done = WaitFor([&] {
            Engine::Ins().RunFrame(kStep);
            if (eachFrame) eachFrame(frames);
            // eachFrame sees numbers from 0, while frames ends up as the number of frames run: an
            // answer found after the first frame leaves 1.
            ++frames;
            return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
        EXPECT_TRUE(done) << "no answer to the request";
        if (!done) return json();
        // With exceptions turned off, malformed text gives a discarded value, and so does the
        // empty line of a closed connection; the is_object check reports both.
        json out = json::parse(answer.get(), nullptr, false);
        EXPECT_TRUE(out.is_object());
        return out;
    }

    SceneView scene;
    ControlChannel channel;
    std::unique_ptr<Client> client;
    int frames = 0;
};

TEST(ControlChannelAddress, ListensOnLoopbackOnly) {
    ControlChannel channel;
    // Even ::1 is refused, though it is a loopback address. A refused Start leaves the channel
    // unused, so the next one can still succeed.
    for (const char* host : {"0.0.0.0", "192.168.1.10", "::1", "example.com", ""})
        EXPECT_FALSE(channel.Start(host, 0)) << host;
    ASSERT_TRUE(channel.Start("127.0.0.1", 0));
    EXPECT_GT(channel.port(), 0);
    // One listener at a time.
    EXPECT_FALSE(channel.Start("127.0.0.1", 0));
    channel.Stop();
    // Port 0 is what a stopped channel reports, and the same object can be started again
    // afterwards.
    EXPECT_EQ(channel.port(), 0);
    EXPECT_TRUE(channel.Start("localhost", 0));
    channel.Stop();
}

// Port 0 is a valid input, while 70000 is above the limit of 65535 and 12ab has characters left
// after the number. Host and port are compared only for accepted text, so nothing is promised
// about them after a refusal.
TEST(ControlChannelAddress, ParsesHostAndPort) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:6200", true, "127.0.0.1", 6200},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:70000", false, "", 0},
        {"127.0.0.1:12ab", false, "", 0},
        {":6200", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = -1;
        EXPECT_EQ(ControlChannel::ParseAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST_F(ControlChannelTest, ClickReachesAVisibleInteractableButton) {
    ViewManager::Ins().open(ViewDef::Setting);
    json answer = Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_ok"}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    // The click must have taken effect by the time its answer is back, as no further frame runs
    // before this check.
    EXPECT_EQ(scene.clicks, 1);
    // By number, too.
    answer = Ask({{"cmd", "click"}, {"view", 1008}, {"name", "btn_ok"}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(scene.clicks, 2);
}

TEST_F(ControlChannelTest, IndexPicksAmongVisibleRowsOfTheSameName) {
    scene.AddRows();
    ViewManager::Ins().open(ViewDef::Setting);
    // Without an index the first match is the hidden template.
    EXPECT_EQ(Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_row"}}).value("error", ""),
              "btn_row is hidden");
    EXPECT_EQ(Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_row"}, {"index", 1}})["ok"], true);
    EXPECT_EQ(Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_row"}, {"index", 0}})["ok"], true);
    // Index 1 was asked for first, so row 2 comes before row 1.
    EXPECT_EQ(scene.rowClicks, (std::vector<int>{2, 1}));
    // The two visible rows take indexes 0 and 1. The hidden template is not counted, or index 2
    // would have found a row.
    EXPECT_EQ(Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_row"}, {"index", 2}}).value("error", ""),
              "no node btn_row[2]");
    EXPECT_EQ(Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_row"}, {"index", -1}}).value("error", ""),
              "\"index\" is not a whole number from 0");
}

TEST_F(ControlChannelTest, ClickThatCannotLandSaysWhy) {
    ViewManager::Ins().open(ViewDef::Setting);
    // The two view errors differ: Nowhere is no view name at all, while Battle is a known name
    // with no view registered in this fixture.
    const struct {
        json request;
        const char* why;
    } cases[] = {
        {{{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_hidden"}}, "btn_hidden is hidden"},
        {{{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_off"}}, "btn_off is not interactable"},
        {{{"cmd", "click"}, {"view", "Setting"}, {"name", "txt_title"}}, "txt_title is not a button"},
        {{{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_none"}}, "no node btn_none"},
        {{{"cmd", "click"}, {"view", "Nowhere"}, {"name", "btn_ok"}}, "unknown view Nowhere"},
        {{{"cmd", "click"}, {"view", "Battle"}, {"name", "btn_ok"}}, "view Battle is not built"},
        {{{"cmd", "click"}, {"view", "Setting"}}, "missing \"name\" or \"path\""},
    };
    for (const auto& c : cases) {
        json answer = Ask(c.request);
        EXPECT_EQ(answer["ok"], false) << c.request.dump();
        EXPECT_EQ(answer.value("error", ""), c.why) << c.request.dump();
    }
    // Checked once after the loop, so a click that landed in spite of its error answer would show
    // here.
    EXPECT_EQ(scene.clicks, 0);

    // A closed view's buttons are hidden.
    ViewManager::Ins().close(ViewDef::Setting);
    // Closing switched off only the root. The button's own flag is still on, so the answer has to
    // take its ancestors into account.
    json answer = Ask({{"cmd", "click"}, {"view", "Setting"}, {"name", "btn_ok"}});
    EXPECT_EQ(answer.value("error", ""), "btn_ok is hidden");
    EXPECT_EQ(scene.clicks, 0);
}

TEST_F(ControlChannelTest, NodeAnswersTextActiveVisibleAndPlace) {
    ViewManager::Ins().open(ViewDef::Setting);
    json title = Ask({{"cmd", "node"}, {"view", "Setting"}, {"name", "txt_title"}});
    EXPECT_EQ(title["ok"], true);
    EXPECT_EQ(title["found"], true);
    EXPECT_EQ(title["text"], "Settings");
    EXPECT_EQ(title["active"], true);
    EXPECT_EQ(title["visible"], true);
    // The place is the node's localPosition as the scene set it.
    EXPECT_EQ(title["x"], 10);
    EXPECT_EQ(title["y"], 860);
    // The scene sets no colour on the title, so this is the default of Text.
    EXPECT_EQ(title["color"], "#FFFFFF");

    // Paths start below the view's root, whose own name is left out.
    json button = Ask({{"cmd", "node"}, {"view", "Setting"}, {"path", "btn_ok"}});
    EXPECT_EQ(button["text"], "OK");  // a button answers its caption
    EXPECT_EQ(button["interactable"], true);

    json hidden = Ask({{"cmd", "node"}, {"view", "Setting"}, {"path", "trs_panel/btn_hidden"}});
    EXPECT_EQ(hidden["found"], true);
    EXPECT_EQ(hidden["active"], true);
    EXPECT_EQ(hidden["visible"], false);

    json missing = Ask({{"cmd", "node"}, {"view", "Setting"}, {"name", "btn_none"}});
    // Asking about an absent node is a successful request with found false, unlike click, which
    // fails on the same name.
    EXPECT_EQ(missing["ok"], true);
    EXPECT_EQ(missing["found"], false);
}

TEST_F(ControlChannelTest, TreeAndViewsDescribeTheScene) {
    // The view has not been opened yet, so this also shows that tree lists hidden nodes and works
    // on a closed view.
    json tree = Ask({{"cmd", "tree"}, {"view", "Setting"}});
    ASSERT_EQ(tree["ok"], true);
    std::vector<std::string> paths;
    for (const json& n : tree["nodes"]) paths.push_back(n["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"btn_ok", "btn_ok/txt_ok", "trs_panel", "trs_panel/btn_hidden",
                                               "btn_off", "txt_title", "scr_list", "scr_list/trs_Content"}));

    json views = Ask({{"cmd", "views"}});
    // Being registered is not enough to be listed; the view has to be open.
    EXPECT_EQ(views["open"], json::array());
    ViewManager::Ins().open(ViewDef::Setting);
    views = Ask({{"cmd", "views"}});
    EXPECT_EQ(views["open"], json::array({1008}));
    EXPECT_EQ(views["names"], json::array({"Setting"}));
}

TEST_F(ControlChannelTest, WaitViewAnswersWhenTheViewOpensWithoutHoldingFrames) {
    json answer =
        Ask({{"cmd", "wait_view"}, {"view", "Setting"}, {"open", true}, {"timeout_ms", 5000}}, [](int frame) {
            if (frame == 5) ViewManager::Ins().open(ViewDef::Setting);
        });
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    // The view opens in the callback for frame 5, the sixth, and the counter is raised right after
    // it. An answer that really waited therefore leaves frames at 6 or more.
    EXPECT_GE(frames, 6);
    answer =
        Ask({{"cmd", "wait_view"}, {"view", 1008}, {"open", false}, {"timeout_ms", 5000}}, [](int frame) {
            if (frame == 3) ViewManager::Ins().close(ViewDef::Setting);
        });
    EXPECT_EQ(answer["ok"], true) << answer.dump();
}

TEST_F(ControlChannelTest, WaitViewTimesOutWithAnError) {
    // With "open" left out the request waits for the view to open, as the error text shows.
    json answer = Ask({{"cmd", "wait_view"}, {"view", "Setting"}, {"timeout_ms", 100}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer.value("error", ""), "timed out after 100 ms: view Setting is not open");
    // Frames went on while it waited.
    EXPECT_GT(frames, 1);
    // An unknown name is reported as such, not as a timeout.
    answer = Ask({{"cmd", "wait_view"}, {"view", "Elsewhere"}, {"timeout_ms", 100}});
    EXPECT_EQ(answer.value("error", ""), "unknown view Elsewhere");
}

TEST_F(ControlChannelTest, MissingSubsystemsAnswerErrorsUntilTheirHookIsSet) {
    json answer = Ask({{"cmd", "player"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer.value("error", ""), "player is not available");
    // The hook is static and not tied to this channel, so it has to be emptied again below or it
    // would stay set for later tests. The fields of the JSON text it returns appear in the answer
    // next to ok.
    ControlChannel::SetPlayerProvider(
        [](std::string&) { return std::string(R"({"uid":7,"currentState":"idle"})"); });
    answer = Ask({{"cmd", "player"}});
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["uid"], 7);
    EXPECT_EQ(answer["currentState"], "idle");
    ControlChannel::SetPlayerProvider({});

    answer = Ask({{"cmd", "analytics"}});
    EXPECT_EQ(answer.value("error", ""), "analytics is not available");
    answer = Ask({{"cmd", "screenshot"}, {"file", "/tmp/quiz_control_shot.png"}});
    EXPECT_EQ(answer.value("error", ""), "no window and no off-screen renderer for a screenshot");
    // The file name is checked before the renderer is looked for: the .txt name gets its own error
    // although there is still nothing to take a picture with.
    answer = Ask({{"cmd", "screenshot"}, {"file", "/tmp/quiz_control_shot.txt"}});
    EXPECT_EQ(answer.value("error", ""), "\"file\" must name a .png file");
}

TEST_F(ControlChannelTest, BadRequestsAreAnsweredAndTheConnectionStaysUsable) {
    // Three lines go out in one send, and each Await below takes one answer, so this also checks
    // that answers keep the order of the requests.
    ASSERT_TRUE(client->Send("this is not json\n{\"cmd\":\"fly\"}\n{\"name\":1}\n"));
    EXPECT_EQ(Await().value("error", ""), "bad request: not one JSON object");
    EXPECT_EQ(Await().value("error", ""), "unknown cmd \"fly\"");
    EXPECT_EQ(Await().value("error", ""), "missing \"cmd\"");
    json answer = Ask({{"cmd", "key"}, {"key", 5}});
    EXPECT_EQ(answer["ok"], false);
    // The value of "key" has the wrong type here. Only the start of the message is fixed by the
    // test; the wording after it may change.
    EXPECT_NE(answer.value("error", "").find("bad request"), std::string::npos) << answer.dump();
    answer = Ask({{"cmd", "views"}});
    EXPECT_EQ(answer["ok"], true);
}

TEST_F(ControlChannelTest, LifecycleMovesTheWallClockAndDragMovesAList) {
    ViewManager::Ins().open(ViewDef::Setting);
    const std::int64_t before = Engine::Ins().UtcNowUnixSeconds();
    json answer = Ask({{"cmd", "lifecycle"}, {"event", "pause"}, {"advance_s", 91}});
    EXPECT_EQ(answer["ok"], true);
    // Real time passes as well, so the clock may gain more than 91 seconds: from 1000 it must read
    // at least 1091.
    EXPECT_GE(Engine::Ins().UtcNowUnixSeconds() - before, 91);
    answer = Ask({{"cmd", "lifecycle"}, {"event", "resume"}});
    EXPECT_EQ(answer["ok"], true);
    answer = Ask({{"cmd", "lifecycle"}, {"event", "sleep"}});
    EXPECT_EQ(answer["ok"], false);

    Node* content = scene.Frame()->FindDirect("scr_list/trs_Content");
    const float y0 = content->localPosition.y;
    answer = Ask({{"cmd", "drag"}, {"view", "Setting"}, {"name", "scr_list"}, {"dy", 200}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    // Checks only that the content moved, not which way or how far.
    EXPECT_NE(content->localPosition.y, y0);
    // btn_ok hangs directly under the root, beside scr_list, so no scroll list is found for it.
    answer = Ask({{"cmd", "drag"}, {"view", "Setting"}, {"name", "btn_ok"}, {"dy", 200}});
    EXPECT_EQ(answer.value("error", ""), "btn_ok is not in a scroll list");
}

}  // namespace
