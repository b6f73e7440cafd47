/*
 * Checks the callbacks that InstallViewStartupHooks places in StartupServices, calling them as
 * startup code would, by view number and without touching the view manager. A fake prompt
 * registered as CommonPrompt captures the parameters, from which the tests take the prompt's
 * actions and run them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UiTestEnv.h"
#include "app/StartupServices.h"
#include "engine/Node.h"
#include "support/FakeView.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewStartupHooks.h"

namespace {

class ViewStartupHooksTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The base set-up comes first because it initialises and clears the manager the hooks
        // reach.
        InstallViewStartupHooks(services, [this] { ++quits; });
    }
    StartupServices services;
    FakeView prompt{"probe"};
    int quits = 0;
};

TEST_F(ViewStartupHooksTest, OpenAndIsShowReachTheViewManagerByNumber) {
    EXPECT_FALSE(services.openView(1014, {}));  // nothing registered yet
    // CommonPrompt is number 1014, so the same call that failed above now succeeds.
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
    ASSERT_NE(ViewParam<TipsType>(prompt.params, 0), nullptr);
    EXPECT_EQ(*ViewParam<TipsType>(prompt.params, 0), TipsType::Text);
    const TextTips* quitTips = ViewParam<TextTips>(prompt.params, 1);
    ASSERT_NE(quitTips, nullptr);
    ASSERT_TRUE(quitTips->entAction);
    EXPECT_FALSE(quitTips->cleAction);
    quitTips->entAction();
    EXPECT_EQ(quits, 1);

    int confirmed = 0, cancelled = 0;
    services.openUpdatePrompt([&] { ++confirmed; }, [&] { ++cancelled; });
    // Fetched again because the second prompt brings its own parameters.
    const TextTips* update = ViewParam<TextTips>(prompt.params, 1);
    ASSERT_NE(update, nullptr);
    // Running only the cancel action shows that the two callbacks are not swapped: cancelled
    // becomes 1 and confirmed stays 0.
    update->cleAction();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
}

}  // namespace
