/*
 * Turns the records into JSON text and back by running one of two visitors over a record's Visit
 * list. ToJson lets Encoder build an ordered JSON tree, recursing into nested records and lists,
 * and Dump writes it out. FromJson parses the text, then Decoder looks each member up by name and
 * picks a Decode overload by the member's C++ type. A mismatch throws DecodeError, which
 * FromJsonImpl catches and reports as false with a reason. A new record needs both a Visit list
 * here and an entry in QUIZ_PLAYER_SERVICE_RECORDS.
 */
#include "net/http/PlayerServiceRecords.h"

#include <simdjson.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

using ojson = nlohmann::ordered_json;
namespace sj = simdjson::dom;

namespace {

// Each record lists its members once, in wire order; the encoder and the decoder walk the list.
#define F(m) v(#m, r.m)
// enable_if leaves one overload viable for each record type, and remove_const lets it take both
// the const record Encoder reads and the mutable one Decoder fills. F(coins) becomes v("coins",
// r.coins), so renaming a member also changes its JSON key.
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PlayerInfoReceiveData>> Visit(V& v, R& r) {
    F(answer_count);
    F(coins);
    F(coins_max_rank);
    F(correct_count);
    F(deviceid);
    F(facebookid);
    F(fight_count);
    F(icon);
    F(id);
    F(life);
    F(lifeCDSecond);
    F(max_winning_streak_count);
    F(name);
    F(scores);
    F(scores_max_rank);
    F(status);
    F(total_coins);
    F(winning_count);
    F(winning_streak_count);
    F(coins_rank);
    F(scores_rank);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PlayerInfoReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PlayerInfoListReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionListReceiveData>> Visit(V& v, R& r) {
    F(id);
    F(name);
    F(rewardCount);
    F(rewardType);
    F(status);
    F(target);
    F(type);
}
// mission is held by value, so a null there leaves a default record with id 0 rather than an
// absent one.
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionListReceiveInfo>> Visit(V& v, R& r) {
    F(complete);
    F(id);
    F(mission);
    F(playerId);
    F(progress);
    F(gainreward);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionListReceive>> Visit(V& v, R& r) {
    F(code);
    F(data);
    F(msg);
}
// data is a plain bool here, so {"data":null} fails with "$.data: expected a boolean, got null",
// while envelopes holding an optional or a list accept null.
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionPrizeReceive>> Visit(V& v, R& r) {
    F(code);
    F(data);
    F(msg);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AchievementReceiveData>> Visit(V& v, R& r) {
    F(description);
    F(icon);
    F(id);
    F(name);
    F(status);
    F(target);
    F(type);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AchievementReceiveInfo>> Visit(V& v, R& r) {
    F(achievement);
    F(id);
    F(playerId);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AchievementReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropReceiveData>> Visit(V& v, R& r) {
    F(description);
    F(effect);
    F(icon);
    F(id);
    F(name);
    F(spend);
    F(status);
    F(type);
    F(uselimit);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropReceiveInfo>> Visit(V& v, R& r) {
    F(id);
    F(playerId);
    F(prop);
    F(propCount);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropUseReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropBuyReceive>> Visit(V& v, R& r) {
    F(code);
    F(data);
    F(msg);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, RankReceiveData>> Visit(V& v, R& r) {
    F(coins);
    F(fight_count);
    F(icon);
    F(id);
    F(life);
    F(name);
    F(scores);
    // The member's spelling is the key looked up; a key the answer lacks leaves 0 and raises no
    // error.
    F(vectory_count);
    F(deviceid);
    F(status);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, RankListReceiveInfo>> Visit(V& v, R& r) {
    F(scoreOrder);
    F(scoreRank);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, RankReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
// name and bewrite are numbers in this record, so a text in either fails the decode.
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AbilityData>> Visit(V& v, R& r) {
    F(bewrite);
    F(id);
    F(name);
    F(showtype);
    F(type);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AbilityReceive>> Visit(V& v, R& r) {
    F(code);
    F(data);
    F(msg);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, VersionReceiveData>> Visit(V& v, R& r) {
    F(achievementVersion);
    F(propVersion);
    F(localinfoVersion);
    F(rankingVersion);
    F(robotDifficultVersion);
    F(abilityVersion);
    F(robotVersion);
    F(missionVersion);
    F(questionVersion);
    F(rpcEndpoint);
    F(gameVersion);
    F(googleId);
    F(isLogInfo);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, VersionReceive>> Visit(V& v, R& r) {
    F(code);
    F(msg);
    F(data);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, LoginRequest>> Visit(V& v, R& r) {
    F(fbId);
    F(fbName);
    F(fbIcon);
    F(deviceId);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, PropUserRequest>> Visit(V& v, R& r) {
    F(playerId);
    F(propId);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, BuyPropRequest>> Visit(V& v, R& r) {
    F(playerId);
    F(propId);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionSubmitRequest>> Visit(V& v, R& r) {
    F(playerId);
    F(missionId);
    F(progress);
}
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, MissionPrizeRequest>> Visit(V& v, R& r) {
    F(playerId);
    F(missionId);
}
// Encoded through this list, zero amounts are written too; PlayerUpdateBody leaves them out.
template <class V, class R>
std::enable_if_t<std::is_same_v<std::remove_const_t<R>, AddingRequest>> Visit(V& v, R& r) {
    F(playerId);
    F(life);
    F(coins);
    F(scores);
    F(answer_count);
    F(correct_count);
    F(fight_result);
}
#undef F

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---------------------------------------------------------------- encoding
struct Encoder {
    ojson& out;
    template <class T>
    void operator()(const char* name, const T& value) {
        // ordered_json appends a new key at the end, so the order of the Visit list becomes the
        // order in the body.
        out[name] = Encode(value);
    }

    static ojson Encode(std::int32_t v) { return v; }
    // Kept apart from the integer overload so that flags are written as true and false, not 1 and
    // 0.
    static ojson Encode(bool v) { return v; }
    static ojson Encode(const std::string& v) { return v; }
    template <class T>
    static ojson Encode(const std::optional<T>& v) {
        // The key stays in the body with a null value; an unset member is not dropped.
        return v ? Encode(*v) : ojson(nullptr);
    }
    template <class T>
    static ojson Encode(const std::vector<T>& v) {
        // Starting from array() makes an empty vector come out as []; a default ojson would be
        // null.
        ojson a = ojson::array();
        for (const T& e : v) a.push_back(Encode(e));
        return a;
    }
    // The decltype drops this overload for types without a Visit list, which keeps it out of the
    // way of the optional and vector ones; the comma makes ojson the return type.
    template <class R>
    static auto Encode(const R& r) -> decltype(Visit(std::declval<Encoder&>(), r), ojson()) {
        ojson o = ojson::object();
        Encoder e{o};
        Visit(e, r);
        return o;
    }
};

std::string Dump(const ojson& j) {
    // Bad UTF-8 in a text becomes U+FFFD instead of failing the whole body.
    return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// ---------------------------------------------------------------- decoding
struct DecodeError {
    // Grows from back to front: Fail writes the reason, then each level puts its own step before
    // it while the exception passes. A PropReceive answer {"data":[{"id":"x"}]} gives ": expected
    // an integer, got string", then ".id", "[0]", ".data" and finally "$" in front: "$.data[0].id:
    // expected an integer, got string".
    std::string what;
};

// Answers are parsed with simdjson's DOM (several times faster than building a JSON tree of
// our own) and walked by the same member lists. The failing member's path is built only on
// the way out of a failure, so a good answer allocates nothing for it.
const char* TypeName(sj::element_type t) {
    switch (t) {
        case sj::element_type::ARRAY:
            return "array";
        case sj::element_type::OBJECT:
            return "object";
        case sj::element_type::INT64:
        case sj::element_type::UINT64:
            return "integer";
        case sj::element_type::DOUBLE:
            return "number";
        case sj::element_type::STRING:
            return "string";
        case sj::element_type::BOOL:
            return "boolean";
        case sj::element_type::NULL_VALUE:
            return "null";
    }
    return "value";
}

struct Decoder {
    // A view into the parser's document, valid only until that parser is destroyed or parses
    // again.
    sj::object in;

    template <class T>
    void operator()(const char* name, T& value) {
        sj::element e;
        // The lookup is by name, so the order of members in the answer does not matter; of
        // duplicate keys the first one counts.
        if (in.at_key(name).get(e) != simdjson::SUCCESS) return;  // missing members keep their defaults
        try {
            Decode(e, value);
        } catch (DecodeError& err) {
            err.what = "." + std::string(name) + err.what;
            // Rethrows the object caught by reference, so the step just added travels on to the
            // next level.
            throw;
        }
    }

    // The text opens with a colon so that a path can be put directly before it. Being noreturn, it
    // ends the caller's branch without a return there.
    [[noreturn]] static void Fail(const char* want, sj::element got) {
        throw DecodeError{std::string(": expected ") + want + ", got " + TypeName(got.type())};
    }
    // Takes only whole numbers within 32 bits. 3000000000 arrives as INT64, exceeds 2147483647 and
    // fails; 1.0 is a DOUBLE and fails as well, and so does null.
    static void Decode(sj::element e, std::int32_t& v) {
        if (e.type() == sj::element_type::INT64) {
            const std::int64_t s = e.get_int64().value_unsafe();
            if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
                Fail("a 32-bit integer", e);
            v = static_cast<std::int32_t>(s);
            return;
        }
        // simdjson reports UINT64 only for values above the signed 64-bit maximum, so such a
        // number is an integer but can't fit.
        Fail(e.type() == sj::element_type::UINT64 ? "a 32-bit integer" : "an integer", e);
    }
    static void Decode(sj::element e, bool& v) {
        if (e.type() != sj::element_type::BOOL) Fail("a boolean", e);
        v = e.get_bool().value_unsafe();
    }
    // As a non-template it wins over the optional<R> overload below. Decoding has no overload for
    // a plain std::string, so text members must be OptString.
    static void Decode(sj::element e, std::optional<std::string>& v) {
        if (e.type() == sj::element_type::NULL_VALUE) {
            v.reset();
        } else if (e.type() == sj::element_type::STRING) {
            // Copies the characters, because the string_view points into parser buffers that the
            // next answer overwrites.
            v = std::string(e.get_string().value_unsafe());
        } else {
            Fail("a string", e);
        }
    }
    template <class T>
    static void Decode(sj::element e, std::vector<T>& v) {
        // Cleared before the null test, so null gives an empty list whatever the vector held.
        v.clear();
        if (e.type() == sj::element_type::NULL_VALUE) return;
        if (e.type() != sj::element_type::ARRAY) Fail("an array", e);
        const sj::array a = e.get_array().value_unsafe();
        // Only a hint: simdjson's count stops at 16777215, and the vector still grows beyond it.
        v.reserve(a.size());
        std::size_t i = 0;
        for (sj::element item : a) {
            // The element is added first and decoded in place. A null item in a list of records
            // therefore stays as a default record: [null,{"id":5}] yields two elements.
            v.emplace_back();
            try {
                Decode(item, v.back());
            } catch (DecodeError& err) {
                err.what = "[" + std::to_string(i) + "]" + err.what;
                throw;
            }
            ++i;
        }
    }
    template <class R>
    static void Decode(sj::element e, std::optional<R>& v) {
        if (e.type() == sj::element_type::NULL_VALUE) {
            v.reset();
            return;
        }
        // Decoded into a fresh record, so members the answer lacks get defaults, and v changes
        // only once the whole object has been read.
        R r{};
        Decode(e, r);
        v = std::move(r);
    }
    // Like its Encoder counterpart, viable only for types with a Visit list; nested records come
    // back here through Visit and Decoder's call operator.
    template <class R>
    static auto Decode(sj::element e, R& r) -> decltype(Visit(std::declval<Decoder&>(), r)) {
        if (e.type() == sj::element_type::NULL_VALUE) return;  // an absent nested record keeps its defaults
        if (e.type() != sj::element_type::OBJECT) Fail("an object", e);
        Decoder d{e.get_object().value_unsafe()};
        Visit(d, r);
    }
};

template <class T>
std::string ToJsonImpl(const T& r) {
    return Dump(Encoder::Encode(r));
}

template <class T>
bool FromJsonImpl(const std::string& text, T& out, std::string* error) {
    // One parser per thread keeps its buffers between answers; a rare big answer gets its own,
    // so a worker does not hold on to its memory.
    constexpr std::size_t kKeepParserBelow = 1u << 20;
    // Being a local of a template, there is one such parser for each record type on each thread,
    // so no lock is needed. Parsing again invalidates earlier elements, which is why the record
    // must own everything it keeps.
    thread_local sj::parser reused;
    sj::parser big;
    // Text of 1048575 bytes still uses the kept parser; from 1048576 on it uses the local one,
    // whose buffers go when the call returns.
    sj::parser& parser = text.size() < kKeepParserBelow ? reused : big;
    sj::element root;
    // Empty text fails here too, as it holds no JSON value.
    if (const auto err = parser.parse(text).get(root); err != simdjson::SUCCESS) {
        if (error) *error = std::string("not JSON (") + simdjson::error_message(err) + ")";
        return false;
    }
    // Needed before Decode, which takes null as a record with defaults: without this test the text
    // "null" would count as a good answer.
    if (root.type() != sj::element_type::OBJECT) {
        if (error) *error = std::string("expected an object, got ") + TypeName(root.type());
        return false;
    }
    // Filled apart from out, since a failure halfway leaves r partly written.
    T r{};
    try {
        Decoder::Decode(root, r);
    } catch (const DecodeError& e) {
        if (error) *error = "$" + e.what;
        return false;
    }
    out = std::move(r);
    return true;
}

}  // namespace

// Gives each listed record two ordinary functions that other files can link to, as the templates
// above are local to this one. A listed record without a Visit list does not compile.
#define QUIZ_DEFINE_CODING(T)                                            \
    std::string ToJson(const T& record) {                                \
        return ToJsonImpl(record);                                       \
    }                                                                    \
    bool FromJson(const std::string& text, T& out, std::string* error) { \
        return FromJsonImpl(text, out, error);                           \
    }
QUIZ_PLAYER_SERVICE_RECORDS(QUIZ_DEFINE_CODING)
#undef QUIZ_DEFINE_CODING

std::string PlayerUpdateBody(std::int32_t playerId, std::int32_t life, std::int32_t coins,
                             std::int32_t scores, std::int32_t answer_count, std::int32_t correct_count,
                             std::int32_t fight_result) {
    // Built by hand because the encoder writes every member of a record. PlayerUpdateBody(42, 0,
    // -5, 0, 0, 0, -1) gives {"playerId":42,"coins":-5}; negative amounts pass through.
    ojson o = ojson::object();
    o["playerId"] = playerId;
    if (life != 0) o["life"] = life;
    if (coins != 0) o["coins"] = coins;
    if (scores != 0) o["scores"] = scores;
    if (answer_count != 0) o["answer_count"] = answer_count;
    if (correct_count != 0) o["correct_count"] = correct_count;
    // 0 is a real result here, so -1 marks "no fight" instead.
    if (fight_result != -1) o["fight_result"] = fight_result;
    return Dump(o);
}
