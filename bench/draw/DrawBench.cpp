// Frame cost of the battle screen's worst case with the software renderer at 540 x 960, against the
// 60 Hz budget (goal: at most half of it), against the same scene drawn copy by copy with the frame
// cache off, and against a bare SDL loop replaying the very same texture and glyph-run copies.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Media.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SdlWindowBackend.h"

namespace {

// Half of the scene's 1080 x 1920 canvas in each direction, so both keep the same aspect ratio.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Generated art in a temporary folder: gradients, so the blits do real per-pixel work.
struct Art {
    // The random suffix keeps two runs from sharing a folder, so one run's cleanup can't delete
    // the other's art.
    std::filesystem::path dir;
    Art() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("quiz_bench_draw_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    // The error_code overload reports a failed delete in ec instead of throwing out of the
    // destructor.
    ~Art() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Takes tint as 0xRRGGBB: red grows with x, green with y, blue stays constant. With tint
    // 0x3050A0 and w = 540, the pixel at x = 270 gets red 48 * 270 / 540 = 24. Returns the full
    // path, which callers use as the sprite or texture name. A repeated name overwrites the
    // earlier file.
    std::string Png(const std::string& name, int w, int h, std::uint32_t tint) {
        const std::string file = (dir / (name + ".png")).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            // The pitch is in bytes and may exceed w * 4, so the row address is worked out on a
            // byte pointer before the cast to pixels.
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                // 7 is odd, so exactly one x in every 64 along a row meets the condition; on row 0
                // these are x = 0, 64, 128 and so on.
                const std::uint32_t a = (x * 7 + y * 3) % 64 == 0 ? 0x80u : 0xFFu;  // some translucency
                row[x] = (a << 24) |
                         (((tint >> 16) & 0xFF) * static_cast<std::uint32_t>(x) / std::max(w, 1)) << 16 |
                         (((tint >> 8) & 0xFF) * static_cast<std::uint32_t>(y) / std::max(h, 1)) << 8 |
                         (tint & 0xFF);
            }
        }
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
        return file;
    }
    // A 4-frame animated GIF (solid colours), written by hand: SDL_image cannot write GIFs.
    std::string Gif(const std::string& name, int w, int h) {
        const std::string file = (dir / (name + ".gif")).string();
        std::string g = "GIF89a";
        // GIF stores 16-bit numbers low byte first.
        auto put16 = [&](int v) {
            g.push_back(static_cast<char>(v & 0xFF));
            g.push_back(static_cast<char>((v >> 8) & 0xFF));
        };
        put16(w);
        put16(h);
        // The explicit length is needed because the literal holds zero bytes; without it the
        // string would end at the first one. The same goes for the two literals below.
        g += std::string("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9);
        // The looping extension keeps the picture changing for the whole measurement, not just for
        // its first four frames.
        g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        const std::uint32_t colours[] = {0xE04040, 0x40E040, 0x4040E0, 0xE0E040};
        for (std::uint32_t c : colours) {
            g += std::string("\x21\xF9\x04\x04\x05\x00\x00\x00", 8);
            g.push_back('\x2C');
            put16(0);
            put16(0);
            put16(w);
            put16(h);
            g.push_back('\x80');
            // Both palette entries get the frame's colour, so the picture is solid whichever index
            // a pixel uses. The casts keep the low byte: 0xE04040 gives E0, 40, 40.
            for (int i = 0; i < 2; ++i) {
                g.push_back(static_cast<char>(c >> 16));
                g.push_back(static_cast<char>(c >> 8));
                g.push_back(static_cast<char>(c));
            }
            // A minimum code size of 2 makes codes start 3 bits wide, with 4 as the clear code and
            // 5 as the end code.
            g.push_back('\x02');
            std::string data;
            std::uint32_t acc = 0;
            int bits = 0;
            // Packs 3-bit codes from the lowest bit up and moves each full byte to data. Codes 4,
            // 0, 4 make 4 + (4 << 6) = 260 in 9 bits: byte 0x04 goes out, and acc = 1 with bits =
            // 1 stays for the next call.
            auto code = [&](std::uint32_t v) {
                acc |= v << bits;
                for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
                    data.push_back(static_cast<char>(acc & 0xFF));
            };
            // A clear code before every pixel stops the LZW dictionary from growing, so codes
            // never widen past 3 bits and no real compressor is needed. The price is 6 bits per
            // pixel: 96 x 72 pixels take 5184 bytes.
            for (int i = 0; i < w * h; ++i) {
                code(4);
                code(0);
            }
            code(5);
            // The end code usually leaves a partly filled byte, which has to be written too or the
            // decoder would miss the end.
            if (bits > 0) data.push_back(static_cast<char>(acc & 0xFF));
            // GIF image data goes in sub-blocks with a one-byte length, hence at most 255 bytes
            // each. For 96 x 72, 5185 bytes make 20 full blocks and one of 85.
            for (std::size_t i = 0; i < data.size(); i += 255) {
                const std::size_t n = std::min<std::size_t>(255, data.size() - i);
                g.push_back(static_cast<char>(n));
                g += data.substr(i, n);
            }
            // A zero length closes this frame's sub-blocks; without it the next frame's header
            // would be read as image data.
            g.push_back('\x00');
        }
        g.push_back('\x3B');
        // Binary mode matters on Windows, where text mode would expand every 0x0A byte and corrupt
        // the data.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(g.data(), 1, g.size(), f);
        std::fclose(f);
        return file;
    }
};

// Reads rgb as 0xRRGGBB and ignores the top byte, so alpha has to come in as a. 0x1B2A49 gives
// about 0.106, 0.165, 0.286.
Color Hex(std::uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f, a};
}

