#include "control/AutoPlayer.h"

#include <nlohmann/json.hpp>

#include "app/APP.h"
#include "control/ControlRequests.h"
#include "engine/DebugLog.h"

using json = nlohmann::json;

AutoPlayer& AutoPlayer::Ins() {
    static AutoPlayer bot;
    return bot;
}

void AutoPlayer::Start(std::uint32_t seed, int everyFrames) {
    Ins().random_.seed(seed);
    DebugLog::Log("bot: playing on its own");
    APP::Ins().ReUpdate([everyFrames, frame = 0]() mutable {
        if (++frame % everyFrames != 0) return;
        const std::string did = Ins().Step();
        if (!did.empty()) DebugLog::LogDebug("bot: " + did);
    });
}

bool AutoPlayer::Open(const char* view) const {
    return ControlRequests::CheckView(view, true).value("holds", false);
}

bool AutoPlayer::Click(const char* view, const char* name, int index) const {
    json req = {{"cmd", "click"}, {"view", view}, {"name", name}};
    if (index >= 0) req["index"] = index;
    return ControlRequests::Handle(req).value("ok", false);
}

std::string AutoPlayer::Step() {
    // Prompts first: they sit over every screen. Log in as a guest, take what is offered, and
    // otherwise decline (the quit and leave questions).
    if (Open("CommonPrompt")) {
        for (const char* name : {"btn_guest_Login", "btn_rewards", "btn_enter", "btn_clean"})
            if (Click("CommonPrompt", name)) return std::string("prompt ") + name;
        return "";
    }
    if (Open("Settlement")) {
        if (!inSettlement_) {
            inSettlement_ = true;
            DebugLog::Log("bot: battle " + std::to_string(++battles_) + " finished");
        }
        for (const char* name : {"btn_result_back", "btn_reset_play", "btn_back"})
            if (Click("Settlement", name)) return std::string("settlement ") + name;
        return "";
    }
    inSettlement_ = false;
    if (Open("Battle")) {
        // The answers refuse a second tap, so trying on every step is harmless.
        const int pick = static_cast<int>(random_() % 4);
        return Click("Battle", "btn_area", pick) ? "answer " + std::to_string(pick + 1) : "";
    }
    if (Open("RomFind") || Open("WaitTeam")) return "";
    if (Open("RinkRoom")) return Click("RinkRoom", "btn_bronze", 0) ? "ranked room" : "";
    if (Open("Main")) return Click("Main", "btn_play") ? "play" : "";
    return "";
}
