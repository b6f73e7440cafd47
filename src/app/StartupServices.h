#pragma once
// The subsystems that Main and APP drive at start-up, reached through hooks so the
// application core does not name them. The composition root fills them in before the start
// scene runs; an empty hook means the subsystem is not there, and the start-up stops at that
// step with one log line. Main thread only unless a member says otherwise.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct StartupServices {
    static StartupServices& Ins();
    // Logs "startup: <step> not available yet", once per step for the whole process.
    static void ReportMissing(const std::string& step);

    using Done = std::function<void()>;

    std::function<void()> viewManagerInit;         // ViewManager.Init (layer canvases)
    std::function<void()> registerGameController;  // ControllerManager.RegisterGameController
    std::function<void(bool)> setUseLocalConfig;   // ConfigManager.userLocalConfig = UseLocalAsset
    std::function<void(Done)> configInit;          // ConfigManager.Init(done)
    std::function<void()> registerAllController;   // ControllerManager.RegisterAllController
    std::function<void(Done)> versionCheck;        // UpdateManager.Update(done)
    // The version record's gameVersion text; nullopt while no record has arrived.
    std::function<std::optional<std::string>()> serverGameVersion;
    std::function<std::string()> googleId;  // the version record's googleId (empty if none)
    // PlayerManager.FackBookInit; `done` gets the logged-in player's uid.
    std::function<void(std::function<void(const std::string& uid)>)> login;
    std::function<void()> playerInquire;  // Player.Inquire on the local player
    std::function<void()> connect;        // ConnectManager.OnConnection
    std::function<void()> close;          // ConnectManager.Close

    // ViewManager.open / closeAll / isShow by ViewDef number.
    std::function<bool(int viewDef, std::vector<std::any> params)> openView;
    std::function<void()> closeAll;
    std::function<bool(int viewDef)> isShow;
    // The parameter list StartGame opens TopInfo with ([TopType.up]).
    std::function<std::vector<std::any>()> topInfoParams;
    // The back key's prompt: CommonPrompt with [TipsType.Text, TextTips{GetStr(76), confirm: quit}].
    std::function<void()> openQuitPrompt;
    // The back key on the desktop: closes the topmost prompt or screen as its close button would,
    // and opens the quit prompt only on the main menu. Without it the key opens the quit prompt
    // whenever no prompt is showing.
    std::function<void()> backKey;
    // The update prompt: CommonPrompt with [TipsType.Text, TextTips{GetStr(77), onConfirm, onCancel}].
    std::function<void(Done onConfirm, Done onCancel)> openUpdatePrompt;

    std::function<void(const std::string& name)> analyticsEvent;  // KochavaDemo.SendEvent
    // Posts one remote log line ("/log/upload/info" or "/error"); called on the main thread.
    std::function<void(const std::string& path, const std::string& text)> remoteLog;
    // The version record's isLogInfo; nullopt while no record has arrived. Any thread.
    std::function<std::optional<bool>()> isLogInfo;

    // Set by Main: shows `text` on the loading overlay with a retry button that runs `retry`, or,
    // when `retry` is empty (Retry cannot help), a button that quits. For the version check and
    // the table download when they give up on a reply.
    std::function<void(const std::string& text, Done retry)> showLoadingError;
    // The start-up's own texts (its failures, their buttons) in the player's language, also
    // before the text table is loaded; `fallback` when there is no such text.
    std::function<std::string(std::int32_t id, const std::string& fallback)> startupText;
    // Whether the device has a network the player service can be reached over (a route or an
    // interface check); the engine's own report when empty.
    std::function<bool()> networkReachable;

    // startupText(id, fallback), or `fallback` while no hook is set.
    static std::string Text(std::int32_t id, const std::string& fallback);
};
