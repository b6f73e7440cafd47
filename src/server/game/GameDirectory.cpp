/*
 * Serves twelve fixed robots from memory and takes any other positive id as a person without a
 * name or photo, so nothing here is stored.
 */
#include "server/game/GameDirectory.h"

namespace {

class BuiltIn : public GameDirectory {
  public:
    BuiltIn() {
        static const char* const kNames[] = {"Robin", "Maple", "Quill", "Juno",  "Pixel", "Nova",
                                             "Atlas", "Echo",  "Sage",  "Orbit", "Tango", "Willow"};
        std::int32_t id = 900001;
        int photo = 0;
        // Ids run from 900001 to 900012 while portraits cycle through four: Pixel, the fifth, gets
        // 4 % 4 + 1, so "robot1" again.
        for (const char* name : kNames)
            robots_.push_back({id++, name, "robot" + std::to_string(photo++ % 4 + 1), true});
    }
    bool Authoritative() const override { return false; }
    std::optional<GamePerson> Find(std::int32_t id) override {
        for (const GamePerson& r : robots_)
            if (r.id == id) return r;
        // Reached only when no robot matched, so 900001 gives Robin and not a nameless player;
        // zero and negative ids find nobody.
        if (id > 0) return GamePerson{id, "", "", false};
        return std::nullopt;
    }
    std::vector<GamePerson> Robots() override { return robots_; }
    bool AddFriendship(std::int32_t, std::int32_t) override { return false; }
    void SetStatus(std::int32_t, std::int32_t) override {}

  private:
    std::vector<GamePerson> robots_;
};

}  // namespace

std::unique_ptr<GameDirectory> BuiltInDirectory() {
    return std::make_unique<BuiltIn>();
}
