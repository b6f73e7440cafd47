/*
 * Flattens trees of nodes into a list of output-pixel rectangles. CanvasMapping::Fit picks one
 * scale and two offsets, and LayoutScene walks each root with a Walker that carries the parent's
 * centre, scale, size, angle and clip down by value. Every visited node appends its item before
 * its children are visited, so the list order is the drawing order.
 */
#include "engine/sdl/SceneLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Ui.h"

// The smaller ratio wins, so the whole canvas fits, and the spare space is split evenly on both
// sides. A 1920 x 1080 output gives scale 0.5625, offsetX 656.25 and offsetY 0. Sizes below 1
// count as 1, which keeps the scale above zero for the division in ToCanvas.
CanvasMapping CanvasMapping::Fit(int outputWidth, int outputHeight) {
    CanvasMapping m;
    const float w = static_cast<float>(std::max(outputWidth, 1));
    const float h = static_cast<float>(std::max(outputHeight, 1));
    m.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    m.offsetX = (w - kCanvasWidth * m.scale) / 2;
    m.offsetY = (h - kCanvasHeight * m.scale) / 2;
    return m;
}

// Exact inverse of ToPixels: y is subtracted from half the height because pixel rows run
// downwards.
Vec2 CanvasMapping::ToCanvas(float px, float py) const {
    return {(px - offsetX) / scale - kCanvasWidth / 2, kCanvasHeight / 2 - (py - offsetY) / scale};
}

SDL_FPoint CanvasMapping::ToPixels(Vec2 canvas) const {
    return {offsetX + (canvas.x + kCanvasWidth / 2) * scale,
            offsetY + (kCanvasHeight / 2 - canvas.y) * scale};
}

SDL_FRect CanvasMapping::CanvasRect() const {
    return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale};
}

bool RectContains(const SDL_FRect& r, float x, float y) {
    return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// Rectangles that do not meet give a zero width or height, never a negative one.
SDL_FRect IntersectRects(const SDL_FRect& a, const SDL_FRect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

namespace {

// Same rules as Node::WorldPosition / WorldScale / EffectiveSize, carried down the walk instead of
// recomputed from the root for every node.
struct Walker {
    const CanvasMapping& mapping;
    std::vector<LayoutItem>& out;

    void Visit(Node* node, const Node* parent, Vec2 parentCentre, Vec2 parentScale, Vec2 parentSize,
               float parentAngle, bool clipped, const SDL_FRect& clip) {
        if (!node->activeSelf()) return;
        Vec2 centre{0, 0};
        Vec2 size = node->size;
        // A root sits at the canvas centre whatever its own localPosition says.
        if (parent) {
            Vec2 local = node->localPosition;
            // Insets from the parent's edges: with a parent 100 wide, o.x = 10 and o.z = 30, the
            // width is 60 and the centre moves by -10.
            if (node->stretch) {
                const Vec4& o = node->stretchOffsets;
                size = {parentSize.x - (o.x + o.z), parentSize.y - (o.y + o.w)};
                local.x += (o.x - o.z) / 2;
                local.y += (o.y - o.w) / 2;
            }
            centre = {parentCentre.x + parentScale.x * local.x, parentCentre.y + parentScale.y * local.y};
        }
        const Vec2 scale{parentScale.x * node->localScale.x, parentScale.y * node->localScale.y};
        // The rectangle stays positive under a negative scale; the sign survives in flipX and
        // flipY.
        const float w = std::fabs(size.x * scale.x) * mapping.scale;
        const float h = std::fabs(size.y * scale.y) * mapping.scale;
        const SDL_FPoint c = mapping.ToPixels(centre);

        LayoutItem item;
        item.node = node;
        item.rect = {c.x - w / 2, c.y - h / 2, w, h};
        item.worldScale = {std::fabs(scale.x), std::fabs(scale.y)};
        item.size = size;
        // The node's rotation is counter-clockwise in design space (+y up); the screen's is clockwise.
        item.angle = parentAngle - node->localRotation;
        item.flipX = scale.x < 0;
        item.flipY = scale.y < 0;
        item.clipped = clipped;
        item.clip = clip;
        out.push_back(item);

        bool childClipped = clipped;
        SDL_FRect childClip = clip;
        if (node->Get<ScrollRect>()) {
            // Nested viewports narrow each other. The ScrollRect's own item was pushed above with
            // the outer clip, so only its descendants are cut to it.
            childClip = clipped ? IntersectRects(clip, item.rect) : item.rect;
            childClipped = true;
        }
        for (std::size_t i = 0; i < node->ChildCount(); ++i)
            Visit(node->Child(i), node, centre, scale, size, item.angle, childClipped, childClip);
    }
};

}  // namespace

void LayoutScene(const std::vector<Node*>& roots, const CanvasMapping& mapping,
                 std::vector<LayoutItem>& out) {
    out.clear();
    Walker walker{mapping, out};
    for (Node* root : roots)
        if (root) walker.Visit(root, nullptr, Vec2{0, 0}, Vec2{1, 1}, Vec2{0, 0}, 0, false, SDL_FRect{});
}
