/*
 * Covers the shop window, from listing the items to the answer of the player service after a
 * purchase. A buy press only opens the common prompt, which carries the purchase as an action;
 * running that action, or calling propItem::BuyProp directly, sends the request. A successful
 * answer changes the held count and the gold and raises an update event that carries the bought
 * item's id. A refused one leaves both as they were. Entries are built at a refresh and reused by
 * later ones, so a test refreshes before it touches an entry.
 */
#include <any>

#include "progression/ProgressionTestEnv.h"
#include "screens/progression/UIPropBuyViewController.h"
#include "support/LogCapture.h"

namespace {

// The record's own id is left unset, as the tests look items up by the id of the prop.
PropReceiveInfo Stock(int itemId, int count) {
    PropReceiveInfo info;
    info.prop.id = itemId;
    info.propCount = count;
    return info;
}

class PropBuyTest : public ScreenControllerTest<UIPropBuyViewController> {
  protected:
    void SetUp() override {
        ScreenControllerTest::SetUp();
        if (HasFatalFailure()) return;
        ViewManager::Ins().open(ViewDef::PropBuy);
    }
    // An id of -1 means a plain redraw; the id of an item is what a purchase sends, and it also
    // opens the description panel for that item.
    void Refresh(int buyid) {
        EventMgrHelper::Ins().PushEvent(EventDef::UpdateProp, buyid);
        Pump();
    }
    propItem& Entry(std::size_t i) { return *view->props.at(i); }
};

TEST_F(PropBuyTest, ListsEveryItemInTableOrderWithHeldCounts) {
    // Only item 2 has a record. Items without one must still be listed, with a count of 0.
    Self().propList = std::vector<PropReceiveInfo>{Stock(2, 4)};
    Refresh(-1);
    ASSERT_EQ(view->props.size(), PropConfig::configDic.size());
    std::size_t i = 0;
    // Walks the table and the entries side by side, so a missing, extra or reordered entry shows
    // up as a wrong id.
    for (const auto& [id, row] : PropConfig::configDic) {
        propItem& e = Entry(i++);
        EXPECT_TRUE(Visible(e.entity)) << id;
        EXPECT_EQ(e.id, id);
        EXPECT_EQ(TextOf(e.txt_name), StrUtils::GetStr(row.name));
        EXPECT_EQ(TextOf(e.txt_gold_count), std::to_string(row.spend));
        EXPECT_EQ(TextOf(e.txt_count), id == 2 ? "Owned: 4" : "Owned: 0");
        EXPECT_EQ(TextOf(e.txt_buy), StrUtils::GetStr(36));
        EXPECT_EQ(TextOf(e.txt_state), StrUtils::GetStr(37));
        EXPECT_EQ(TextOf(e.txt_content), StrUtils::GetStr(row.description));
    }
    EXPECT_FALSE(Visible(view->trs_propItem));
    EXPECT_FALSE(view->trs_miaoshu->activeSelf());
    // Entries are stacked, not drawn on top of each other.
    EXPECT_GT(Entry(0).entity->localPosition.y, Entry(1).entity->localPosition.y + 250);
}

TEST_F(PropBuyTest, PurchaseRefreshShowsPanelAndReturnsEntriesToTheirInformationFace) {
    Refresh(-1);
    // Turns the entry from its information face to its description face; isBuy is true only while
    // the information face is up.
    ASSERT_TRUE(Click(Entry(0).btn_state));
    EXPECT_FALSE(Entry(0).isBuy);
    EXPECT_TRUE(Visible(Entry(0).btn_text_con));
    EXPECT_FALSE(Entry(0).trs_prop_info->activeSelf());

    // The panel describes item 2, with name 122 and description 132, yet it is entry 0, an item
    // not bought, that must turn back: the refresh resets entries other than the bought one.
    Refresh(2);
    EXPECT_TRUE(view->trs_miaoshu->activeSelf());
    EXPECT_EQ(TextOf(view->txt_miaoshu_name), StrUtils::GetStr(122));
    EXPECT_EQ(TextOf(view->txt_miaoshu), StrUtils::GetStr(132));
    EXPECT_TRUE(Entry(0).isBuy);
    EXPECT_FALSE(Entry(0).btn_text_con->activeSelf());
    // The same entries are reused, still in table order.
    ASSERT_EQ(view->props.size(), PropConfig::configDic.size());
    // At(2) goes by position, so this is the id of the third table row, not of item 2.
    EXPECT_EQ(Entry(2).id, PropConfig::configDic.At(2).first);

    ASSERT_TRUE(Click(view->btn_miaoshu_back));
    EXPECT_FALSE(view->trs_miaoshu->activeSelf());
}

TEST_F(PropBuyTest, BuyOpensThePromptAndNothingIsSentBeforeConfirming) {
    Serve([](const StubService::Request&) { return R"({"code":0,"msg":"","data":null})"; });
    Refresh(-1);
    ASSERT_TRUE(Click(Entry(1).btn_buy));
    FakeView& prompt = StandIn(ViewDef::CommonPrompt);
    ASSERT_EQ(prompt.opened.size(), 1u);
    const ViewParams& p = prompt.opened[0];
    ASSERT_NE(ViewParam<TipsType>(p, 0), nullptr);
    EXPECT_EQ(*ViewParam<TipsType>(p, 0), TipsType::Buy);
    const propTips* tips = ViewParam<propTips>(p, 1);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->name, 122);
    EXPECT_EQ(tips->count, 200);
    EXPECT_EQ(tips->icon, "p2");
    // The action is only checked for presence and not run, so the service must not have received
    // any request.
    ASSERT_TRUE(tips->entAction);
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(PropBuyTest, TooLittleGoldShowsTheFloatingMessageAndChangesNothing) {
    Serve(
        [](const StubService::Request&) { return R"({"code":-102,"msg":"coins not enough","data":null})"; });
    EventRecorder floating(EventDef::floating);
    // Listens from before the first refresh, so that refresh accounts for one event and a second
    // would mean that the refusal had triggered an update.
    EventRecorder updates(EventDef::UpdateProp);
    Self().gold = 150;
    Self().propList = std::vector<PropReceiveInfo>{Stock(3, 2)};
    Refresh(-1);
    // Item 3 costs more than 150: its Buy greys out and the entry says why; the cheaper ones not.
    EXPECT_TRUE(Entry(2).txt_summary2->activeSelf());
    EXPECT_EQ(TextOf(Entry(2).txt_summary2), StrUtils::GetStr(57));
    EXPECT_FALSE(Entry(0).txt_summary2->activeSelf());
    EXPECT_NE(Entry(2).btn_buy->Get<Image>()->color, Entry(0).btn_buy->Get<Image>()->color);
    // The greyed button still reacts. The refusal comes from the service, whose code -102 is
    // turned into the floating text 57, the same text the entry shows.
    ASSERT_TRUE(Click(Entry(2).btn_buy));
    const propTips* tips = ViewParam<propTips>(StandIn(ViewDef::CommonPrompt).opened.at(0), 1);
    ASSERT_NE(tips, nullptr);
    // Stands for the player confirming in the prompt; the request is sent from here.
    tips->entAction();

    ASSERT_TRUE(PumpUntil([&] { return !floating.seen.empty(); }));
    EXPECT_EQ(floating.seen[0].str0, StrUtils::GetStr(57));
    EXPECT_EQ(floating.seen[0].int0, 0);
    EXPECT_EQ(floating.seen[0].int1, 0);
    const auto posts = service->To("/player/prop/update");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, R"({"playerId":7,"propId":3})");
    EXPECT_EQ(Self().gold, 150);
    EXPECT_EQ(Self().GetPropCount(3), 2);
    EXPECT_EQ(TextOf(Entry(2).txt_count), "Owned: 2");
    EXPECT_FALSE(view->trs_miaoshu->activeSelf());
    EXPECT_EQ(updates.seen.size(), 1u);  // only the refresh of this test
}

