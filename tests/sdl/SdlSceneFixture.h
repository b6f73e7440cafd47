/*
 * Gives tests a small renderer and an empty scene, plus helpers to fill the scene and read colours
 * back. A test adds boxes or other nodes under the root, calls Draw(), and then compares pixels at
 * canvas points, so probes and node positions share one coordinate system. Pixels show the last
 * drawn frame, so a change to the scene needs another Draw() before it can be read.
 */
#pragma once
// An off-screen 216 x 384 software renderer (0.2 pixels per design unit, no letterbox) drawing a
// scene built in the test under one canvas root.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ui.h"
#include "engine/sdl/SdlWindowBackend.h"

// Maps each byte from 0..255 to 0..1 with full opacity: 0xFF8000 becomes (1, 0.502, 0, 1).
inline Color Rgb(std::uint32_t rgb) {
    return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.f, static_cast<float>(rgb & 0xFF) / 255.f, 1};
}

// Compares channel by channel, so rounding in blending or scaling is tolerated but a shift in one
// channel is not averaged away: 0x323130 matches 0x303030, 0x343030 does not. Bits above the low
// 24 are ignored.
inline bool Near(std::uint32_t got, std::uint32_t want, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

inline std::string Hex(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb);
    return buf;
}

class SdlScene : public ::testing::Test {
  protected:
    static constexpr int kWidth = 216;
    static constexpr int kHeight = 384;

    void SetUp() override {
        backend = SdlWindowBackend::CreateOffscreen(kWidth, kHeight, "");
        ASSERT_TRUE(backend);
        root = std::make_unique<Node>("Canvas");
        root->size = {1080, 1920};
        backend->SetSceneSource([this] { return std::vector<Node*>{root.get()}; });
    }
    void TearDown() override {
        // The backend goes first because its scene source reads the root through this fixture.
        backend.reset();
        root.reset();
    }

    // A coloured rectangle (an Image without sprite).
    Node* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, std::uint32_t rgb) {
        Node* n = parent->AddChild(name);
        n->localPosition = pos;
        n->size = size;
        n->Add<Image>()->color = Rgb(rgb);
        return n;
    }
    // Colour at a canvas point of the last drawn frame.
    std::uint32_t Pixel(Vec2 canvas) {
        // The mapped point is cut down to a whole pixel. A failed read marks the test as failed
        // but does not stop it.
        const SDL_FPoint p = backend->Mapping().ToPixels(canvas);
        std::uint32_t rgb = 0xDEADBE;
        EXPECT_TRUE(backend->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y), rgb));
        return rgb;
    }
    SDL_FPoint Px(Vec2 canvas) { return backend->Mapping().ToPixels(canvas); }

    std::unique_ptr<SdlWindowBackend> backend;
    std::unique_ptr<Node> root;
};
