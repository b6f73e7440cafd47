#include "control/AutoPlayer.h"

#include <nlohmann/json.hpp>

#include "app/APP.h"
#include "control/ControlRequests.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"

using json = nlohmann::json;

AutoPlayer& AutoPlayer::Ins() {
    static AutoPlayer bot;
    return bot;
}

void AutoPlayer::Start(std::uint32_t seed, int everyFrames, int battles) {
    Ins().random_.seed(seed);
    Ins().battlesWanted_ = battles;
    DebugLog::Log(battles > 0 ? "bot: playing " + std::to_string(battles) + " battles on its own"
                              : std::string("bot: playing on its own"));
    APP::Ins().ReUpdate([everyFrames, frame = 0]() mutable {
        if (++frame % everyFrames != 0) return;
        const std::string did = Ins().Step();
        if (!did.empty()) DebugLog::LogDebug("bot: " + did);
    });
}

void AutoPlayer::Reset(int battlesWanted) {
    battles_ = 0;
    battlesWanted_ = battlesWanted;
    inSettlement_ = waitingForStrength_ = quitting_ = false;
}

bool AutoPlayer::Open(const char* view) const {
    return ControlRequests::CheckView(view, true).value("holds", false);
}

bool AutoPlayer::Click(const char* view, const char* name, int index) const {
    json req = {{"cmd", "click"}, {"view", view}, {"name", name}};
    if (index >= 0) req["index"] = index;
    return ControlRequests::Handle(req).value("ok", false);
}

int AutoPlayer::PlayerValue(const char* field) const {
    const json answer = ControlRequests::Handle({{"cmd", "player"}});
    if (!answer.value("ok", false) || answer.value("uid", 0) <= 0) return -1;
    return answer.value(field, -1);
}

std::string AutoPlayer::ClosePrompt() {
    // Log in as a guest, take what is offered, and otherwise decline (the quit and leave
    // questions); a prompt with none of those (a medal) closes with its back button or by a
    // tap outside it.
    for (const char* name :
         {"btn_guest_Login", "btn_rewards", "btn_enter", "btn_clean", "btn_back", "btn_bg"})
        if (Click("CommonPrompt", name)) return std::string("prompt ") + name;
    return "";
}

std::string AutoPlayer::Step() {
    if (quitting_) return "";
    // Prompts first: they sit over every screen.
    if (Open("CommonPrompt")) return ClosePrompt();
    if (Open("Settlement")) {
        if (!inSettlement_) {
            inSettlement_ = true;
            stepsInSettlement_ = 0;
            fightsBefore_ = PlayerValue("fight_count");
            DebugLog::Log("bot: battle " + std::to_string(++battles_) + " finished");
        }
        ++stepsInSettlement_;
        if (battlesWanted_ > 0 && battles_ >= battlesWanted_) {
            // The detailed panel reports the battle to the player service: open it, wait for the
            // stored record to count the battle (or give up after a while), then leave as a
            // player closing the window would.
            if (Click("Settlement", "btn_result_back")) return "settlement btn_result_back";
            if (PlayerValue("fight_count") <= fightsBefore_ && stepsInSettlement_ < kReportWaitSteps)
                return "";
            quitting_ = true;
            DebugLog::Log("bot: " + std::to_string(battles_) + " battles played, quitting");
            Engine::Ins().PostQuit();
            return "quit";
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
    // A ranked room costs a point of strength: with none left, wait on the main menu until the
    // top bar's count-down has granted the next one.
    const int strength = PlayerValue("physicalstrength");
    if (strength == 0) {
        if (!waitingForStrength_) DebugLog::Log("bot: no strength left, waiting for the next point");
        waitingForStrength_ = true;
        if (Open("RinkRoom") && Click("RinkRoom", "btn_back")) return "back to the main menu";
        return "";
    }
    if (waitingForStrength_ && strength > 0) DebugLog::Log("bot: strength is back, playing on");
    waitingForStrength_ = false;
    if (Open("RinkRoom")) return Click("RinkRoom", "btn_bronze", 0) ? "ranked room" : "";
    if (Open("Main")) return Click("Main", "btn_play") ? "play" : "";
    return "";
}
