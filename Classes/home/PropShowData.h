#pragma once
// The reward display's JSON, read once into plain fields. Default view: every member optional,
// "prop" {"id", "num"}, "gold", "diamond", "suipian" {"resname", "num"}, "goldrain". Honour view:
// the "reward" cell of the honour award table: "gold", "diamond", "prop1".."prop3" {"id", "nums"}.
// Texts come from screens and the server, so every member is read by type: a member of the wrong
// type counts as missing, never as a crash.
#include <string>

#include <json/json.h>

class PropShowData {
public:
    struct Item {
        bool present = false;
        int id = 0;
        int num = 0;
        std::string resname;
    };

    PropShowData() = default;
    explicit PropShowData(const std::string& text) { parse(text); }

    // Replaces the content with the text's; false when the text is not a JSON object.
    bool parse(const std::string& text);
    void parseValue(const Json::Value& root);

    // A member counts as present unless missing, null, or an empty array or object.
    static bool isPresent(const Json::Value& root, const char* name);

    // Default view.
    Item prop;         // "prop" {"id", "num"}
    Item gold;         // "gold": int, in num
    Item diamond;      // "diamond": int, in num
    Item suipian;      // "suipian" {"resname", "num"}
    bool goldRain = false;

    // Honour view.
    int honourGold = 0;
    int honourDiamond = 0;
    Item honourProps[3];  // "prop1".."prop3" {"id", "nums"}

    // Whether the text parsed to an object.
    bool valid = false;
};
