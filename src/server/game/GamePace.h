#pragma once
// How long the game server waits between the steps of matching, rooms and battles. `Normal`
// follows what a person sees on the client's screens; `Fast` shortens every wait so that a whole
// battle takes a second or two (tests, load runs).
#include <chrono>
#include <optional>
#include <string>

struct GamePace {
    using ms = std::chrono::milliseconds;
    ms robotJoinMin;  // between two robots entering a ranked room
    ms robotJoinMax;
    ms fullToFirst;     // a full room to its first question (the client counts down 3..0)
    ms banner;          // the client's question banner before the answers show
    ms robotAnswerMin;  // a robot answers this long after the answers show, at the earliest
    ms robotAnswerMax;  // and at the latest (never after the question's own time limit)
    bool useLimit;      // a question stays open for its `limited` seconds; else for `openFor`
    ms openFor;
    ms afterAll;          // everybody answered: the question ends this much later
    ms betweenQuestions;  // question end to the next question (below the client's 4 s fallback)
    ms robotReply;        // a robot answers an invitation or a friend request
    ms sessionIdle;       // a player not heard from for this long counts as offline

    static GamePace Normal() {
        return {ms(700), ms(1500), ms(4000), ms(1000), ms(2000), ms(8000),
                true,    ms(0),    ms(800),  ms(2500), ms(1500), ms(20000)};
    }
    static GamePace Fast() {
        return {ms(5), ms(20),   ms(50), ms(0),  ms(5),  ms(40),
                false, ms(1500), ms(20), ms(60), ms(30), ms(20000)};
    }
    // "fast" or "normal"; nothing for any other text.
    static std::optional<GamePace> Named(const std::string& name) {
        if (name == "fast") return Fast();
        if (name == "normal") return Normal();
        return std::nullopt;
    }
};
