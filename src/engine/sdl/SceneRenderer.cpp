/*
 * Turns the laid-out items into SDL texture copies. Draw and Compose share Walk, which sends each
 * item through DrawImage, DrawRaw and DrawText; these choose a texture, a source and a tint, and
 * hand over to Copy for culling and clipping. While composing_ is set, Copy stores records in
 * frame_ and leaves the renderer alone, and Replay issues them later. The tint and clip state are
 * members, so SetTint has to come before Copy, and the clip is settled before a record is taken.
 */
#include "engine/sdl/SceneRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Node.h"
#include "engine/Ui.h"

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
}

// Exact comparison, floats included. The clip rectangle counts only when clipping is on, because
// Keep also stores whatever clip_ was left over when it is off.
bool SameCopy(const SceneRenderer::CopyRecord& a, const SceneRenderer::CopyRecord& b) {
    return a.texture == b.texture && a.src.x == b.src.x && a.src.y == b.src.y && a.src.w == b.src.w &&
           a.src.h == b.src.h && a.dst.x == b.dst.x && a.dst.y == b.dst.y && a.dst.w == b.dst.w &&
           a.dst.h == b.dst.h && a.angle == b.angle && a.centre.x == b.centre.x && a.centre.y == b.centre.y &&
           a.flip == b.flip && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.clipped == b.clipped &&
           (!a.clipped || (a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.w == b.clip.w &&
                           a.clip.h == b.clip.h));
}

bool NameSaysFill(const std::string& name) {
    std::string lower(name);
    // std::tolower is undefined for negative values, hence the cast through unsigned char for
    // non-ASCII bytes.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find("fill") != std::string::npos;
}

// The descendant that shows a slider's value, or null.
Node* SliderFillNode(Node* slider) {
    // The search begins at the children, so a slider whose own name contains "fill" is not taken
    // for its own fill node. It ends with the first child subtree that has a match.
    Node* found = nullptr;
    for (std::size_t i = 0; i < slider->ChildCount() && !found; ++i) {
        slider->Child(i)->Walk([&](Node* n) {
            if (NameSaysFill(n->name()) && n->Get<Image>()) {
                found = n;
                return false;
            }
            return true;
        });
    }
    return found;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), textures_(renderer), texts_(renderer, std::move(fontFile)), media_(renderer) {
    // A white pixel multiplied by the colour mod gives exactly the tint, and blending lets the
    // tint's alpha work. If creation fails, white_ stays null and DrawImage skips images without a
    // sprite.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        if (white_) SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
}

SceneRenderer::~SceneRenderer() {
    // Textures belong to their renderer, so the SDL_Renderer has to outlive this object.
    SDL_DestroyTexture(white_);
}

