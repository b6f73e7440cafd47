#pragma once
// A synthetic QuestionConfig document of N rows, made by the same rules as the json-table
// reference harness: about one number in five written as a numeric string, every 97th row
// spelling two member names in another case, every 101st row carrying an unknown member
// holding an object, video asset names escaping "/" as "\/". Deterministic (fixed seed).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct GeneratedQuestion {
    std::int32_t answer = 0, answerType = 0;
    std::string assetName;
    std::int32_t id = 0, limited = 0, option1 = 0, option2 = 0, option3 = 0, option4 = 0;
    std::int32_t showtype = 0, textid = 0, total = 0, type = 0;
};

inline std::string MakeQuestionTable(int rows, std::vector<GeneratedQuestion>* out = nullptr) {
    std::mt19937 rng(20240117);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string json = "{\"version\":\"1\",\"datas\":[";
    for (int i = 0; i < rows; ++i) {
        GeneratedQuestion r;
        r.id = 100000 + i;
        r.answer = pick(1, 4);
        r.answerType = pick(0, 2);
        r.showtype = pick(1, 5);
        static const char* kDir[] = {"", "", "Texture/question/", "Video/", "Gif/", "Audio/question/"};
        std::string escaped;
        if (r.showtype != 1) {
            r.assetName = std::string(kDir[r.showtype]) + "q_" + std::to_string(r.id);
            escaped = r.assetName;
            if (r.showtype == 3) escaped = "Video\\/q_" + std::to_string(r.id);
        }
        r.limited = 5 * pick(2, 4);
        r.option1 = 200000 + 4 * i;
        r.option2 = r.option1 + 1;
        r.option3 = r.option1 + 2;
        r.option4 = r.option1 + 3;
        r.textid = 300000 + i;
        r.total = 100 * pick(1, 3);
        r.type = pick(1, 12);

        auto num = [&](const char* name, std::int32_t v) {
            json += '"';
            json += name;
            json += "\":";
            if (pick(0, 4) == 0) {
                json += '"';
                json += std::to_string(v);
                json += '"';
            } else {
                json += std::to_string(v);
            }
            json += ',';
        };
        json += '{';
        const bool oddCase = i % 97 == 0;
        num(oddCase ? "ANSWER" : "answer", r.answer);
        num("answerType", r.answerType);
        json += "\"assetName\":\"" + escaped + "\",";
        num(oddCase ? "Id" : "id", r.id);
        num("limited", r.limited);
        num("option1", r.option1);
        num("option2", r.option2);
        num("option3", r.option3);
        num("option4", r.option4);
        num("showtype", r.showtype);
        num("textid", r.textid);
        num("total", r.total);
        if (i % 101 == 0) json += "\"remark\":{\"by\":\"editor \\\"A\\\"\",\"tags\":[1,2,3]},";
        json += "\"type\":" + std::to_string(r.type) + '}';
        if (i + 1 < rows) json += ',';
        if (out) out->push_back(std::move(r));
    }
    json += "]}";
    return json;
}
