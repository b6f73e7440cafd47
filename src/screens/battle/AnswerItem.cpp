/*
 * Drives one answer option in a list: its text, colours, marks and click. The item starts hidden,
 * and UpdateItem fills and shows it, so one item can be reused for successive questions. A click
 * marks it Selected and calls the handler, which can then set the final state through ChangeState.
 */
#include "screens/battle/AnswerItem.h"

#include "app/AudioController.h"
#include "engine/Ui.h"
#include "ui/framework/ColorTool.h"
#include "ui/framework/ObjUtils.h"
#include "ui/framework/ViewHelpers.h"

AnswerItem::AnswerItem(Node* e) : entity(e) {
    item_btn = ObjUtils::FindChild(entity, "btn_area");
    con_text = ObjUtils::FindChild(entity, "txt_area");
    img_duihao = ObjUtils::FindChild(entity, "img_duihao");
    img_cuohao = ObjUtils::FindChild(entity, "img_cuohao");
    // The item outlives its button's listeners: both live as long as the view.
    ViewHelpers::Rebind(item_btn, [this] { OnClick(); });
    entity->SetActive(false);
}

// Resets everything a previous use may have left: the handler, the colours and marks, and the
// button's enabled state.
void AnswerItem::UpdateItem(int idx, const std::string& text, Handler handler) {
    index = idx;
    handler_ = std::move(handler);
    ViewHelpers::SetText(con_text, text);
    ChangeState(AnswerState::normal);
    entity->SetActive(true);
    SetEnable(true);
}

void AnswerItem::ChangeState(AnswerState state) {
    currentState = state;
    // Blue is the normal look; the other states override both colours.
    const char* bg = ColorTool::blue2;
    const char* fg = ColorTool::blue1;
    switch (state) {
        case AnswerState::normal:
            break;
        case AnswerState::Selected:
            bg = ColorTool::yellow2;
            fg = ColorTool::yellow1;
            break;
        case AnswerState::correct:
            bg = ColorTool::green2;
            fg = ColorTool::green1;
            break;
        case AnswerState::error:
            bg = ColorTool::red2;
            fg = ColorTool::red1;
            break;
    }
    if (Image* i = entity->Get<Image>()) i->color = ColorTool::GetColor(bg);
    if (Image* i = item_btn ? item_btn->Get<Image>() : nullptr) i->color = ColorTool::GetColor(fg);
    // At most one mark shows: img_duihao for correct, img_cuohao for error, neither for normal or
    // Selected.
    if (img_duihao) img_duihao->SetActive(state == AnswerState::correct);
    if (img_cuohao) img_cuohao->SetActive(state == AnswerState::error);
}

void AnswerItem::SetEnable(bool flag) {
    ViewHelpers::SetInteractable(item_btn, flag);
}

void AnswerItem::OnClick() {
    ViewHelpers::ClickSound();
    // Selected is set before the handler runs, so a state the handler sets is not overwritten. The
    // button stays enabled unless SetEnable(false) is called.
    ChangeState(AnswerState::Selected);
    if (handler_) handler_(*this);
}