// Leaves frame_ alone, so a Draw between two Composes does not change what the next Compose
// compares with.
void SceneRenderer::Draw(const std::vector<LayoutItem>& items, const CanvasMapping& mapping) {
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    copies_ = 0;
    clipOn_ = false;
    // Brings the renderer in line with clipOn_ = false; SetClip relies on the two agreeing to
    // leave out redundant calls.
    SDL_RenderSetClipRect(renderer_, nullptr);
    Walk(items, mapping, 0);
    if (clipOn_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    EndCacheFrame();
}

bool SceneRenderer::Compose(const std::vector<LayoutItem>& items, const CanvasMapping& mapping) {
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    copies_ = 0;
    clipOn_ = false;
    // The last composed frame becomes the one to compare with, and the two vectors trade their
    // storage instead of allocating anew.
    previous_.swap(frame_);
    frame_.clear();
    composing_ = true;
    const std::size_t first = FirstUnhidden(items);
    hidden_ = first;
    Walk(items, mapping, first);
    composing_ = false;
    clipOn_ = false;
    EndCacheFrame();
    unchangedLead_ = 0;
    // Equal records prove equal pixels only if the output size and the textures' contents are the
    // same too. Otherwise the lead stays 0 and a caller has nothing it can keep.
    if (outW_ == composedW_ && outH_ == composedH_ && TextureGeneration(renderer_) == generation_) {
        const std::size_t n = std::min(frame_.size(), previous_.size());
        while (unchangedLead_ < n && SameCopy(frame_[unchangedLead_], previous_[unchangedLead_])) ++unchangedLead_;
    }
    // Both tests are needed. If 3 copies match the first 3 of the previous 5, the lead equals the
    // new size, yet two copies have gone and the frame has changed.
    const bool changed = unchangedLead_ != frame_.size() || frame_.size() != previous_.size();
    composedW_ = outW_;
    composedH_ = outH_;
    generation_ = TextureGeneration(renderer_);
    return changed;
}

// The records hold bare texture pointers, so the textures used by the last Compose must still
// exist. copies_ adds up over all Replays that follow one Compose, and a range past the end issues
// nothing.
void SceneRenderer::Replay(std::size_t from, std::size_t to) {
    bool clipOn = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    to = std::min(to, frame_.size());
    for (std::size_t i = from; i < to; ++i) {
        const CopyRecord& c = frame_[i];
        // The same state changes, in the same order, as Draw makes for these copies.
        if (c.angle != 0 || c.flip != 0) {
            if (c.clipped)
                SDL_RenderSetClipRect(renderer_, &c.clip);
            else if (clipOn)
                SDL_RenderSetClipRect(renderer_, nullptr);
            clipOn = c.clipped;
        } else if (clipOn) {
            // Plain copies were already cut to the viewport in Copy, so a clip left by a rotated
            // one must go first.
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipOn = false;
        }
        Issue(c);
    }
    if (clipOn) SDL_RenderSetClipRect(renderer_, nullptr);
}

// The mods are set for each copy because they are state of the texture, and one texture can serve
// several tints: all plain rectangles share white_.
void SceneRenderer::Issue(const CopyRecord& c) {
    SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(c.texture, c.a);
    if (c.angle != 0 || c.flip != 0)
        SDL_RenderCopyExF(renderer_, c.texture, &c.src, &c.dst, c.angle, &c.centre,
                          static_cast<SDL_RendererFlip>(c.flip));
    else
        SDL_RenderCopyF(renderer_, c.texture, &c.src, &c.dst);
    ++copies_;
}

// While composing, the tint is only remembered for Keep to store; the texture's own mods stay
// untouched until Issue.
void SceneRenderer::SetTint(SDL_Texture* t, const Color& c) {
    tint_ = SDL_Color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    if (composing_) return;
    SDL_SetTextureColorMod(t, tint_.r, tint_.g, tint_.b);
    SDL_SetTextureAlphaMod(t, tint_.a);
}

// The last item that paints every output pixel with an opaque plain colour: nothing drawn before
// it can show. Pictures are left out (their pixels may be translucent), and so are slider parts,
// whose width follows a value.
std::size_t SceneRenderer::FirstUnhidden(const std::vector<LayoutItem>& items) const {
    // Runs from the topmost item down, so the first hit hides the most. The decrement inside the
    // condition lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = items.size(); i-- > 0;) {
        const LayoutItem& item = items[i];
        const auto* image = item.node->Get<Image>();
        if (!image || !image->sprite.empty() || Channel(image->color.a) != 255 || image->fillAmount < 1) continue;
        // The name test is cautious: it turns away any node that could be a slider's fill, even if
        // no slider is above it.
        if (item.angle != 0 || item.flipX || item.flipY || item.node->Get<Slider>() ||
            NameSaysFill(item.node->name()))
            continue;
        const SDL_FRect& r = item.rect;
        const auto w = static_cast<float>(outW_), h = static_cast<float>(outH_);
        if (r.x > 0 || r.y > 0 || r.x + r.w < w || r.y + r.h < h) continue;
        // A covering rectangle hides everything only if its viewport covers the output as well.
        if (item.clipped &&
            (item.clip.x > 0 || item.clip.y > 0 || item.clip.x + item.clip.w < w || item.clip.y + item.clip.h < h))
            continue;
        return i;
    }
    // Means that nothing is skipped, the same as when item 0 is the covering one.
    return 0;
}

// Runs once for each Draw or Compose; Replay does not call it, so replaying does not count as a
// new frame for the caches.
void SceneRenderer::EndCacheFrame() {
    textures_.EndFrame();
    texts_.EndFrame();
    media_.EndFrame();
}

