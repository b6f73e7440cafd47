#pragma once
// A helper bound to a controller; kept for screens that split their server calls out.
class BaseController;

class BaseProxy {
  public:
    explicit BaseProxy(BaseController* ctrl) : controller(ctrl) {}
    virtual ~BaseProxy() = default;

    BaseController* controller = nullptr;  // borrowed
};
