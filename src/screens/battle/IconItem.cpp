/*
 * Binds a slot's nodes once, then shows a player by loading the portrait and frame and setting the
 * name, with isShow kept in step with the node's active flag.
 */
#include "screens/battle/IconItem.h"

#include "engine/Ui.h"
#include "net/http/Player.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ViewHelpers.h"
#include "update/LoadUtils.h"

IconItem::IconItem(Node* e, Node* p) : entity(e), parent(p) {
    nameTxt = ObjUtils::FindChild(entity, "txt_kemp_name");
    img_kemp_icon_new = ObjUtils::FindChild(entity, "img_kemp_icon_new");
    img_kemp_avater = ObjUtils::FindChild(entity, "img_kemp_avater");
    Hide();
}

void IconItem::UpdateItem(std::shared_ptr<Player> p) {
    player = std::move(p);
    // A null player replaces the remembered one but leaves the slot's visibility, pictures and
    // name as they were.
    if (!player) return;
    entity->SetActive(true);
    isShow = true;
    if (img_kemp_icon_new)
        LoadUtils::SetImage(player->icon, img_kemp_icon_new->Get<Image>(), "Texture/Icon/");
    if (img_kemp_avater)
        LoadUtils::SetImage(player->GetAvatarBox(), img_kemp_avater->Get<Image>(), "Texture/IconBox/");
    ViewHelpers::SetText(nameTxt, player->name);
}

void IconItem::Hide() {
    entity->SetActive(false);
    isShow = false;
}
