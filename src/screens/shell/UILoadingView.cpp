/*
 * Binds the loading overlay's nodes and sets the waiting caption, which keeps the template's text
 * when its row is missing.
 */
#include "screens/shell/UILoadingView.h"

#include "screens/shell/ShellTexts.h"
#include "screens/shell/ShellUi.h"

void UILoadingView::initUI() {
    BaseEuiView::initUI();
    img_bg = Need("img_bg");
    raw_effect = Need("raw_effect");
    img_wait = Need("img_wait");
    txt_wait = Need("txt_wait");
    txt_error = Need("txt_error");
    btn_retry = Need("btn_retry");
    ShellUi::SetLabel(txt_wait, ShellTexts::kLoading);
}
