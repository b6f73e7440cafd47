#include <gtest/gtest.h>

#include <memory>

#include "UiTestEnv.h"
#include "app/StartupServices.h"
#include "engine/Node.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewStartupHooks.h"

namespace {

// Keeps the parameters of its last opening.
class PromptProbe : public IBaseView {
  public:
    void setViewTop() override {}
    bool isInit() const override { return true; }
    bool isShow() const override { return shown; }
    void addToParent() override {}
    void removeFromParent() override {}
    void initUI() override {}
    void initData() override {}
    void open(const ViewParams& args) override {
        shown = true;
        last = BaseEuiView::CallerParams(args);
    }
    void close(const ViewParams&) override { shown = false; }
    void destroy() override {}
    void setVisible(bool v) override { shown = v; }
    Node* Frame() const override { return frame.get(); }

    bool shown = false;
    ViewParams last;
    std::unique_ptr<Node> frame = std::make_unique<Node>("probe");
};

class ViewStartupHooksTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        InstallViewStartupHooks(services, [this] { ++quits; });
    }
    StartupServices services;
    PromptProbe prompt;
    int quits = 0;
};

TEST_F(ViewStartupHooksTest, OpenAndIsShowReachTheViewManagerByNumber) {
    EXPECT_FALSE(services.openView(1014, {}));  // nothing registered yet
    ViewManager::Ins().Register(ViewDef::CommonPrompt, &prompt);
    EXPECT_TRUE(services.openView(1014, {std::string("x")}));
    EXPECT_TRUE(services.isShow(1014));
    services.closeAll();
    EXPECT_FALSE(services.isShow(1014));
    auto top = services.topInfoParams();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(std::any_cast<TopType>(top[0]), TopType::up);
}

TEST_F(ViewStartupHooksTest, PromptsAreTextPromptsWithTheirActions) {
    ViewManager::Ins().Register(ViewDef::CommonPrompt, &prompt);
    services.openQuitPrompt();
    ASSERT_NE(ViewParam<TipsType>(prompt.last, 0), nullptr);
    EXPECT_EQ(*ViewParam<TipsType>(prompt.last, 0), TipsType::Text);
    const TextTips* quitTips = ViewParam<TextTips>(prompt.last, 1);
    ASSERT_NE(quitTips, nullptr);
    ASSERT_TRUE(quitTips->entAction);
    EXPECT_FALSE(quitTips->cleAction);
    quitTips->entAction();
    EXPECT_EQ(quits, 1);

    int confirmed = 0, cancelled = 0;
    services.openUpdatePrompt([&] { ++confirmed; }, [&] { ++cancelled; });
    const TextTips* update = ViewParam<TextTips>(prompt.last, 1);
    ASSERT_NE(update, nullptr);
    update->cleAction();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
}

}  // namespace
