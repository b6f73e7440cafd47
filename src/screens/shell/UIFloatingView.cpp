#include "screens/shell/UIFloatingView.h"

void UIFloatingView::initUI() {
    BaseEuiView::initUI();
    txt_floating = Need("txt_floating");
}