TEST_F(PropBuyTest, BuyingAnItemNeverHeldAppendsItAndShowsTheNewCount) {
    // A purchase takes two requests: the update returns the new stock record, and fetching the
    // player afterwards brings the gold.
    Serve([](const StubService::Request& r) -> std::string {
        if (r.path == "/player/prop/update")
            return R"({"code":0,"data":{"id":90,"playerId":7,"prop":{"id":1},"propCount":1},"msg":""})";
        if (r.path == "/player/get/7")
            return R"({"code":0,"msg":"","data":{"id":7,"name":"Me","coins":400}})";
        return R"({"code":-1,"msg":"unexpected"})";
    });
    Self().gold = 500;
    Refresh(-1);
    EXPECT_EQ(TextOf(Entry(0).txt_count), "Owned: 0");
    // Skips the prompt and passes no continuation, which a purchase has to accept.
    propItem::BuyProp(1, nullptr);

    ASSERT_TRUE(PumpUntil([&] { return Self().gold == 400; })) << "the gold comes from the service";
    EXPECT_EQ(Self().GetPropCount(1), 1);
    EXPECT_EQ(TextOf(Entry(0).txt_count), "Owned: 1");
    EXPECT_TRUE(view->trs_miaoshu->activeSelf());
    EXPECT_EQ(TextOf(view->txt_miaoshu_name), StrUtils::GetStr(121));
}