// Returns the new node, not the Image, so callers can hang children or a Button on it, or fetch
// the Image again to change its alpha.
Node* Img(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite,
          std::uint32_t colour = 0xFFFFFF) {
    Node* n = parent->AddChild(name);
    n->localPosition = pos;
    n->size = size;
    auto* i = n->Add<Image>();
    i->sprite = sprite;
    i->color = Hex(colour);
    return n;
}

Node* Label(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text, int fontSize,
            TextAlign align = TextAlign::MiddleCenter) {
    Node* n = parent->AddChild(name);
    n->localPosition = pos;
    n->size = size;
    auto* t = n->Add<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = align;
    return n;
}

// Used for pictures whose uvRect or content changes while running: the scrolling layers and the
// animated question.
Node* Raw(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& texture) {
    Node* n = parent->AddChild(name);
    n->localPosition = pos;
    n->size = size;
    n->Add<RawImage>()->texture = texture;
    return n;
}

// The battle screen at its busiest: backdrop layers, 8 score rows, the count-down, an animated
// question picture, 4 answers, 3 barrages flying and the prop bar.
struct BattleScene {
    // Declared before canvas, so it is built before the constructor asks for files and destroyed
    // after the nodes that name them.
    Art art;
    std::unique_ptr<Node> canvas;
    // These pointers, like clock and countdown, refer to nodes or components in the canvas tree
    // and don't own them. Removing such a node would leave Animate with a dangling pointer.
    std::vector<Node*> sprites, barrages, scrolls;
    Text* clock = nullptr;
    Slider* countdown = nullptr;
    // Scroll offset shared by the three backdrop layers; it falls by 1 in 600 Animate calls.
    float rawversion = 0;
    // Counts Animate calls and is the only clock for the count-down text and slider.
    int frame = 0;

