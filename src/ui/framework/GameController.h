#pragma once
// The controller without a view: runs the action a Callback event carries (PostToMain), on the
// main thread, during the event dispatch.
#include "ui/framework/BaseController.h"

class GameController : public BaseController {
  public:
    GameController();
    void HandleEvent(EventDef ev, LogicEvent* le) override;
};
