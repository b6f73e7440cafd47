// The engine's part of the shared reset: the test thread is the main thread, the scene is
// empty, assets come from the packaged folder (nothing cached from another one) and data goes
// to this program's own temporary folder, emptied for each test. (Left at the working
// directory, the data folder and its prefs.json were shared by every program ctest ran at once.)
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessExit.h"
#include "engine/Resources.h"
#include "support/StateReset.h"

namespace fs = std::filesystem;

namespace {

const fs::path& DataDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("quiz-test-data-" + std::to_string(::getpid()));
        ProcessExit::Register([d] {
            std::error_code ec;
            fs::remove_all(d, ec);
        });
        return d;
    }();
    return dir;
}

void ResetEngine() {
    Engine& e = Engine::Ins();
    e.BindMainThread();
    e.Reset();
    e.SetAssetsDir(QUIZ_ASSETS_DIR);
    Resources::UnloadUnused();  // templates, and misses met under another test's assets folder
    std::error_code ec;
    fs::remove_all(DataDir(), ec);
    fs::create_directories(DataDir(), ec);
    e.SetDataDir(DataDir().string());
    PlayerPrefs::DeleteAll();
}

[[maybe_unused]] const bool registered = (StateReset::Add(StateReset::kEngine, &ResetEngine), true);

}  // namespace
