#pragma once
// What ViewManager asks of a view. BaseEuiView implements it; screens derive from BaseEuiView.
// Main thread only.
#include "ui/framework/ViewParams.h"

class Node;

class IBaseView {
  public:
    virtual ~IBaseView() = default;
    // Draws the view above the other views of its layer.
    virtual void setViewTop() = 0;
    virtual bool isInit() const = 0;
    virtual bool isShow() const = 0;
    virtual void addToParent() = 0;
    virtual void removeFromParent() = 0;
    virtual void initUI() = 0;
    virtual void initData() = 0;
    // `args` is [IBaseView* (this view), ViewParams (the caller's list)].
    virtual void open(const ViewParams& args) = 0;
    virtual void close(const ViewParams& args) = 0;
    virtual void destroy() = 0;
    virtual void setVisible(bool value) = 0;
    // Root node of the view's template, or null when it was never built or was destroyed.
    virtual Node* Frame() const = 0;
};