void SceneRenderer::Walk(const std::vector<LayoutItem>& items, const CanvasMapping& mapping,
                         std::size_t firstShown) {
    // Filled during the walk: pre-order puts a slider before its descendants, so the fraction is
    // known by the time the fill node is reached.
    sliderFill_.clear();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const LayoutItem& item = items[index];
        Node* node = item.node;
        float fill = 1;
        if (auto* slider = node->Get<Slider>()) {
            const float range = slider->maxValue - slider->minValue;
            // With minValue 0, maxValue 200 and value 50 the fraction is 0.25. An empty range
            // shows as 0 instead of dividing by zero.
            const float f =
                range != 0 ? std::clamp((slider->value() - slider->minValue) / range, 0.f, 1.f) : 0.f;
            if (Node* fillNode = SliderFillNode(node))
                sliderFill_[fillNode] = f;
            else
                fill = f;
        }
        // Comes after the slider step on purpose: a slider at index 2 may be hidden by item 4
        // while its fill node at index 6 is still shown and needs the fraction.
        if (index < firstShown) continue;
        if (!sliderFill_.empty())
            if (auto it = sliderFill_.find(node); it != sliderFill_.end()) fill = it->second;
        // The order matters for a node with several of these: its text lands on top of its own
        // picture.
        if (auto* image = node->Get<Image>()) DrawImage(item, *image, fill);
        if (auto* raw = node->Get<RawImage>()) DrawRaw(item, *raw);
        if (auto* text = node->Get<Text>()) DrawText(item, *text, mapping);
    }
}

bool SceneRenderer::Offscreen(const SDL_FRect& r, const LayoutItem& item) const {
    SDL_FRect box = r;
    if (item.angle != 0) {
        // Any rotation stays inside the circle around the rectangle.
        const float d = std::sqrt(r.w * r.w + r.h * r.h);
        box = {r.x + r.w / 2 - d / 2, r.y + r.h / 2 - d / 2, d, d};
    }
    SDL_FRect view{0, 0, static_cast<float>(outW_), static_cast<float>(outH_)};
    if (item.clipped) view = IntersectRects(view, item.clip);
    const SDL_FRect hit = IntersectRects(view, box);
    // A rectangle that only touches the edge of the view has no overlap and is skipped.
    return hit.w <= 0 || hit.h <= 0;
}

void SceneRenderer::SetClip(const LayoutItem& item) {
    if (!item.clipped) {
        if (clipOn_ && !composing_) SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
        return;
    }
    // Rounds outwards so that partly covered pixels stay visible: x 10.4 with width 20.2 becomes
    // 10 to 31.
    const int x0 = static_cast<int>(std::floor(item.clip.x));
    const int y0 = static_cast<int>(std::floor(item.clip.y));
    const int x1 = static_cast<int>(std::ceil(item.clip.x + item.clip.w));
    const int y1 = static_cast<int>(std::ceil(item.clip.y + item.clip.h));
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // Neighbours in one viewport share a clip, so the SDL call is made only on a change. While
    // composing, just clip_ and clipOn_ are updated, and Keep reads them.
    if (!clipOn_ || r.x != clip_.x || r.y != clip_.y || r.w != clip_.w || r.h != clip_.h) {
        if (!composing_) SDL_RenderSetClipRect(renderer_, &r);
        clip_ = r;
        clipOn_ = true;
    }
}

