/*
 * Drives the view manager with fakes that record each open, close and raise, and with real screens
 * where node trees and canvases matter. The fixture shares one manager singleton, which UiTest
 * clears before and after each test, so a test registers its own views before opening them. Fakes
 * write to one journal, which makes the order of calls across several views visible. The tests
 * cover repeated opening, closing order, numeric identifiers, a view closing itself, sibling order
 * and canvas loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestEnv.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "screens/progression/UIRankingView.h"
#include "screens/shell/UIMainView.h"
#include "screens/shell/UISettingView.h"
#include "support/LogCapture.h"
#include "ui/framework/BaseEuiView.h"
#include "ui/framework/TopType.h"

namespace {

// A view that records what the manager asks of it.
class FakeView : public IBaseView {
  public:
    // The frame is named from the member name_, because the parameter has already been moved from.
    // This relies on name_ being declared before frame_, as members are initialised in declaration
    // order.
    explicit FakeView(std::vector<std::string>* journal = nullptr, std::string name = {})
        : journal_(journal), name_(std::move(name)), frame_(std::make_unique<Node>(name_)) {}

    void setViewTop() override { ++tops; }
    bool isInit() const override { return true; }
    bool isShow() const override { return shown; }
    void addToParent() override { ++attaches; }
    void removeFromParent() override {}
    void initUI() override {}
    void initData() override {}
    // The state and the arguments are recorded before onOpen runs, so a callback that closes this
    // view leaves shown false and the journal reads open, then close.
    void open(const ViewParams& args) override {
        shown = true;
        opened.push_back(args);
        if (journal_) journal_->push_back("open " + name_);
        if (onOpen) onOpen();
    }
    void close(const ViewParams&) override {
        shown = false;
        ++closes;
        if (journal_) journal_->push_back("close " + name_);
    }
    void destroy() override {}
    void setVisible(bool value) override { shown = value; }
    Node* Frame() const override { return frame_.get(); }

    bool shown = false;
    int tops = 0;
    int attaches = 0;
    int closes = 0;
    std::vector<ViewParams> opened;
    std::function<void()> onOpen;

  private:
    // Not owned and may be null, in which case nothing is written.
    std::vector<std::string>* journal_;
    std::string name_;
    std::unique_ptr<Node> frame_;
};

class ViewManagerTest : public UiTest {
  protected:
    // Fakes outlive TearDown, which closes whatever a test left open.
    FakeView& Fake(std::string name = {}) {
        // Each fake has its own heap allocation, so references handed out earlier stay valid when
        // the vector grows.
        fakes.push_back(std::make_unique<FakeView>(&journal, std::move(name)));
        return *fakes.back();
    }
    ViewManager& vm = ViewManager::Ins();
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<FakeView>> fakes;
};

TEST_F(ViewManagerTest, ReopeningAnOpenViewRunsOpenAgainWithTheNewListAndKeepsOneEntry) {
    FakeView& top = Fake();
    vm.Register(ViewDef::TopInfo, &top);
    ASSERT_EQ(vm.open(ViewDef::TopInfo, {TopType::up}), &top);
    ASSERT_EQ(vm.open(ViewDef::TopInfo, {TopType::middle}), &top);

    EXPECT_EQ(vm.openViews(), std::vector<ViewDef>{ViewDef::TopInfo});
    ASSERT_EQ(top.opened.size(), 2u);
    for (const ViewParams& args : top.opened) {
        // A view receives two entries: itself, and the part from which CallerParams yields the
        // caller's own list. The any_cast matches exact types, so the first entry has to be stored
        // as IBaseView*, not as a pointer to the concrete class.
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(std::any_cast<IBaseView*>(args[0]), &top);
    }
    const ViewParams& second = BaseEuiView::CallerParams(top.opened[1]);
    ASSERT_NE(ViewParam<TopType>(second, 0), nullptr);
    EXPECT_EQ(*ViewParam<TopType>(second, 0), TopType::middle);
    EXPECT_EQ(*ViewParam<TopType>(BaseEuiView::CallerParams(top.opened[0]), 0), TopType::up);
    // Only the first opening attached the view; both raised it.
    EXPECT_EQ(top.attaches, 2);  // once by Register, once by the first open
    EXPECT_EQ(top.tops, 2);
}

TEST_F(ViewManagerTest, CloseAllClosesInOpeningOrderAndLeavesNothingOpen) {
    FakeView& main = Fake("Main");
    FakeView& top = Fake("TopInfo");
    FakeView& setting = Fake("Setting");
    // Registration runs Setting, Main, TopInfo while opening runs Main, TopInfo, Setting, so the
    // expected journal can only come from the opening order.
    vm.Register(ViewDef::Setting, &setting);
    vm.Register(ViewDef::Main, &main);
    vm.Register(ViewDef::TopInfo, &top);
    vm.open(ViewDef::Main);
    vm.open(ViewDef::TopInfo, {TopType::up});
    vm.open(ViewDef::Setting);
    // Drops the three open entries so that the comparison sees closes alone.
    journal.clear();

    vm.closeAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"close Main", "close TopInfo", "close Setting"}));
    EXPECT_EQ(vm.currOpenNum(), 0);
    EXPECT_FALSE(vm.isShow(ViewDef::Main));
    EXPECT_FALSE(main.shown || top.shown || setting.shown);
}

TEST_F(ViewManagerTest, MissingViewsAndClosedViewsAreLeftAlone) {
    FakeView& setting = Fake();
    vm.Register(ViewDef::Setting, &setting);
    // Login has no view, and nothing is registered under Battle.
    EXPECT_EQ(vm.open(ViewDef::Login, {}), nullptr);
    EXPECT_EQ(vm.open(static_cast<std::int32_t>(ViewDef::Battle), {}), nullptr);
    EXPECT_EQ(vm.currOpenNum(), 0);

    vm.close(ViewDef::Setting);
    // The view is registered but was never opened, so the close must not reach it.
    EXPECT_EQ(setting.closes, 0);

    // A second registration of a key is ignored.
    FakeView& other = Fake();
    vm.Register(ViewDef::Setting, &other);
    EXPECT_EQ(vm.getView(ViewDef::Setting), &setting);

    // Identifiers work as numbers too.
    vm.open(1008, {});
    // 1008 is the number of ViewDef::Setting, so opening by number must show up under the
    // enumerator as well.
    EXPECT_TRUE(vm.isShow(ViewDef::Setting));
    EXPECT_TRUE(vm.isShow(1008));
    vm.close(1008);
    EXPECT_FALSE(vm.isShow(ViewDef::Setting));
    EXPECT_EQ(setting.closes, 1);
}

TEST_F(ViewManagerTest, ViewThatClosesItselfWhileOpeningDoesNotStayOpen) {
    FakeView& info = Fake();
    // This close re-enters the manager while its open call is still running. The manager must not
    // list the view as open once the outer call returns.
    info.onOpen = [&] { vm.close(ViewDef::PlayerInfo); };
    vm.Register(ViewDef::PlayerInfo, &info);
    vm.open(ViewDef::PlayerInfo, {std::string("not a player")});
    EXPECT_FALSE(vm.isShow(ViewDef::PlayerInfo));
    EXPECT_FALSE(info.shown);
    EXPECT_EQ(info.closes, 1);
}

TEST_F(ViewManagerTest, ClosedViewKeepsItsHiddenNodeAndItsStateForTheNextOpen) {
    auto view = BaseEuiView::Create<UISettingView>(nullptr, LayoutUI::Popup, ViewDef::Setting);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isInit());
    vm.Register(ViewDef::Setting, view.get());
    Node* frame = view->Frame();
    ASSERT_NE(frame, nullptr);
    // Registered: attached under its layer's canvas, hidden, stretched over it.
    EXPECT_EQ(frame->parent(), vm.GetLayout(LayoutUI::Popup));
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_TRUE(frame->stretch);

    vm.open(ViewDef::Setting);
    EXPECT_TRUE(frame->IsVisible());
    // A marker written into the live node: it survives only if closing hides the tree and the next
    // open reuses it without resetting the text.
    view->txt_sound->Get<Text>()->text = "kept";
    vm.close(ViewDef::Setting);
    EXPECT_EQ(view->Frame(), frame);
    EXPECT_FALSE(frame->activeSelf());

    vm.open(ViewDef::Setting);
    EXPECT_EQ(view->Frame(), frame);
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_EQ(view->txt_sound->Get<Text>()->text, "kept");
}

TEST_F(ViewManagerTest, OpeningRaisesTheViewAboveTheOtherViewsOfItsLayer) {
    auto mainView = BaseEuiView::Create<UIMainView>(nullptr, LayoutUI::Main, ViewDef::Main);
    auto ranking = BaseEuiView::Create<UIRankingView>(nullptr, LayoutUI::Main, ViewDef::Ranking);
    ASSERT_TRUE(mainView && ranking);
    vm.Register(ViewDef::Main, mainView.get());
    vm.Register(ViewDef::Ranking, ranking.get());
    Node* canvas = vm.GetLayout(LayoutUI::Main);
    // The last child of a canvas is the topmost one. Both views are attached by registration, so
    // the canvas has children before this is called.
    auto top = [&] { return canvas->Child(canvas->ChildCount() - 1); };

    vm.open(ViewDef::Ranking);
    vm.open(ViewDef::Main);
    EXPECT_EQ(top(), mainView->Frame());
    vm.open(ViewDef::Ranking);  // already open: raised again
    EXPECT_EQ(top(), ranking->Frame());
    // Raising changes the sibling order but not the opening list: Ranking was opened first and
    // stays first after being reopened.
    EXPECT_EQ(vm.openViews(), (std::vector<ViewDef>{ViewDef::Ranking, ViewDef::Main}));
}

TEST_F(ViewManagerTest, CanvasesAreLoadedOnceInLayerOrderAndSurviveReloads) {
    Engine& engine = Engine::Ins();
    // Indexed by the numeric value of LayoutUI, 0 to 4, so the order here must follow the
    // enumeration.
    const char* names[] = {"CanvasBg", "CanvasMain", "CanvasPopup", "CanvasMessage", "CanvasTips"};
    std::vector<std::size_t> rootIndex;
    for (int lay = 0; lay < 5; ++lay) {
        Node* canvas = vm.GetLayout(static_cast<LayoutUI>(lay));
        ASSERT_NE(canvas, nullptr) << lay;
        EXPECT_EQ(canvas->name(), names[lay]);
        EXPECT_TRUE(canvas->persistent);
        for (std::size_t i = 0; i < engine.RootCount(); ++i)
            if (engine.Root(i) == canvas) rootIndex.push_back(i);
    }
    // Five matches mean that each canvas was found among the engine's roots; a canvas that was not
    // a root would leave the list short.
    ASSERT_EQ(rootIndex.size(), 5u);
    // Later layers are later roots, so they draw above the earlier ones.
    EXPECT_TRUE(std::is_sorted(rootIndex.begin(), rootIndex.end()));
    // Max is the bound of the enumeration, not a layer, and has no canvas.
    EXPECT_EQ(vm.GetLayout(LayoutUI::Max), nullptr);

    // A restart runs Init again: the Bg canvas is found and nothing is loaded.
    const std::size_t roots = engine.RootCount();
    Node* bg = vm.GetLayout(LayoutUI::Bg);
    vm.Init();
    EXPECT_EQ(engine.RootCount(), roots);
    EXPECT_EQ(vm.GetLayout(LayoutUI::Bg), bg);
}

TEST_F(ViewManagerTest, MissingCanvasTemplatesAreLoggedAndThoseLayersHaveNone) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "quiz_ui_no_assets";
    std::filesystem::create_directories(empty);
    Engine::Ins().SetAssetsDir(empty.string());
    // Templates loaded by earlier set-up are released so that they cannot stand in for the files
    // absent from the empty directory.
    Resources::UnloadUnused();
    LogCapture log;
    // A separate manager is needed because the shared one got its canvases from Init during SetUp.
    ViewManager fresh;
    const std::size_t roots = Engine::Ins().RootCount();
    fresh.LoadCanvas();
    // The engine is shared by the whole process, so the packaged directory is put back before the
    // checks that follow.
    Engine::Ins().SetAssetsDir(QUIZ_ASSETS_DIR);

    for (const char* lay : {"Bg", "Main", "Popup", "Message", "Tips"})
        EXPECT_EQ(log.Count(std::string("LoadCanvas error ") + lay), 1) << lay;
    EXPECT_EQ(fresh.GetLayout(LayoutUI::Main), nullptr);
    EXPECT_EQ(Engine::Ins().RootCount(), roots);
}

}  // namespace
