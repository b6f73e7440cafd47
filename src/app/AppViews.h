#pragma once
// The view numbers the application core opens (the same values as ViewDef).
namespace AppViews {
constexpr int kMain = 1001;
constexpr int kTopInfo = 1002;
constexpr int kCommonPrompt = 1014;
constexpr int kBackGround = 1017;
}  // namespace AppViews
