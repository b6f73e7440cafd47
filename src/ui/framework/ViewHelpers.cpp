/*
 * Helpers for reading and changing interface nodes. Those that work on a component do nothing, or
 * return an empty result, when the node is null or lacks it, so callers can pass lookup results
 * unchecked. StackRows lays out a list's rows and relies on RestingY to put the content at its top
 * position.
 */
#include "ui/framework/ViewHelpers.h"

#include <algorithm>

#include "app/AudioController.h"
#include "net/http/PlayerManager.h"
#include "ui/framework/BaseEuiView.h"
#include "update/LoadUtils.h"

namespace ViewHelpers {

void SetText(Node* label, const std::string& text) {
    if (Text* t = label ? label->Get<Text>() : nullptr) t->text = text;
}

std::string GetText(Node* label) {
    Text* t = label ? label->Get<Text>() : nullptr;
    return t ? t->text : std::string();
}

void Show(Node* node, bool on) {
    if (node) node->SetActive(on);
}

Image* ImageOf(Node* node) {
    return node ? node->Get<Image>() : nullptr;
}

void SetSlider(Node* slider, float value) {
    if (Slider* s = slider ? slider->Get<Slider>() : nullptr) s->SetValue(value, false);
}

void SetFill(Node* node, float amount) {
    if (Image* i = ImageOf(node)) i->fillAmount = amount;
}

void OnClick(Node* button, std::function<void()> fn) {
    if (Button* b = button ? button->Get<Button>() : nullptr) b->AddListener(std::move(fn));
}

void Rebind(Node* button, std::function<void()> fn) {
    Button* b = button ? button->Get<Button>() : nullptr;
    if (!b) return;
    // Old listeners go even when fn is empty, so an empty fn leaves the button without any action.
    b->RemoveAllListeners();
    if (fn) b->AddListener(std::move(fn));
}

void SetInteractable(Node* button, bool on) {
    if (Button* b = button ? button->Get<Button>() : nullptr) b->interactable = on;
}

void SetImage(Node* node, const std::string& name, std::string_view folder) {
    if (Image* image = ImageOf(node)) LoadUtils::SetImage(name, image, folder);
}

void SetCaption(Node* button, const std::string& text) {
    // The first four characters are cut whatever they are: "btn_ok" leads to "txt_ok_label". An
    // empty text keeps the caption already there.
    if (button && button->name().size() > 4 && !text.empty())
        SetText(BaseEuiView::FindChildIn(button, "txt_" + button->name().substr(4) + "_label"), text);
}

void ClickSound() {
    AudioController::Ins().PlayEffect("audiobtn");
}

Player& LocalPlayer() {
    return PlayerManager::Ins().GetPlayer();
}

float RestingY(const Node* content) {
    const float parentH =
        content->parent() ? content->parent()->EffectiveSize().y : content->EffectiveSize().y;
    // Lines up the two top edges, measured from the centres: parent 600 and content 1000 give
    // -200, so the content's top is at -200 + 500 = 300, the parent's top.
    return parentH / 2 - content->EffectiveSize().y / 2;
}

void StackRows(Node* content, const std::vector<Node*>& rows, float gap) {
    if (!content) return;
    float rowH = 0;
    // The tallest row sets the spacing for every row; rows must hold no null.
    for (Node* r : rows) rowH = std::max(rowH, r->EffectiveSize().y);
    const float parentH = content->parent() ? content->parent()->EffectiveSize().y : 0;
    if (content->stretch) {
        // The effective size is copied before stretch goes off, so the width carries over and the
        // height can be set below.
        content->size = content->EffectiveSize();
        content->stretch = false;
    }
    // Three rows of 100 with gap 10 need 10 + 3 * 110 = 340; a taller parent wins.
    content->size.y = std::max(parentH, gap + static_cast<float>(rows.size()) * (rowH + gap));
    // Must follow the new height, which RestingY depends on; stacking again returns the list to
    // its top.
    content->localPosition.y = RestingY(content);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->localPosition.x = 0;
        // Row centres count down from the content's top: with height 340, gap 10 and rows of 100
        // they fall at 110, 0 and -110.
        rows[i]->localPosition.y =
            content->size.y / 2 - gap - rowH / 2 - static_cast<float>(i) * (rowH + gap);
    }
}

}  // namespace ViewHelpers
