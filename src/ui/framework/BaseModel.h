#pragma once
// Base of a screen's data model. Constructing a model with its controller makes it that
// controller's model; the controller owns it. Main thread only.
class BaseController;

class BaseModel {
  public:
    explicit BaseModel(BaseController* ctrl);
    virtual ~BaseModel() = default;
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    BaseController* controller = nullptr;  // the owner
};
