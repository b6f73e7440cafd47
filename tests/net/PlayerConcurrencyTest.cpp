// Many answers for the local player arriving at once on HTTP workers while the main thread
// reads the record: every answer is applied, on the main thread only (ThreadSanitizer watches).
#include <gtest/gtest.h>

#include <string>

#include "net/PlayerTestEnv.h"

namespace {

class PlayerConcurrencyTest : public PlayerTestBase {};

TEST_F(PlayerConcurrencyTest, AnswersInFlightTogetherAreAllAppliedOnTheMainThread) {
    constexpr int kItems = 24;
    Me().uid = 42;
    std::vector<std::string> uses;
    for (int id = 1; id <= kItems; ++id)
        uses.push_back(Envelope(0, R"({"id":)" + std::to_string(id) + R"(,"playerId":42,"prop":{"id":)" +
                                       std::to_string(id) + R"(},"propCount":)" + std::to_string(id * 2) +
                                       "}"));
    // The service hands out the answers in turn; which item each names does not matter.
    service.Answer("/player/prop/use", uses);
    service.Answer("/player/update", {Envelope(0, PlayerRecord(42, 777, 150))});
    int done = 0;
    int added = 0;
    for (int id = 1; id <= kItems; ++id) {
        Me().UseProps(id, [&] { ++done; });
        if (id % 4 == 0) Me().AddingData(0, 1, 0, 0, 0, -1, [&] { ++added; });
    }
    long reads = 0;
    ASSERT_TRUE(Pump([&] {
        reads += Me().gold + Me().GetPropCount(kItems / 2);  // the screens read like this
        return done == kItems && added == kItems / 4;
    }));
    EXPECT_GE(reads, 0);
    ASSERT_TRUE(Me().propList);
    EXPECT_EQ(Me().propList->size(), static_cast<std::size_t>(kItems));
    for (int id = 1; id <= kItems; ++id) EXPECT_EQ(Me().GetPropCount(id), id * 2) << id;
    EXPECT_EQ(Me().gold, 777);
    EXPECT_EQ(Me().rankLevel, 2);
}

}  // namespace
