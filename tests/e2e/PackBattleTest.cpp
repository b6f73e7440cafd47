// A quiz night on the host's own questions: the services serve a small pack in place of the
// packaged bank, the client (which only holds the packaged tables) fetches the pack's tables
// because their versions are new, plays a ranked battle on the pack's questions and fetches the
// pack's picture, animation, clip and sound from the player service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/ClientRunner.h"
#include "app/StartupServices.h"
#include "config/QuestionConfig.h"
#include "config/StrUtils.h"
#include "control/AutoPlayer.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessLoop.h"
#include "game/ConnectManager.h"
#include "net/http/PlayerManager.h"
#include "server/PlayerService.h"
#include "update/PathUtils.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"
#include "server/pack/PackServing.h"
#include "Scenario.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PackBattle, ABattleIsPlayedOnAPacksQuestionsAndItsOwnMedia) {
    ForgetPreviousScenario();
    const fs::path root = fs::temp_directory_path() / ("quiz-pack-battle-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "night");
    // The pack's own media, one of each kind, beside it.
    const char* media[] = {"dog.png", "spin.gif", "stars.mp4", "beeps.ogg"};
    fs::copy_file(fs::path(QUIZ_ASSETS_DIR) / "Texture/Topic/q_img1.png", root / "night" / media[0]);
    fs::copy_file(fs::path(QUIZ_ASSETS_DIR) / "Gif/triangle.gif", root / "night" / media[1]);
    fs::copy_file(fs::path(QUIZ_ASSETS_DIR) / "Video/stars5.mp4", root / "night" / media[2]);
    fs::copy_file(fs::path(QUIZ_ASSETS_DIR) / "Audio/question/q_beeps4.ogg", root / "night" / media[3]);
    // Ten questions, one battle's worth, so every one is asked; each shows one of the media.
    {
        std::ofstream csv(root / "night" / "night.csv");
        csv << "category,question_en,option1_en,option2_en,option3_en,option4_en,right,time,media\n";
        for (int i = 1; i <= GameServer::kQuestionsPerBattle; ++i)
            csv << "8,Night question " << i << "?,a" << i << ",b" << i << ",c" << i << ",d" << i << ","
                << 1 + i % 4 << ",5," << media[i % 4] << "\n";
    }
    const pack::Pack night = pack::Read((root / "night" / "night.csv").string());
    ASSERT_TRUE(night.problems.empty()) << pack::Describe(night);
    const int httpPort = pack::FreeTcpPort("127.0.0.1");
    ASSERT_GT(httpPort, 0);
    pack::ServedPack served;
    ASSERT_FALSE(pack::Prepare(night, QUIZ_ASSETS_DIR, pack::Mode::replace,
                               "http://127.0.0.1:" + std::to_string(httpPort) + "/pack/media/",
                               (root / "served").string(), served)
                     .has_value());

    PlayerService service;
    StoreDirectory directory(service.store());
    GameServer game;
    GameServerOptions g;
    g.assetsDir = served.assetsDir;
    g.pace = GamePace::Fast();
    g.seed = 11;
    g.directory = &directory;
    ASSERT_FALSE(game.Bind(g).has_value());
    PlayerServiceOptions o;
    o.port = httpPort;
    o.salt = "Pk3!nQ8";
    o.assetsDir = served.assetsDir;
    o.packMediaDir = served.mediaDir;
    o.packMedia = served.media;
    o.rpcEndpoint = "127.0.0.1:" + std::to_string(game.port());
    ASSERT_FALSE(service.Start(o).has_value());
    game.Run();

    Settings s;
    s.mode = RunMode::Online;
    s.headless = true;
    s.bot = true;
    s.tesk = "http://127.0.0.1:" + std::to_string(service.port());
    s.salt = o.salt;
    s.assetsDir = QUIZ_ASSETS_DIR;  // the packaged bank: the pack arrives only by download
    s.dataDir = (root / "client").string();
    s.logLevel = std::getenv("QUIZ_TEST_LOG") ? std::getenv("QUIZ_TEST_LOG") : "off";
    ClientRunner runner(s);
    ASSERT_EQ(runner.SetUp(), "");

    // One frame per poll, advanced by the real time since the last one: the game server keeps
    // its own clock, and the battle's banner and count-down run on the frames' time.
    auto last = std::chrono::steady_clock::now();
    auto frame = [&] {
        const auto now = std::chrono::steady_clock::now();
        HeadlessOptions one;
        one.frames = 1;
        one.fixedStepMs = std::max(1.0, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        RunHeadless(one);
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            frame();
            return AutoPlayer::Ins().battlesFinished() >= 1;
        },
        90000ms));

    // The client's question table is the pack's: ten rows, the texts the host wrote.
    EXPECT_EQ(QuestionConfig::configDic.Count(), static_cast<std::size_t>(GameServer::kQuestionsPerBattle));
    const QuestionConfigItem* first = QuestionConfig::configDic.Find(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StrUtils::GetStr(first->textid), "Night question 1?");
    EXPECT_EQ(first->answer, 1);
    // The battle showed the pack's media, each fetched from the player service ...
    const auto log = service.RequestLog();
    for (const char* m : media)
        EXPECT_NE(std::find(log.begin(), log.end(), std::string("GET /pack/media/") + m), log.end()) << m;
    // ... and kept in the client's web cache: the picture (kept only when it decodes as one),
    // and the animation, the clip and the sound, under the players' own extensions.
    const fs::path cache = fs::path(PathUtils::persiPath()) / "WebCache";
    EXPECT_TRUE(fs::exists(cache / "ImageCache") && !fs::is_empty(cache / "ImageCache"));
    std::set<std::string> kept;
    if (fs::exists(cache / "MediaCache"))
        for (const auto& e : fs::directory_iterator(cache / "MediaCache")) kept.insert(e.path().extension().string());
    EXPECT_EQ(kept, (std::set<std::string>{".gif", ".mp4", ".ogg"}));
    const int uid = PlayerManager::Ins().GetPlayer().Uid();
    EXPECT_TRUE(WaitFor(
        [&] {
            frame();
            auto stored = service.store().GetPlayer(uid);
            return stored && stored->fight_count >= 1;
        },
        20000ms));

    ConnectManager::Ins().Close();
    game.Stop();
    service.Stop();
    ForgetPreviousScenario();
    fs::remove_all(root);
}
