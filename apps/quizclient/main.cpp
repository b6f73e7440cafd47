// quizclient: parse flags, load settings, start the reference services when playing locally,
// pick the window or the headless loop, run the client.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

#include "app/ClientFlags.h"
#include "app/ClientRunner.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/ProcessExit.h"
#ifdef QUIZ_HAVE_SDL
#include <SDL_image.h>

#include "engine/sdl/SdlBackend.h"
#endif
#include "update/WWWEngine.h"
#ifdef QUIZ_HAVE_SERVER
#include "LocalStore.h"
#include "server/PlayerService.h"
#include "server/game/GameServer.h"
#include "server/game/StoreDirectory.h"
#endif

namespace {

#ifdef QUIZ_HAVE_SERVER
// A fresh signing salt for the services of this run only: nothing built in, nothing stored.
std::string RandomSalt() {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device rd;
    std::string salt;
    for (int i = 0; i < 7; ++i) salt.push_back(kChars[rd() % (sizeof(kChars) - 1)]);
    return salt;
}
#endif

#ifdef QUIZ_HAVE_SDL
// A web picture is decoded as the renderer will decode it before it goes into the cache.
bool DecodesAsPicture(std::string_view bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_Surface* picture = IMG_Load_RW(rw, 1);
    if (!picture) return false;
    SDL_FreeSurface(picture);
    return true;
}
#endif

int Play(int argc, char** argv) {
    ClientCommandLine cl = ParseClientCommandLine(argc, argv);
    if (cl.outcome == ClientCommandLine::Outcome::Exit) {
        if (cl.exitCode == 0)
            std::cout << cl.message << "\n";
        else
            std::cerr << "quizclient: " << cl.message << "\n";
        return cl.exitCode;
    }
    Settings settings = cl.settings;
    if (settings.dataDir.empty()) settings.dataDir = ClientRunner::DefaultDataDir();

#ifdef QUIZ_HAVE_SERVER
    // --local: the reference player service and game server in this process, on free loopback
    // ports; the version record names the game server's port. The game server shares the
    // service's store and runs at human pace unless QUIZ_GAME_PACE says "fast".
    std::unique_ptr<PlayerService> local;
    std::unique_ptr<StoreDirectory> localDirectory;
    std::unique_ptr<GameServer> localGame;
    if (settings.mode == RunMode::Local) {
        // The store lives in the data folder, which must be there first.
        if (std::string err = ClientRunner::PrepareDataDir(settings.dataDir); !err.empty()) {
            std::cerr << "quizclient: " << err << "\n";
            return 2;
        }
        local = std::make_unique<PlayerService>();
        PlayerServiceOptions opt;
        opt.salt = RandomSalt();
        opt.assetsDir = settings.assetsDir.empty() ? ClientRunner::DefaultAssetsDir() : settings.assetsDir;
        opt.gameVersion = settings.version;
        localDirectory = std::make_unique<StoreDirectory>(local->store());
        localGame = std::make_unique<GameServer>();
        GameServerOptions game;
        game.assetsDir = opt.assetsDir;
        game.directory = localDirectory.get();
        const char* pace = std::getenv("QUIZ_GAME_PACE");
        if (pace != nullptr && GamePace::Named(pace)) game.pace = *GamePace::Named(pace);
        if (auto err = localGame->Bind(game)) {
            std::cerr << "quizclient: cannot start the local game server: " << *err << "\n";
            return 1;
        }
        opt.rpcEndpoint = "127.0.0.1:" + std::to_string(localGame->port());
        if (std::string err = local_store::Start(*local, opt, settings.dataDir); !err.empty()) {
            std::cerr << "quizclient: cannot start the local services: " << err << "\n";
            return 1;
        }
        localGame->Run();
        const std::string base = "http://127.0.0.1:" + std::to_string(local->port());
        settings.tesk = settings.formal = settings.intranet = base;
        settings.salt = opt.salt;
    }
#endif

#ifdef QUIZ_HAVE_SDL
    PictureDecoder = DecodesAsPicture;
#endif
    ClientRunner runner(settings);
    if (std::string err = runner.SetUp(); !err.empty()) {
        std::cerr << "quizclient: " << err << "\n";
        return 2;
    }

#ifdef QUIZ_HAVE_SDL
    Engine& engine = Engine::Ins();
    std::unique_ptr<IWindowBackend> window;
    std::unique_ptr<IAudioBackend> audio;
    if (!settings.headless) {
        window = CreateSdlWindow();
        if (!window) {
            std::cerr << "quizclient: no display to open a window on (use --headless)\n";
            return 1;
        }
        audio = CreateSdlAudio();
        engine.SetWindowBackend(window.get());
        engine.SetAudioBackend(audio.get());
        engine.SetVibrateHook(SdlVibrate);
        RunWindowed(settings.frames, settings.screenshot);
        engine.SetVibrateHook(nullptr);
        engine.SetWindowBackend(nullptr);
        engine.SetAudioBackend(nullptr);
        return 0;
    }
    if (!settings.screenshot.empty() || !settings.control.empty()) {
        // Headless runs draw off-screen, and only the frames a screenshot asks for.
        window = CreateOffscreenRenderer(540, 960);
        engine.SetWindowBackend(window.get());
    }
    int code = runner.Run();
    engine.SetWindowBackend(nullptr);
    return code;
#else
    if (!settings.headless) DebugLog::LogWarning("this build has no window backend: running headless");
    return runner.Run();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const int code = Play(argc, argv);
    // The services' worker threads settle before static destruction starts.
    ProcessExit::Run();
    return code;
}
