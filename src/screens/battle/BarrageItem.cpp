#include "screens/battle/BarrageItem.h"

#include "app/APP.h"
#include "config/PropConfig.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "net/http/Player.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ViewHelpers.h"
#include "update/LoadUtils.h"

namespace {
constexpr float kScreenHalfWidth = 540;  // the design canvas is 1080 wide
}  // namespace

Vec2 CanvasPosition(const Node* node) {
    return node->WorldPosition();
}

void SetCanvasPosition(Node* node, Vec2 position) {
    const Node* p = node->parent();
    if (!p) {
        node->localPosition = position;
        return;
    }
    const Vec2 origin = p->WorldPosition();
    const Vec2 scale = p->WorldScale();
    node->localPosition = Vec2{scale.x != 0 ? (position.x - origin.x) / scale.x : 0,
                               scale.y != 0 ? (position.y - origin.y) / scale.y : 0};
}

BarrageItem::BarrageItem(Node* e, Node* p) : entity(e), parent(p) {
    img_barage = ObjUtils::FindChild(entity, "img_barage");
    txt_barage = ObjUtils::FindChild(entity, "txt_barage");
    img_barage_prop = ObjUtils::FindChild(entity, "img_barage_prop");
    entity->SetActive(false);
    self_ = std::make_shared<BarrageItem*>(this);
    APP::Ins().ReUpdate([weak = std::weak_ptr<BarrageItem*>(self_)] {
        if (auto self = weak.lock()) (*self)->Move(Time::deltaTime());
    });
}

void BarrageItem::UpdateItem(const Player& player, int propId, Vec2 position) {
    if (img_barage) LoadUtils::SetImage(player.icon, img_barage->Get<Image>(), "Texture/Icon/");
    ViewHelpers::SetText(txt_barage, player.name);
    if (const PropConfigItem* prop = PropConfig::Get(propId))
        if (img_barage_prop) LoadUtils::SetImage(prop->icon, img_barage_prop->Get<Image>(), "Texture/prop/");
    SetCanvasPosition(entity, position);
    // Queued behind another it starts out of sight, and shows once wholly on the screen.
    entity->SetActive(position.x - entity->EffectiveSize().x * entity->WorldScale().x / 2 >= -kScreenHalfWidth);
    isShow = true;
}

void BarrageItem::Move(float dt) {
    if (!isShow) return;
    Vec2 pos = CanvasPosition(entity);
    // The banner is drawn only while it is wholly on the screen: one queued behind another
    // waits out of sight, and each leaves when its right edge reaches the screen's.
    const float half = entity->EffectiveSize().x * entity->WorldScale().x / 2;
    time += dt;
    if (time > 0.05f) {
        pos.x += 5;
        SetCanvasPosition(entity, pos);
    }
    if (pos.x + half > kScreenHalfWidth || pos.x >= 1000) {
        entity->SetActive(false);
        isShow = false;
        return;
    }
    entity->SetActive(pos.x - half >= -kScreenHalfWidth);
}