// One answer is well-formed with an error code, the other is not JSON at all; both have to end the
// purchase in the same way.
TEST_F(PropBuyTest, ARefusedOrUnreadableAnswerChangesNothing) {
    const char* answers[] = {R"({"code":-5,"msg":"server busy"})", "<html>oops</html>"};
    for (const char* answer : answers) {
        // Each pass starts a new stub and points the HTTP layer at it, so an answer cannot come
        // from the service of the pass before.
        Serve([answer](const StubService::Request&) { return answer; });
        // A new capture for each pass, so the wait below cannot be satisfied by the message of the
        // earlier answer.
        LogCapture log;
        EventRecorder floating(EventDef::floating);
        Refresh(-1);
        // The continuation belongs to a successful purchase, so reaching it fails the test.
        propItem::BuyProp(1, [] { FAIL() << "continuation after a failure"; });
        ASSERT_TRUE(WaitFor([&] { return log.Count("buyprop:") > 0; })) << answer;
        Pump();
        Pump();
        EXPECT_TRUE(floating.seen.empty()) << answer;
        EXPECT_EQ(Self().GetPropCount(1), 0) << answer;
        EXPECT_FALSE(view->trs_miaoshu->activeSelf()) << answer;
    }
}

TEST_F(PropBuyTest, AMissingPictureOrAnUnsafeNameKeepsTheEntryUsable) {
    const char* icons[] = {"no_such_picture", "../../../etc/passwd"};
    for (const char* icon : icons) {
        std::string error;
        const std::string table = std::string(R"({"version":"t","datas":[{"id":1,"name":121,"icon":")") +
                                  icon + R"(","spend":100,"description":131}]})";
        // Replaces the packaged table with a single row whose icon alone varies. Later tests are
        // not affected, because the common set-up loads the table again.
        ASSERT_TRUE(PropConfig::Parse(table, error)) << error;
        LogCapture log;
        // Entries take over the changed table only at a refresh.
        Refresh(-1);
        propItem& e = Entry(0);
        EXPECT_TRUE(Visible(e.entity)) << icon;
        EXPECT_EQ(TextOf(e.txt_name), StrUtils::GetStr(121)) << icon;
        EXPECT_EQ(TextOf(e.txt_gold_count), "100") << icon;
        // Parts of a path must not end up in the sprite name. For both icons the texts stay in
        // place and the picture problem is logged.
        EXPECT_EQ(e.img_icon->Get<Image>()->sprite.find(".."), std::string::npos) << icon;
        EXPECT_GT(log.Count("LoadUtils SetImage"), 0) << icon;
    }
}

TEST_F(PropBuyTest, EntriesOutliveARefillOfTheItemTable) {
    Refresh(-1);
    // A restart refills the tables while the views and their entries live on.
    std::string error;
    // The new table holds only item 9, and no refresh follows, so item 2 is gone from the table
    // while its entry is still on the screen.
    ASSERT_TRUE(
        PropConfig::Parse(R"({"version":"t","datas":[{"id":9,"name":121,"icon":"p1","spend":5}]})", error));
    ASSERT_TRUE(Click(Entry(1).btn_buy));
    const propTips* tips = ViewParam<propTips>(StandIn(ViewDef::CommonPrompt).opened.at(0), 1);
    ASSERT_NE(tips, nullptr);
    // The price 200 and the icon "p2" are those of the old row, so the entry must work from data
    // of its own and not from a reference into the table.
    EXPECT_EQ(tips->count, 200);
    EXPECT_EQ(tips->icon, "p2");
}

}  // namespace