    // opaqueView: the battle view's own full-screen colour hides the backdrop, as in the battle
    // template; without it the animated backdrop shows through every frame.
    explicit BattleScene(bool opaqueView = true) {
        canvas = std::make_unique<Node>("Canvas");
        canvas->size = {1080, 1920};
        // Background layer (the backdrop view).
        Node* bg = canvas->AddChild("Bg");
        bg->StretchToParent();
        Img(bg, "img_bg", {0, 0}, {1080, 1920}, art.Png("bg", 540, 960, 0x3050A0));
        const std::string star = art.Png("star", 256, 256, 0xFFFFFF);
        // Animate addresses scrolls by index, so the push order is fixed: raw_star is 0,
        // raw_scroll2 is 1 and raw_scroll1 is 2.
        scrolls.push_back(Raw(bg, "raw_star", {0, 0}, {1080, 1920}, star));
        Node* group = bg->AddChild("trs_sprites");
        const std::string deco = art.Png("deco", 128, 128, 0xF0C040);
        // Five sprites share one file and zigzag across the screen: (-400, 600), (-200, 450), (0,
        // 600) and so on.
        for (int i = 0; i < 5; ++i)
            sprites.push_back(
                Img(group, "Sprite" + std::to_string(i + 1),
                    {-400.f + 200.f * static_cast<float>(i), 600.f - 150.f * static_cast<float>(i % 2)},
                    {160, 160}, deco));
        // Img takes only an RGB colour, so the alpha is set afterwards.
        Img(bg, "img_bgmask", {0, 0}, {1080, 1920}, "", 0x000000)->Get<Image>()->color.a = 0.3f;
        const std::string scroll = art.Png("scroll", 540, 960, 0x80A0FF);
        scrolls.push_back(Raw(bg, "raw_scroll2", {0, 0}, {1080, 1920}, scroll));
        scrolls.push_back(Raw(bg, "raw_scroll1", {0, 0}, {1080, 1920}, scroll));
        // Has to follow all three pushes, or a layer would keep its default alpha.
        for (Node* s : scrolls) s->Get<RawImage>()->color.a = 0.4f;

        // Main layer (the battle view).
        Node* main = canvas->AddChild("Main");
        main->StretchToParent();
        Node* view = main->AddChild("UIBattleView");
        view->StretchToParent();
        // The battle template's own opaque backdrop colour, over the backdrop view.
        if (opaqueView) Img(view, "img_bg", {0, 0}, {0, 0}, "", 0x1B2A49)->StretchToParent();
        Node* back = Img(view, "btn_back", {-460, 880}, {120, 120}, art.Png("back", 64, 64, 0xFFFFFF));
        back->Add<Button>();
        Node* time = view->AddChild("trs_time");
        time->localPosition = {0, 860};
        time->size = {700, 120};
        clock = Label(time, "txt_time", {0, 20}, {200, 80}, "10", 64)->Get<Text>();
        Node* bar = Img(time, "sli_Slider_time", {0, -40}, {640, 30}, "", 0x202020);
        countdown = bar->Add<Slider>();
        countdown->SetValue(1);
        Node* fill = Img(bar, "Fill", {0, 0}, {0, 0}, art.Png("fill", 320, 16, 0x40FF40));
        fill->StretchToParent();

        Node* rivals = view->AddChild("trs_rival_list");
        rivals->localPosition = {-380, 200};
        const std::string rowBg = art.Png("rowbg", 150, 90, 0xFFFFFF);
        const std::string portrait = art.Png("icon", 96, 96, 0xC08060);
        const std::string frameArt = art.Png("frame", 110, 110, 0xE0E0E0);
        const std::string crown = art.Png("crown", 48, 48, 0xFFD700);
        // Several scripts are mixed so that text drawing is not measured on Latin letters alone.
        const char* names[] = {"Alice", "小明", "さくら", "민준", "Bob", "Chen Wei", "Yuki", "Omar"};
        for (int i = 0; i < 8; ++i) {
            Node* row = rivals->AddChild("trs_rival_item");
            row->localPosition = {0, 540.f - 150.f * static_cast<float>(i)};
            row->size = {300, 140};
            const std::uint32_t rankColour[] = {0xFE4B53, 0xF169FD, 0xCA795F, 0x9FA6D8};
            // The first three rows have their own colour; min(i, 3) gives rows 3 to 7 the fourth,
            // so one picture is drawn in four tints.
            Img(row, "img_item_bg", {0, 0}, {300, 140}, rowBg, rankColour[std::min(i, 3)]);
            Img(row, "btn_rival", {-90, 0}, {100, 100}, portrait)->Add<Button>();
            Img(row, "img_avater_rival", {-90, 0}, {116, 116}, frameArt);
            if (i == 0) Img(row, "img_huangguan", {-120, 50}, {50, 50}, crown);
            Label(row, "txt_rival_name", {50, 30}, {180, 50}, names[i], 30);
            Label(row, "txt_rival_score", {50, -25}, {180, 50}, std::to_string(1200 - 100 * i), 36);
        }

        Node* topic = view->AddChild("trs_topic");
        topic->localPosition = {150, 350};
        topic->size = {700, 700};
        Node* topicImg =
            Img(topic, "img_topic_img", {0, 60}, {640, 480}, art.Png("topic", 320, 240, 0xFFFFFF));
        Node* gif = Raw(topicImg, "raw_topic_content", {0, 0}, {600, 440}, "");
        // Gif closes the file before returning its path, so Play gets a finished file.
        gif->Add<GifPlayer>()->Play(art.Gif("question", 96, 72));
        Label(topic, "txt_topic_text_midd", {0, -260}, {680, 120},
              "Which planet is known as the Red Planet? 红色星球是哪一颗？", 34);
        Node* barragePanel = topic->AddChild("trs_Barrage_panle");
        for (int i = 0; i < 3; ++i) {
            Node* b = barragePanel->AddChild("trs_barage");
            // Start positions are staggered: x = -163, -443, -723 and y = 150, 90, 30. The last x
            // is also where Animate sends a barrage that has left the screen.
            b->localPosition = {-163.f - 280.f * static_cast<float>(i), 150.f - 60.f * static_cast<float>(i)};
            b->size = {260, 60};
            Img(b, "img_barage", {-100, 0}, {56, 56}, portrait);
            Label(b, "txt_barage", {0, 0}, {140, 50}, names[i + 1], 26);
            // Each barrage gets its own file, which adds three separate textures to the scene.
            Img(b, "img_barage_prop", {100, 0}, {50, 50},
                art.Png("prop" + std::to_string(i), 64, 64, 0x60C0FF));
            barrages.push_back(b);
        }

        Node* answers = view->AddChild("trs_area_list");
        answers->localPosition = {150, -420};
        const std::string answerBg = art.Png("answerbg", 240, 70, 0xFFFFFF);
        const std::string answerBtn = art.Png("answerbtn", 230, 60, 0xFFFFFF);
        const char* options[] = {"Mars 火星", "Venus 金星", "Jupiter 木星", "Mercury 水星"};
        const std::uint32_t states[][2] = {
            {0x056F9F, 0x51BEED}, {0xB2810C, 0xFDCE04}, {0x4C9F43, 0x84EF79}, {0xB84F54, 0xF7696F}};
        for (int i = 0; i < 4; ++i) {
            // In each states pair the first colour tints the answer's background and the second
            // its button.
            Node* item = Img(answers, "trs_area_item", {0, 240.f - 160.f * static_cast<float>(i)}, {700, 140},
                             answerBg, states[i][0]);
            Node* btn = Img(item, "btn_area", {0, 5}, {680, 120}, answerBtn, states[i][1]);
            btn->Add<Button>();
            Label(btn, "txt_area", {0, 0}, {640, 110}, options[i], 40);
            // Both marks exist on every answer, but only the third answer's first mark and the
            // fourth answer's second mark are active.
            Img(item, "img_duihao", {300, 0}, {60, 60}, crown)->SetActive(i == 2);
            Img(item, "img_cuohao", {300, 0}, {60, 60}, crown)->SetActive(i == 3);
        }

        Node* props = view->AddChild("trs_prop");
        props->localPosition = {0, -860};
        Node* panel = Img(props, "trs_prop_panle", {0, 0}, {1000, 160}, "", 0x102030);
        for (int i = 0; i < 3; ++i) {
            Node* p =
                Img(panel, "btn_prop" + std::to_string(i + 1), {-300.f + 300.f * static_cast<float>(i), 0},
                    {140, 140}, art.Png("propbtn" + std::to_string(i), 96, 96, 0x60C0FF));
            p->Add<Button>();
            // The captions come out as x3, x2 and x1.
            Label(p, "txt_prop" + std::to_string(i + 1), {40, -45}, {60, 40},
                  std::string(1, 'x').append(std::to_string(3 - i)), 28);
        }
    }

