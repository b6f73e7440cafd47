#pragma once
// Draws a laid-out scene with an SDL renderer: per visible node its Image (tint, sprite, alpha,
// horizontal fill, rotation), RawImage (texture window with wrap-around, video or animated
// picture), and Text (font size, colour, alignment, wrapping), clipped to ScrollRect viewports.
//
// A Slider shows its value through a descendant whose name contains "fill" (any case) and has an
// Image, drawn that fraction wide; a Slider without one draws its own Image that fraction wide.
// An Image without a sprite is a filled rectangle; a RawImage without a texture draws nothing.
// Two ways to draw a frame: Draw issues every copy at once, as it goes; Compose works out the
// frame's copies without issuing them, leaves out what an opaque full-output rectangle above hides,
// and says whether they differ from the last composed frame's, so the window can skip drawing and
// presenting a frame that would show the same pixels; Replay then issues them. Both give the same
// pixels for the same scene.
// Main thread only; one per SDL renderer.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/sdl/MediaPlayers.h"
#include "engine/sdl/SceneLayout.h"
#include "engine/sdl/TextCache.h"
#include "engine/sdl/TextureCache.h"

class Image;
class RawImage;
class Text;

class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, std::string fontFile);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the items (from LayoutScene) over whatever the target holds, then ends the frame for
    // the caches.
    void Draw(const std::vector<LayoutItem>& items, const CanvasMapping& mapping);
    // Works out the copies of a frame (and ends the frame for the caches). True when they differ
    // from the previous Compose's, or when a picture, glyph run or media frame changed meanwhile.
    bool Compose(const std::vector<LayoutItem>& items, const CanvasMapping& mapping);
    // Issues the copies [from, to) of the last Compose over whatever the target holds.
    void Replay(std::size_t from = 0, std::size_t to = SIZE_MAX);
    // Copies of the last Compose, and how many of them lead the previous Compose's unchanged (none
    // when a texture changed meanwhile): a target holding the first n of them drawn stays valid.
    std::size_t composedCopies() const { return frame_.size(); }
    std::size_t unchangedLead() const { return unchangedLead_; }
    // Items skipped by the last Compose because an opaque rectangle covering the output hides them.
    std::size_t hiddenLastFrame() const { return hidden_; }

    TextureCache& textures() { return textures_; }
    TextCache& texts() { return texts_; }
    MediaPlayers& media() { return media_; }
    // Texture copies issued in the last Draw (benchmarks compare it with a raw loop).
    int copiesLastFrame() const { return copies_; }
    // Every copy as issued to SDL, so a benchmark can replay the same frame with bare SDL calls.
    struct CopyRecord {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0;
        SDL_FPoint centre{};
        int flip = 0;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        bool clipped = false;  // rotated copies clip with the renderer's clip rectangle
        SDL_Rect clip{};
    };
    // Records the copies of following Draws into `out` (null stops).
    void SetRecorder(std::vector<CopyRecord>* out) { recorder_ = out; }

  private:
    void DrawImage(const LayoutItem& item, const Image& image, float fill);
    void DrawRaw(const LayoutItem& item, const RawImage& raw);
    void DrawText(const LayoutItem& item, const Text& text, const CanvasMapping& mapping);
    void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, const LayoutItem& item,
              SDL_FPoint centre);
    void SetClip(const LayoutItem& item);
    bool Offscreen(const SDL_FRect& r, const LayoutItem& item) const;

    SDL_Renderer* renderer_;
    SDL_Texture* white_ = nullptr;  // 1x1, tinted for plain rectangles
    TextureCache textures_;
    TextCache texts_;
    MediaPlayers media_;
    int outW_ = 0, outH_ = 0;
    bool clipOn_ = false;
    SDL_Rect clip_{};
    int copies_ = 0;
    std::unordered_map<const Node*, float> sliderFill_;
    std::vector<CopyRecord>* recorder_ = nullptr;
    void Walk(const std::vector<LayoutItem>& items, const CanvasMapping& mapping, std::size_t firstShown);
    std::size_t FirstUnhidden(const std::vector<LayoutItem>& items) const;
    void Issue(const CopyRecord& c);
    void SetTint(SDL_Texture* t, const Color& c);
    void Keep(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle, SDL_FPoint centre,
              int flip);
    void EndCacheFrame();
    // While composing, copies go to frame_ instead of the renderer.
    bool composing_ = false;
    std::vector<CopyRecord> frame_, previous_;
    std::uint64_t generation_ = 0;  // TextureGeneration() after the last Compose
    int composedW_ = -1, composedH_ = -1;
    std::size_t hidden_ = 0;
    std::size_t unchangedLead_ = 0;
    SDL_Color tint_{255, 255, 255, 255};  // the tint the next copy is issued with
    void Record(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                SDL_FPoint centre,
                int flip);  // fill nodes of sliders -> fraction
};
