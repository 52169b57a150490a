// The reward display's JSON as screens and the honour table hand it over: what counts as present,
// and members of the wrong type read as missing rather than as garbage.
#include <gtest/gtest.h>

#include "home/PropShowData.h"

TEST(PropShowData, AMemberIsPresentUnlessMissingNullOrEmpty) {
    struct Case {
        const char* json;
        bool gold;
        int amount;
    };
    const Case cases[] = {
        {"{\"gold\":0}", true, 0},       {"{\"gold\":250}", true, 250}, {"{\"gold\":null}", false, 0},
        {"{\"gold\":[]}", false, 0},     {"{\"gold\":{}}", false, 0},   {"{}", false, 0},
        {"{\"gold\":\"250\"}", false, 0}, {"{\"gold\":[1]}", false, 0},  {"{\"gold\":1e12}", true, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PropShowData data(c.json);
        EXPECT_TRUE(data.valid);
        EXPECT_EQ(data.gold.present, c.gold);
        EXPECT_EQ(data.gold.num, c.amount);
    }
}

TEST(PropShowData, TextsThatAreNotObjectsShowNothing) {
    for (const char* text : {"", "not json", "[1,2]", "42", "{\"gold\":1"}) {
        SCOPED_TRACE(text);
        PropShowData data(text);
        EXPECT_FALSE(data.valid);
        EXPECT_FALSE(data.gold.present || data.prop.present || data.diamond.present || data.suipian.present);
        EXPECT_FALSE(data.goldRain);
    }
}

TEST(PropShowData, ItemsReadTheirOwnCountNames) {
    PropShowData data(
        "{\"prop\":{\"id\":5002,\"num\":3},\"suipian\":{\"resname\":\"pet_piece_2.png\",\"num\":4},"
        "\"goldrain\":true,\"prop1\":{\"id\":5001,\"nums\":2},\"prop2\":{\"id\":5005,\"num\":7},"
        "\"prop3\":{\"nums\":1}}");
    EXPECT_TRUE(data.prop.present);
    EXPECT_EQ(data.prop.id, 5002);
    EXPECT_EQ(data.prop.num, 3);
    EXPECT_EQ(data.suipian.resname, "pet_piece_2.png");
    EXPECT_EQ(data.suipian.num, 4);
    EXPECT_TRUE(data.goldRain);
    // The honour rows count in "nums": a "num" there counts nothing, and a prize without an id is none.
    EXPECT_EQ(data.honourProps[0].num, 2);
    EXPECT_TRUE(data.honourProps[1].present);
    EXPECT_EQ(data.honourProps[1].num, 0);
    EXPECT_FALSE(data.honourProps[2].present);
}

TEST(PropShowData, OnlyATrueGoldRainRains) {
    for (const char* text : {"{\"goldrain\":false}", "{\"goldrain\":1}", "{\"goldrain\":\"true\"}", "{}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PropShowData(text).goldRain);
    }
}
