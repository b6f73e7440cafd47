#include "screens/shell/ShellUi.h"

#include "app/AudioController.h"
#include "config/StrConfig.h"
#include "config/StrUtils.h"

void ShellUi::SetLabel(Node* n, std::int32_t textId) {
    if (StrConfig::configDic.Find(textId)) SetText(n, StrUtils::GetStr(textId));
}

void ShellUi::ClickSound() {
    AudioController::Ins().PlayEffect("audiobtn");
}
