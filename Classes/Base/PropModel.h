#pragma once
// Answers for one row of "props.txt" (diamond and gold packs, age potions, run props,
// technology items): its prices and amounts, display texts and picture names. A plain value
// object; a row missing from the table reads 0 and empty texts.
#include <string>
#include <vector>

#include "Base/JsonReader.h"
#include "engine/base/Ref.h"

class PropModel {
public:
    explicit PropModel(int id);

    // Row ids of the table whose decimal text begins with `digit`, in table order (the shop
    // lists and the recharge cards are chosen so: "1" diamond packs, "2" gold packs, "3" potions,
    // "5" run props).
    static std::vector<int> idsStartingWith(char digit);

    int id();
    int type();
    int price();
    int buyType();
    int minBuyNums();
    int giftNum();
    std::string name();
    std::string memo();
    int unlocklevel();
    int nextBuyAdd();
    int dayUseLimit();
    int addAge();
    int addHp();
    int addSp();
    // True only for the text "TRUE".
    bool relive();

    // "prop" + row id + ".png".
    std::string icon();
    // The caption picture; "prop5001.png" for rows without one of their own.
    std::string getNameImageRes();
    // The age badge of a potion (3001-3006); empty for other rows.
    std::string getAgeChangeRes();

    int m_id = 0;
    engine::RefPtr<JsonReader> m_propTable;

private:
    int column(const char* name);
    std::string text(const char* name);
};
