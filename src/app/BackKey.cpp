#include "app/BackKey.h"

#include <string_view>

#include "app/StartupServices.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/ViewManager.h"

namespace {

// Views that sit beside every screen and are never what the key closes.
bool IsFurniture(ViewDef d) {
    return d == ViewDef::BackGround || d == ViewDef::TopInfo || d == ViewDef::Floating ||
           d == ViewDef::Loading;
}

// The close controls of our screens, the innermost first: a profile's description panel, a
// popup's close, a screen's back, a prompt's cancel, a prompt's tap-outside background.
constexpr std::string_view kCloseButtons[] = {"btn_miaoshu_back", "btn_close", "btn_back", "btn_clean",
                                              "btn_bg"};

Button* VisibleButton(Node* root, std::string_view name) {
    Button* found = nullptr;
    root->Walk([&](Node* n) {
        if (n->name() != name) return true;
        Button* b = n->Get<Button>();
        if (b && b->interactable && n->IsVisible()) found = b;
        return found == nullptr;
    });
    return found;
}

}  // namespace

const char* HandleBackKey() {
    ViewManager& vm = ViewManager::Ins();
    IBaseView* top = nullptr;
    ViewDef topDef = ViewDef::Main;
    int topLayer = -1;
    std::size_t topIndex = 0;
    for (ViewDef d : vm.openViews()) {
        if (IsFurniture(d)) continue;
        IBaseView* v = vm.getView(d);
        if (!v || !v->isShow() || !v->Frame()) continue;
        const auto* eui = dynamic_cast<const BaseEuiView*>(v);
        const int layer = eui ? static_cast<int>(eui->layout) : static_cast<int>(LayoutUI::Main);
        // Within a layer, the view drawn last (raised by its opening) is on top.
        const std::size_t index = v->Frame()->parent() ? v->Frame()->SiblingIndex() : 0;
        if (layer > topLayer || (layer == topLayer && index >= topIndex)) {
            top = v;
            topDef = d;
            topLayer = layer;
            topIndex = index;
        }
    }
    if (!top) return "";
    if (topDef == ViewDef::Main) {
        StartupServices& s = StartupServices::Ins();
        if (!s.openQuitPrompt) return "";
        s.openQuitPrompt();
        return "quit prompt";
    }
    for (std::string_view name : kCloseButtons) {
        if (Button* b = VisibleButton(top->Frame(), name)) {
            b->Click();
            return name.data();
        }
    }
    return "";
}
