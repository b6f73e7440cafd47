/*
 * Checks how an audio source turns a resource path into a file and passes its settings and
 * commands on to whichever backend the engine holds. A recording backend lists the calls it
 * receives, so the tests can compare their exact order. The engine keeps only a pointer to that
 * backend, so each test detaches it before the local object goes away.
 */
#include "engine/Audio.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"

using AudioTest = EngineTest;

TEST_F(AudioTest, SourceResolvesResourcePathsAndDrivesTheBackend) {
    RecordingAudioBackend backend;
    engine().SetAudioBackend(&backend);
    std::string file = assets.Write("Audio/system/new_bg.ogg", "ogg");
    Node* n = engine().AddRoot("AudioController");
    auto* src = n->Add<AudioSource>();
    src->SetLoop(true);
    src->SetVolume(0.5f);
    src->SetClip("Audio/system/new_bg");
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    // The source registers under id 1 before its first setting, and loop and volume reach the
    // backend ahead of the clip. Resuming is passed on as an unpause, not as a second play, which
    // is why plays stays at 1 below.
    EXPECT_EQ(backend.calls(),
              (std::vector<std::string>{"create 1", "loop 1 true", "volume 1 0.5", "clip 1 " + file,
                                        "play 1 " + file, "pause 1", "unpause 1"}));
    auto st = backend.state(1);
    EXPECT_TRUE(st.loop);
    EXPECT_FLOAT_EQ(st.volume, 0.5f);
    EXPECT_EQ(st.plays, 1);

    // A full file path is taken as it is; a missing sound leaves the player silent.
    src->SetClip(file);
    EXPECT_EQ(src->clipFile(), file);
    // A path that resolves to no file clears the clip in the backend, so the earlier sound cannot
    // be started again by mistake.
    src->SetClip("Audio/system/missing");
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(backend.state(1).clip, "");

    // A destroyed source stops its player.
    src->SetClip(file);
    src->Play();
    n->Destroy();
    EXPECT_FALSE(backend.IsPlaying(1));
    engine().SetAudioBackend(nullptr);
}

TEST_F(AudioTest, WithoutABackendTheSourceIsSilentButKeepsItsState) {
    assets.Write("Audio/system/audiobtn.wav", "wav");
    Node n("n");
    auto* src = n.Add<AudioSource>();
    src->SetClip("Audio/system/audiobtn");
    src->SetVolume(2.0f);  // clamped
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
    EXPECT_EQ(src->clip(), "Audio/system/audiobtn");
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    // A backend that arrives later gets the source's state.
    RecordingAudioBackend backend;
    engine().SetAudioBackend(&backend);
    // Play brings the new backend up to date with the clip that was set while there was none.
    src->Play();
    EXPECT_TRUE(backend.IsPlaying(1));
    EXPECT_EQ(backend.state(1).clip, assets / "Audio/system/audiobtn.wav");
    src->Stop();
    // The node is declared before the backend and so outlives it; detaching here keeps the
    // source's destructor from reaching a backend that is gone.
    engine().SetAudioBackend(nullptr);
}
