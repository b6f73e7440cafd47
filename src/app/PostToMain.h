#pragma once
// The way any thread gets work back onto the main thread: pushes a Callback event whose action
// runs during the next event dispatch (GameController runs it). Any thread.
//
//   PostToMain([rows = ParseRows(body)] { ShowRows(rows); });
#include <functional>

void PostToMain(std::function<void()> action);
