#pragma once
// Where every visible node lands on the output: the design canvas (1080 x 1920, origin at the
// centre, +y up) scaled to fit the output and letterboxed, then each node's rectangle, sprite
// angle and clip (ScrollRect viewports clip their subtree). Drawing and hit testing share it so a
// click lands on what was drawn. Main thread only.
#include <vector>

#include <SDL.h>

#include "engine/Math.h"

class Node;

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;

// Design canvas <-> output pixels.
struct CanvasMapping {
    float scale = 1;  // output pixels per design unit
    float offsetX = 0;
    float offsetY = 0;

    static CanvasMapping Fit(int outputWidth, int outputHeight);
    Vec2 ToCanvas(float px, float py) const;
    SDL_FPoint ToPixels(Vec2 canvas) const;
    // Letterboxed area of the canvas in output pixels.
    SDL_FRect CanvasRect() const;
};

struct LayoutItem {
    Node* node = nullptr;
    SDL_FRect rect{};       // node rectangle in output pixels (before rotation)
    Vec2 worldScale{1, 1};  // absolute product of the scales from the root down
    Vec2 size{0, 0};        // the node's own size in design units (before scaling)
    float angle = 0;        // degrees clockwise on screen, summed over the ancestors
    bool flipX = false;     // negative world scale
    bool flipY = false;
    bool clipped = false;  // inside a ScrollRect viewport
    SDL_FRect clip{};      // the viewport intersection when clipped
};

// Visible nodes of the roots in drawing order (each root, then pre-order: a node before its
// children, siblings in order). Inactive subtrees are skipped.
void LayoutScene(const std::vector<Node*>& roots, const CanvasMapping& mapping, std::vector<LayoutItem>& out);

bool RectContains(const SDL_FRect& r, float x, float y);
SDL_FRect IntersectRects(const SDL_FRect& a, const SDL_FRect& b);
