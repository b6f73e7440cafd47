/*
 * Sets a label only when the string table has a row for its id.
 */
#include "screens/shell/ShellUi.h"

#include "config/StrConfig.h"
#include "config/StrUtils.h"
#include "ui/framework/ViewHelpers.h"

void ShellUi::SetLabel(Node* n, std::int32_t textId) {
    if (StrConfig::configDic.Find(textId)) ViewHelpers::SetText(n, StrUtils::GetStr(textId));
}
