#pragma once
// The view numbers the application core opens, as plain ints for the start-up hooks.
#include "ui/framework/ViewDef.h"

namespace AppViews {
constexpr int kMain = static_cast<int>(ViewDef::Main);
constexpr int kTopInfo = static_cast<int>(ViewDef::TopInfo);
constexpr int kCommonPrompt = static_cast<int>(ViewDef::CommonPrompt);
constexpr int kBackGround = static_cast<int>(ViewDef::BackGround);
}  // namespace AppViews
