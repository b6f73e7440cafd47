#pragma once
// Sends one analytics event: every event is the SDK's standard "Start Trial" event told apart
// by its "name" parameter, with at most one numeric parameter. Main thread.
#include <string>

class KochavaDemo {
  public:
    // `name` is a KochavaConst event text, `paramName` a parameter name or empty, `param` its
    // value (0 without a parameter).
    static void SendEvent(const std::string& name, const std::string& paramName = "", float param = 0.0f);
};