    // What one frame of the real screen changes: backdrop scroll and spin, barrages, count-down.
    void Animate() {
        // A fixed step, not measured time, so every run goes through the same sequence of frames
        // however fast it draws.
        constexpr float dt = 1.f / 60;
        rawversion -= 0.1f * dt;
        scrolls[0]->Get<RawImage>()->uvRect = {rawversion, rawversion, 1, 1};
        scrolls[1]->Get<RawImage>()->uvRect = {0, rawversion * 0.5f, 1, 1};
        scrolls[2]->Get<RawImage>()->uvRect = {0, -rawversion, 1, 1};
        // Even and odd sprites turn in opposite directions.
        for (std::size_t i = 0; i < sprites.size(); ++i) sprites[i]->localRotation += i % 2 == 0 ? 1.f : -1.f;
        for (Node* b : barrages) {
            b->localPosition.x += 5;
            // A barrage starting at -163 passes 1000 on its 233rd call. From -723 each lap then
            // takes 345 calls, so the three stay spread out.
            if (b->localPosition.x >= 1000) b->localPosition.x = -723;
        }
        ++frame;
        // The text changes once in 60 calls, leaving the label alone in between. Frame 60 shows 9,
        // frame 540 shows 1 and frame 600 shows 10 again; 0 never appears.
        if (frame % 60 == 0) clock->text = std::to_string(10 - (frame / 60) % 10);
        // Runs down from 1 over 600 calls in step with the text, so frame 150 gives 0.75, and
        // jumps back to 1 at frame 600.
        countdown->SetValue(1.f - static_cast<float>(frame % 600) / 600.f);
    }
};