// A null src means the whole texture, and centre is the pivot relative to dst's top left corner.
// Rotated or mirrored copies rely on the renderer's clip rectangle; the others are cut by hand.
void SceneRenderer::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                         const LayoutItem& item, SDL_FPoint centre) {
    if (Offscreen(dst, item)) return;
    const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
    if (item.angle != 0 || flip != 0) {
        SetClip(item);
        if (composing_) {
            // Replay passes the stored source on as it is, so the whole-texture case is turned
            // into real numbers here.
            SDL_Rect s{};
            if (src)
                s = *src;
            else
                SDL_QueryTexture(texture, nullptr, nullptr, &s.w, &s.h);
            Keep(texture, s, dst, item.angle, centre, flip);
            return;
        }
        SDL_RenderCopyExF(renderer_, texture, src, &dst, item.angle, &centre,
                          static_cast<SDL_RendererFlip>(flip));
        ++copies_;
        if (recorder_) {
            SDL_Rect s{};
            if (src)
                s = *src;
            else
                SDL_QueryTexture(texture, nullptr, nullptr, &s.w, &s.h);
            Record(texture, s, dst, item.angle, centre, flip);
        }
        return;
    }
    // Clip here rather than with the renderer's clip rectangle: the software renderer scales the
    // source by the clipped share and rounds a small texture (a 1x1 fill, a thin bar) to nothing.
    SDL_FRect view{0, 0, static_cast<float>(outW_), static_cast<float>(outH_)};
    if (item.clipped) view = IntersectRects(view, item.clip);
    const SDL_FRect d = IntersectRects(dst, view);
    if (d.w <= 0 || d.h <= 0) return;
    SDL_Rect s{};
    if (src) {
        s = *src;
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &s.w, &s.h);
    }
    // Cuts the source by the same share as the target. A texture 100 wide drawn 50 wide at x = -10
    // keeps 40 output pixels, and the source becomes 20 to 100. The target still has an area here,
    // so dst.w and dst.h are not zero. The white pixel is the same everywhere and needs no cut.
    if (texture != white_ && (d.x != dst.x || d.y != dst.y || d.w != dst.w || d.h != dst.h)) {
        const float fx = static_cast<float>(s.w) / dst.w, fy = static_cast<float>(s.h) / dst.h;
        const int x0 = s.x + static_cast<int>(std::floor((d.x - dst.x) * fx));
        const int y0 = s.y + static_cast<int>(std::floor((d.y - dst.y) * fy));
        const int x1 = s.x + static_cast<int>(std::ceil((d.x + d.w - dst.x) * fx));
        const int y1 = s.y + static_cast<int>(std::ceil((d.y + d.h - dst.y) * fy));
        s = SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    }
    // The target is already cut, so a clip left over from a rotated copy has to be switched off
    // before this one.
    if (clipOn_ && !composing_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    if (composing_) {
        Keep(texture, s, d, 0, SDL_FPoint{}, 0);
        return;
    }
    SDL_RenderCopyF(renderer_, texture, &s, &d);
    ++copies_;
    if (recorder_) Record(texture, s, d, 0, SDL_FPoint{}, 0);
}

// Takes tint and clip from the members, so SetTint must have run for this copy and clipOn_ must
// already be right.
void SceneRenderer::Keep(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                         SDL_FPoint centre, int flip) {
    CopyRecord r;
    r.texture = texture;
    r.src = src;
    r.dst = dst;
    r.angle = angle;
    r.centre = centre;
    r.flip = flip;
    r.r = tint_.r;
    r.g = tint_.g;
    r.b = tint_.b;
    r.a = tint_.a;
    r.clipped = clipOn_;
    r.clip = clip_;
    frame_.push_back(r);
    if (recorder_) recorder_->push_back(r);
}

// Used when copies are issued at once: the tint is read back from the texture, so the record shows
// what SDL really used. Callers check recorder_ first.
void SceneRenderer::Record(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                           SDL_FPoint centre, int flip) {
    CopyRecord r;
    r.texture = texture;
    r.src = src;
    r.dst = dst;
    r.angle = angle;
    r.centre = centre;
    r.flip = flip;
    SDL_GetTextureColorMod(texture, &r.r, &r.g, &r.b);
    SDL_GetTextureAlphaMod(texture, &r.a);
    r.clipped = clipOn_;
    r.clip = clip_;
    recorder_->push_back(r);
}

void SceneRenderer::DrawImage(const LayoutItem& item, const Image& image, float fill) {
    // The image's own fill and the slider's multiply: 0.5 of 0.5 draws a quarter.
    fill = std::clamp(image.fillAmount * fill, 0.f, 1.f);
    if (fill <= 0 || image.color.a <= 0 || item.rect.w <= 0 || item.rect.h <= 0) return;
    SDL_Texture* texture = image.sprite.empty() ? white_ : textures_.Get(image.sprite);
    if (!texture) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, tw, th};
    SDL_FRect dst = item.rect;
    if (fill < 1) {
        // Source and target shrink together, so the picture is cut off and not squeezed: 200
        // texels at 0.25 give 50. At least one texel remains, which the 1x1 white texture depends
        // on.
        src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
        if (item.flipX) src.x = tw - src.w;  // mirrored: the screen's left shows the texture's right
        dst.w *= fill;
    }
    SetTint(texture, image.color);
    // The pivot is the centre of the full rectangle, so a partly filled image turns about the
    // node's centre.
    Copy(texture, &src, dst, item, SDL_FPoint{item.rect.w / 2, item.rect.h / 2});
}

