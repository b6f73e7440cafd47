#pragma once
// Base of the screen-test fixtures: tables read from the packaged assets, frames driven with a
// fixed step (so timers run without sleeping), node probes, and the game-server sends captured
// by SentCalls. `Base` is the fixture it builds on (UiTest, or a plain test for fixtures that set
// up the engine themselves).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/APP.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "support/SentCalls.h"
#include "ui/UiTestEnv.h"

template <class Base = UiTest>
class ScreenTest : public Base {
  protected:
    // Parses one packaged table (a path under the assets folder, e.g. "Json/StrConfig.json").
    template <class Table>
    static void LoadTable(const std::string& path) {
        std::string error;
        ASSERT_TRUE(Table::Parse(ReadAssetText(path), error)) << error;
    }

    // One engine frame of `dt` seconds (tweens, bus dispatch) and APP's tick (frame actions,
    // clock, timers), as Main runs them.
    static void Frame(float dt = 0.1f) {
        Engine::Ins().RunFrame(dt);
        APP::Ins().Update();
    }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // Frames until `done` holds, at most `maxFrames`; whether it held.
    template <class Pred>
    static bool FramesUntil(Pred done, int maxFrames, float dt = 0.1f) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame(dt);
        return done();
    }

    static std::string TextOf(const Node* n) {
        const Text* t = n ? n->Get<Text>() : nullptr;
        return t ? t->text : std::string("<no text>");
    }
    static bool Click(Node* n) {
        Button* b = n ? n->Get<Button>() : nullptr;
        return b && b->Click();
    }

    // How often a sound whose name contains `clip` was started on `audio`.
    static int PlayCount(const RecordingAudioBackend& audio, const std::string& clip) {
        int n = 0;
        for (const std::string& c : audio.calls())
            if (c.rfind("play ", 0) == 0 && c.find(clip) != std::string::npos) ++n;
        return n;
    }

    // The captured sends with that method, in order.
    std::vector<SentCall> Sent(const std::string& method) const { return SentWith(sent, method); }

    std::vector<SentCall> sent;  // filled once the fixture calls CaptureSends(sent)
};