// The lambda keeps a reference to scene, so the scene must outlive the backend. Callers ensure
// this by declaring the scene first.
std::unique_ptr<SdlWindowBackend> MakeBackend(BattleScene& scene) {
    auto backend = SdlWindowBackend::CreateOffscreen(kWidth, kHeight, "");
    backend->SetSceneSource([&scene] { return std::vector<Node*>{scene.canvas.get()}; });
    return backend;
}

// Shared body of the four scene benchmarks, which differ only in the frame cache and the opaque
// view colour.
void DrawScene(benchmark::State& state, bool cache, bool opaqueView = true) {
    BattleScene scene(opaqueView);
    auto backend = MakeBackend(scene);
    // Set before the warm-up draws, so those already run in the mode being measured.
    backend->SetFrameCache(cache);
    for (int i = 0; i < 5; ++i) backend->Draw();  // load pictures and glyph runs once
    for (auto _ : state) {
        // Animate is inside the timed loop, so its small cost counts towards the frame time.
        scene.Animate();
        backend->Draw();
    }
    // Read after the loop, so it describes the last frame only and is not an average.
    state.counters["copies"] = backend->scene().copiesLastFrame();
}

void DrawBattleWorstCase(benchmark::State& state) {
    DrawScene(state, true);
}

// Every node drawn as the walk meets it, every frame.
void DrawBattleUncached(benchmark::State& state) {
    DrawScene(state, false);
}

// The same screen with the backdrop showing through: everything changes every frame.
void DrawBattleOverBackdrop(benchmark::State& state) {
    DrawScene(state, true, false);
}

void DrawBattleOverBackdropUncached(benchmark::State& state) {
    DrawScene(state, false, false);
}

