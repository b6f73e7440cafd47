/*
 * Carries a view from template to screen and back. The constructor instantiates the template
 * hidden, and Build then runs the set-up steps. addToParent hands the node to the layout's parent,
 * after which ownedFrame_ is empty and mFrame is only a borrowed pointer. open and close merely
 * toggle visibility, whereas destroy takes an attached node out of the tree.
 */
#include "ui/framework/BaseEuiView.h"

#include <cstdint>

#include "config/GuiConfig.h"
#include "engine/DebugLog.h"
#include "engine/Template.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ResourceLoader.h"
#include "ui/framework/ViewManager.h"

namespace {

// The interface template of a view, instantiated; null (logged) when it cannot be had.
std::unique_ptr<Node> InstantiateViewTemplate(ViewDef id) {
    const std::string viewName(ViewDefName(id));
    const GuiConfigItem* row = GuiConfig::Get(static_cast<std::int32_t>(id));
    if (!row || row->ResName.empty()) {
        DebugLog::LogError("view " + viewName + " left out: no interface template named for it");
        return nullptr;
    }
    const std::string path = "UI/MainUI/" + row->ResName;
    auto tpl = ResourceLoader::Ins().LoadTemplate(path);
    if (!tpl) {
        DebugLog::LogError("view " + viewName + " left out: template " + path + " missing");
        return nullptr;
    }
    return tpl->Instantiate();
}

}  // namespace

BaseEuiView::BaseEuiView(BaseController* ctrl, LayoutUI lay, ViewDef id)
    : controller(ctrl), layout(lay), myParent(ViewManager::Ins().GetLayout(lay)), key(id) {
    ownedFrame_ = InstantiateViewTemplate(id);
    mFrame = ownedFrame_.get();
    setVisible(false);
}

BaseEuiView::~BaseEuiView() {
    // The manager and the canvas outlive every view of a running client; a view dropped early
    // (a test, a duplicate controller) must not leave either pointing at it.
    ViewManager::Ins().unregisterIf(key, this);
    // Only an attached node needs destroying here; one never attached is still held by ownedFrame_
    // and goes with it.
    if (mFrame && mFrame->parent()) mFrame->Destroy();
}

void BaseEuiView::Build() {
    initUI();
    initData();
}

void BaseEuiView::setViewTop() {
    if (mFrame && mFrame->parent()) mFrame->SetAsLastSibling();
}

// Without a frame the answer is true, so true does not prove that a node exists.
bool BaseEuiView::isShow() const {
    return !mFrame || mFrame->activeSelf();
}

void BaseEuiView::addToParent() {
    if (!myParent || !mFrame) return;
    if (mFrame->parent() != myParent) {
        // The first attachment gives up ownedFrame_; a later move to another parent must detach
        // the node from its present owner.
        std::unique_ptr<Node> node = ownedFrame_ ? std::move(ownedFrame_) : mFrame->Detach();
        myParent->AddChild(std::move(node));
    }
    mFrame->StretchToParent();
}

// An unattached frame is left alone. After Destroy the pointer is cleared, so later calls that
// test mFrame do nothing.
void BaseEuiView::removeFromParent() {
    if (!mFrame || !mFrame->parent()) return;
    mFrame->Destroy();
    mFrame = nullptr;
}

void BaseEuiView::initUI() {
    isInit_ = true;
}

void BaseEuiView::open(const ViewParams&) {
    setVisible(true);
}

void BaseEuiView::close(const ViewParams&) {
    setVisible(false);
}

// With myParent cleared, a later addToParent returns at once.
void BaseEuiView::destroy() {
    controller = nullptr;
    myParent = nullptr;
    resources.clear();
    isPreload = false;
    removeFromParent();
}

void BaseEuiView::setVisible(bool value) {
    if (mFrame && mFrame->activeSelf() != value) mFrame->SetActive(value);
}

void BaseEuiView::OnBackBtnClick() {
    if (ViewManager::Ins().isShow(key)) ViewManager::Ins().close(key, {});
}

void BaseEuiView::onClose() {
    ViewManager::Ins().close(key, {});
}

Node* BaseEuiView::FindChild(std::string_view name) const {
    return FindChildIn(mFrame, name);
}

Node* BaseEuiView::FindChildIn(Node* parent, std::string_view name) {
    if (!parent || name.empty()) return nullptr;
    return ObjUtils::FindChild(parent, name);
}

Node* BaseEuiView::Need(std::string_view name) const {
    Node* n = FindChild(name);
    if (!n)
        DebugLog::LogError(std::string(ViewDefName(key)) + " view: node " + std::string(name) + " missing");
    return n;
}

// The static empty value gives the returned reference something lasting to refer to when the
// lookup yields null.
const ViewParams& BaseEuiView::CallerParams(const ViewParams& args) {
    static const ViewParams kEmpty;
    const ViewParams* p = ViewParam<ViewParams>(args, 1);
    return p ? *p : kEmpty;
}
