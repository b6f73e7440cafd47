#pragma once
// A stand-in for a screen a test does not build: no template, it only records whether it is
// shown and what each opening passed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/IBaseView.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/ViewParams.h"

class FakeView : public IBaseView {
  public:
    FakeView() = default;
    // With a frame of that name, for code that reaches the view's root node.
    explicit FakeView(const std::string& frameName) : frame_(std::make_unique<Node>(frameName)) {}

    void setViewTop() override {}
    bool isInit() const override { return true; }
    bool isShow() const override { return shown; }
    void addToParent() override {}
    void removeFromParent() override {}
    void initUI() override {}
    void initData() override {}
    void open(const ViewParams& args) override {
        shown = true;
        ++opens;
        params = BaseEuiView::CallerParams(args);
        opened.push_back(params);
    }
    void close(const ViewParams&) override {
        shown = false;
        ++closes;
    }
    void destroy() override {}
    void setVisible(bool value) override { shown = value; }
    Node* Frame() const override { return frame_.get(); }

    // The TextTips of the last opening (a prompt's [type, tips]), or null.
    const TextTips* Tips() const { return ViewParam<TextTips>(params, 1); }

    bool shown = false;
    int opens = 0;
    int closes = 0;
    ViewParams params;               // the caller's list of the last opening
    std::vector<ViewParams> opened;  // the caller's list of each opening, oldest first

  private:
    std::unique_ptr<Node> frame_;
};