// The same frame as plain SDL calls: clear, the recorded copies with their tints, present.
void DrawRawBaseline(benchmark::State& state) {
    BattleScene scene;
    auto backend = MakeBackend(scene);
    // Warms up before recording, so the recorded frame is a settled one and not the first. The
    // frame cache keeps the backend's default setting here.
    for (int i = 0; i < 5; ++i) backend->Draw();
    std::vector<SceneRenderer::CopyRecord> copies;
    // Recording covers exactly one animated frame. The recorder is detached straight after,
    // leaving the list fixed while the loop replays it.
    backend->scene().SetRecorder(&copies);
    scene.Animate();
    backend->Draw();
    backend->scene().SetRecorder(nullptr);
    // The copies hold raw texture pointers tied to this renderer, so backend must stay alive until
    // the loop ends.
    SDL_Renderer* r = backend->renderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderClear(r);
        for (const auto& c : copies) {
            // Colour and alpha modulation stay on a texture until changed. One texture can occur
            // in several copies with different tints, so both are set before each copy.
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            // SDL_RenderCopyF can neither rotate nor flip, so those copies take the slower call
            // with angle and centre.
            if (c.angle != 0 || c.flip != 0) {
                SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
                SDL_RenderCopyExF(r, c.texture, &c.src, &c.dst, c.angle, &c.centre,
                                  static_cast<SDL_RendererFlip>(c.flip));
                // The clip is renderer state; left in place, it would also cut the copies that
                // follow.
                SDL_RenderSetClipRect(r, nullptr);
            } else {
                SDL_RenderCopyF(r, c.texture, &c.src, &c.dst);
            }
        }
        SDL_RenderPresent(r);
    }
    state.counters["copies"] = static_cast<double>(copies.size());
}

// Milliseconds are required, not just nicer to read: main divides these times by a budget in
// milliseconds. The function names matter too, since main looks results up by them.
BENCHMARK(DrawBattleWorstCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawBattleUncached)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawBattleOverBackdrop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawBattleOverBackdropUncached)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawRawBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates and failed runs are skipped. If a benchmark is repeated, the last
        // repetition's time wins. function_name is the bare name, without suffixes such as the
        // minimum time, so main can find it.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        // Without this call the usual table would not be printed.
        ConsoleReporter::ReportRuns(runs);
    }
    // Real time per iteration by function name, in the unit the benchmark was registered with.
    std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    DebugLog::SetLevel(LogLevel::Warning);
    // Removes the library's own flags from argv, so it must run before the check for unrecognized
    // arguments.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto scene = reporter.ms.find("DrawBattleWorstCase");
    auto uncached = reporter.ms.find("DrawBattleUncached");
    auto raw = reporter.ms.find("DrawRawBaseline");
    // A command-line filter can leave any benchmark out, so each ratio is printed only if its
    // results exist.
    if (scene != reporter.ms.end()) {
        // At 5 ms per frame this prints 0.30x, which meets the goal.
        std::printf("DrawBattleWorstCase / 60 Hz budget (16.67 ms) = %.2fx (goal <= 0.50x)\n",
                    scene->second / (1000.0 / 60));
        // Below 1 means the frame cache pays off. The test for a positive time avoids dividing by
        // zero.
        if (uncached != reporter.ms.end() && uncached->second > 0)
            std::printf("DrawBattleWorstCase / DrawBattleUncached = %.2fx\n", scene->second / uncached->second);
        if (raw != reporter.ms.end() && raw->second > 0)
            std::printf("DrawBattleWorstCase / DrawRawBaseline = %.2fx\n", scene->second / raw->second);
    }
    auto over = reporter.ms.find("DrawBattleOverBackdrop");
    auto overUncached = reporter.ms.find("DrawBattleOverBackdropUncached");
    // Both times go into one line, so it needs both benchmarks to have run.
    if (over != reporter.ms.end() && overUncached != reporter.ms.end() && overUncached->second > 0)
        std::printf("DrawBattleOverBackdrop / 60 Hz budget = %.2fx, / DrawBattleOverBackdropUncached = %.2fx\n",
                    over->second / (1000.0 / 60), over->second / overUncached->second);
    benchmark::Shutdown();
    // The ratios are only printed: missing the goal does not change the exit code.
    return 0;
}
