/*
 * Runs a message through its cycle: Create hides a copy, Floating shows it and stores the
 * callback, and Update moves it until the timer runs out.
 */
#include "screens/shell/TextItem.h"

#include "app/APP.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "ui/framework/ViewHelpers.h"

std::shared_ptr<TextItem> TextItem::Create(Node* tmpl, Node* parent) {
    auto item = std::make_shared<TextItem>();
    std::unique_ptr<Node> copy = tmpl->Clone();
    copy->localScale = Vec2{1, 1};
    copy->SetActive(false);
    item->entity = parent->AddChild(std::move(copy));
    item->parent = parent;
    APP::Ins().ReUpdate([weak = std::weak_ptr<TextItem>(item)] {
        if (auto self = weak.lock()) self->Update(Time::deltaTime());
    });
    return item;
}

void TextItem::Floating(const std::string& text, std::function<void(TextItem*)> finish) {
    action = std::move(finish);
    ViewHelpers::Show(entity, true);
    ViewHelpers::SetText(entity, text);
    entity->localPosition = Vec2{0, 0};
}

void TextItem::Update(float dt) {
    if (!entity || !entity->activeSelf()) return;
    // With dt 0.25 the text climbs on four frames, 20 units in all, and the fifth hides it.
    if (timer > 0) {
        y += kRisePerFrame;
        timer -= dt;
        entity->localPosition = Vec2{0, y};
        return;
    }
    timer = 1;
    y = 0;
    ViewHelpers::Show(entity, false);
    // The item is already reset and hidden here, so the callback may queue it for reuse.
    if (auto done = std::move(action)) done(this);
}
