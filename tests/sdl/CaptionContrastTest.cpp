// Every text of every interface template is legible on what lies under it: a contrast ratio of at
// least 4.5:1 between the text's colour and the colour of its plate (the last picture or panel
// drawn before it that covers its centre, blended over what lies below when see-through; a
// picture counts with its average colour).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Ui.h"

namespace {

constexpr double kMinContrast = 4.5;
// What shows behind every screen: the background view's colour.
const Color kScreenBackground{0x1B / 255.f, 0x2A / 255.f, 0x49 / 255.f, 1};

const char* const kViews[] = {"UILoadingView",   "UIMainView",        "UITopInfoView",    "UIBattleView",
                              "UIRandomFindView", "UIRankingView",     "UIdailytaskView",  "UIFriendsListView",
                              "UISettingView",    "UIBeInvitedView",   "UIPlayerInfoView", "UIPropBuyView",
                              "UISettlementView", "UIWaitingTeamView", "UiCommonPromptView", "UIRinkedRoomView",
                              "UIFloatingView",   "UIBackgroundView"};

double Linear(float c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Color& c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color Over(const Color& top, const Color& below) {
    const float a = top.a;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

// Average colour and coverage of the part (u0, v0)-(u1, v1) of a picture (0..1, v down),
// weighted by its pixels' alpha.
Color PictureAverage(const std::string& sprite, float u0, float v0, float u1, float v1) {
    static std::map<std::string, SDL_Surface*> cache;  // kept for the whole test run
    SDL_Surface*& s = cache[sprite];
    if (!s) {
        const std::string file = std::string(QUIZ_ASSETS_DIR) + "/" + sprite + ".png";
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    if (!s) return {1, 1, 1, 1};
    const int x0 = std::clamp(static_cast<int>(u0 * static_cast<float>(s->w)), 0, s->w - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(u1 * static_cast<float>(s->w))), x0 + 1, s->w);
    const int y0 = std::clamp(static_cast<int>(v0 * static_cast<float>(s->h)), 0, s->h - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(v1 * static_cast<float>(s->h))), y0 + 1, s->h);
    double r = 0, g = 0, b = 0, a = 0;
    const auto* px = static_cast<const Uint8*>(s->pixels);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Uint8* p = px + y * s->pitch + x * 4;
            const double w = p[3] / 255.0;
            r += p[0] / 255.0 * w;
            g += p[1] / 255.0 * w;
            b += p[2] / 255.0 * w;
            a += w;
        }
    const double n = static_cast<double>(x1 - x0) * (y1 - y0);
    if (a <= 0) return {1, 1, 1, 0};
    return {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a),
            static_cast<float>(a / n)};
}

bool Covers(Node* n, Vec2 p) {
    return n->ContainsWorldPoint(p);
}

bool IsAncestor(const Node* a, const Node* of) {
    for (const Node* at = of->parent(); at; at = at->parent())
        if (at == a) return true;
    return false;
}

// The colour under `text`'s centre from the nodes drawn before it (pre-order).
Color PlateUnder(const std::vector<Node*>& order, std::size_t textIndex, std::string& plateName) {
    Node* text = order[textIndex];
    const Vec2 centre = text->WorldPosition();
    const Vec2 half{std::fabs(text->EffectiveSize().x * text->WorldScale().x) / 2,
                    std::fabs(text->EffectiveSize().y * text->WorldScale().y) / 2};
    std::vector<Color> layers;  // top first
    plateName = "screen";
    // The text's own node may carry its plate (drawn first).
    for (std::size_t j = textIndex + 1; j-- > 0;) {
        Node* n = order[j];
        // A state the screen swaps in (inactive here) is not under the text unless it holds it.
        if (n != text && !n->activeSelf() && !IsAncestor(n, text)) continue;
        const Image* img = n->Get<Image>();
        if (!img || img->color.a <= 0.02f || !Covers(n, centre)) continue;
        Color c = img->color;
        if (!img->sprite.empty()) {
            // The part of the picture under the text.
            const Vec2 at = n->WorldPosition();
            const Vec2 size{std::fabs(n->EffectiveSize().x * n->WorldScale().x),
                            std::fabs(n->EffectiveSize().y * n->WorldScale().y)};
            auto u = [&](float x) { return std::clamp((x - (at.x - size.x / 2)) / size.x, 0.f, 1.f); };
            auto v = [&](float y) { return std::clamp(((at.y + size.y / 2) - y) / size.y, 0.f, 1.f); };
            const Color avg = PictureAverage(img->sprite, u(centre.x - half.x), v(centre.y + half.y),
                                             u(centre.x + half.x), v(centre.y - half.y));
            c = {c.r * avg.r, c.g * avg.g, c.b * avg.b, c.a * avg.a};
        }
        if (layers.empty()) plateName = n->name();
        layers.push_back(c);
        if (c.a >= 0.99f) break;
    }
    Color under = kScreenBackground;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) under = Over(*it, under);
    return under;
}

class CaptionContrastTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Ins().SetAssetsDir(QUIZ_ASSETS_DIR); }
};

TEST_F(CaptionContrastTest, ContrastMeasureMatchesKnownPairs) {
    // Reference pairs: black on white is 21:1, a colour on itself 1:1, #767676 on white 4.54:1.
    EXPECT_NEAR(Contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 0.01);
    EXPECT_NEAR(Contrast({0.5f, 0.2f, 0.1f, 1}, {0.5f, 0.2f, 0.1f, 1}), 1.0, 1e-9);
    const float g = 0x76 / 255.f;
    EXPECT_NEAR(Contrast({g, g, g, 1}, {1, 1, 1, 1}), 4.54, 0.01);
}

TEST_F(CaptionContrastTest, EveryTextIsLegibleOnItsPlate) {
    for (const char* view : kViews) {
        auto tpl = Resources::LoadTemplate(std::string("UI/MainUI/") + view);
        ASSERT_TRUE(tpl) << view;
        std::unique_ptr<Node> root = tpl->Instantiate();
        std::vector<Node*> order;
        root->Walk([&](Node* n) {
            order.push_back(n);
            return true;
        });
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Text* text = order[i]->Get<Text>();
            if (!text || text->color.a <= 0.02f) continue;
            std::string plate;
            const Color under = PlateUnder(order, i, plate);
            const Color ink = Over(text->color, under);
            const double ratio = Contrast(ink, under);
            EXPECT_GE(ratio, kMinContrast) << view << ": " << order[i]->PathFrom(root.get()) << " "
                                           << text->color.ToHex() << " on " << plate << " " << under.ToHex();
        }
    }
}

}  // namespace