void SceneRenderer::DrawRaw(const LayoutItem& item, const RawImage& raw) {
    if (raw.color.a <= 0 || item.rect.w <= 0 || item.rect.h <= 0) return;
    // A media frame wins over the still texture, which is looked up only when there is none.
    SDL_Texture* texture = media_.FrameFor(item.node);
    if (!texture && !raw.texture.empty()) texture = textures_.Get(raw.texture);
    if (!texture) return;
    // Only the size of the window counts here; a negative width or height does not mirror the
    // picture.
    const float uw = std::fabs(raw.uvRect.w), uh = std::fabs(raw.uvRect.h);
    if (uw <= 0 || uh <= 0) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SetTint(texture, raw.color);
    const SDL_FRect& r = item.rect;
    const float x = raw.uvRect.x, y = raw.uvRect.y;
    // The texture repeats outside 0..1 (scrolling backdrops): one copy per tile the window covers.
    constexpr int kMaxTiles = 16;
    int piecesU = 0;
    // Each step ends at the next whole number or at the window's end. A window from 0.75 to 1.25
    // gives the pieces 0.75 to 1 and 0 to 0.25, each over half of the width. The small margin
    // stops rounding from adding a sliver, and the cap bounds the work; what lies beyond it stays
    // unpainted.
    for (float u0 = x; u0 < x + uw - 1e-6f && piecesU < kMaxTiles; ++piecesU) {
        const float tileU = std::floor(u0);
        const float u1 = std::min(x + uw, tileU + 1);
        int piecesV = 0;
        for (float v0 = y; v0 < y + uh - 1e-6f && piecesV < kMaxTiles; ++piecesV) {
            const float tileV = std::floor(v0);
            const float v1 = std::min(y + uh, tileV + 1);
            // Texture v runs upwards from the bottom row; pixel rows run downwards.
            const int sx0 = static_cast<int>(std::lround((u0 - tileU) * static_cast<float>(tw)));
            const int sx1 = static_cast<int>(std::lround((u1 - tileU) * static_cast<float>(tw)));
            // Flips v: the window 0 to 0.25 of a texture 100 high reads rows 75 to 100.
            const int sy0 = static_cast<int>(std::lround((1 - (v1 - tileV)) * static_cast<float>(th)));
            const int sy1 = static_cast<int>(std::lround((1 - (v0 - tileV)) * static_cast<float>(th)));
            const SDL_FRect dst{r.x + (u0 - x) / uw * r.w, r.y + (y + uh - v1) / uh * r.h,
                                (u1 - u0) / uw * r.w, (v1 - v0) / uh * r.h};
            // A piece that rounds to no texels has nothing to show.
            if (sx1 > sx0 && sy1 > sy0) {
                const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
                // The pivot is the node's centre seen from this piece, so all pieces turn together
                // as one picture.
                Copy(texture, &src, dst, item, SDL_FPoint{r.x + r.w / 2 - dst.x, r.y + r.h / 2 - dst.y});
            }
            v0 = v1;
        }
        u0 = u1;
    }
}

void SceneRenderer::DrawText(const LayoutItem& item, const Text& text, const CanvasMapping& mapping) {
    if (text.text.empty() || text.color.a <= 0) return;
    // The glyphs are made at the output's pixel size, not stretched from design size; the node's
    // own scale is applied later, to the finished run.
    const int px = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * mapping.scale));
    if (px < 1) return;
    const int align = static_cast<int>(text.alignment);
    // The alignment counts row by row: 5 gives h = 2 and v = 1, which is right and middle.
    const int h = align % 3, v = align / 3;
    int wrapPx = 0;
    // Uses the unscaled width because the run is scaled afterwards: 400 units at mapping scale 0.5
    // wrap at 200 pixels, and a world scale of 2 then fills the node's 400.
    if (text.wrap) wrapPx = std::max(0, static_cast<int>(std::lround(item.size.x * mapping.scale)));
    const TextCache::Run* run = texts_.Get(text.text, px, wrapPx, h);
    if (!run) return;
    const float dw = static_cast<float>(run->w) * item.worldScale.x;
    const float dh = static_cast<float>(run->h) * item.worldScale.y;
    const SDL_FRect& r = item.rect;
    const float x = h == 0 ? r.x : h == 1 ? r.x + (r.w - dw) / 2 : r.x + r.w - dw;
    const float y = v == 0 ? r.y : v == 1 ? r.y + (r.h - dh) / 2 : r.y + r.h - dh;
    const SDL_FRect dst{x, y, dw, dh};
    SetTint(run->texture, text.color);
    // Text turns about the node's centre, even when it is aligned to an edge.
    Copy(run->texture, nullptr, dst, item, SDL_FPoint{r.x + r.w / 2 - x, r.y + r.h / 2 - y});
}
