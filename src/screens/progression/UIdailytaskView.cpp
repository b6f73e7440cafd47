#include "screens/progression/UIdailytaskView.h"

void UIdailytaskView::initUI() {
    BaseEuiView::initUI();
    trs_bg = Need("trs_bg");
    txt_title = Need("txt_title");
    btn_close = Need("btn_close");
    trs_list = Need("trs_list");
    trs_dailytaskItem = Need("trs_dailytaskItem");
    btn_bg = Need("btn_bg");
}
