// The pay-item table and its billing codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Base/PayItem.h"

namespace {

// Holds a second copy of the pay table and compares it with payItems row by row, then checks the
// billing codes for form, uniqueness and the override from the environment. The row number is the
// pay index, so the order of kRows matters as much as its contents.
struct Row {
    const char* name;
    const char* description;
    int price;
    int amount;
};

// Prices are in hundredths of a yuan: the 2元 rows hold 200. Too many rows do not compile, and a
// missing one leaves null names that fail the comparison.
const Row kRows[PayItem::COUNT] = {
    {"复活", "游戏内2元复活", 200, 1},
    {"钻石购买", "2元钻石购买", 200, 20},
    {"钻石购买", "4元钻石购买", 400, 60},
    {"钻石购买", "6元钻石购买", 600, 100},
    {"钻石购买", "10元钻石购买", 1000, 240},
    {"钻石购买", "30元钻石购买", 3000, 750},
    {"金币购买", "4元金币购买", 400, 8000},
    {"金币购买", "6元金币购买", 600, 12000},
    {"金币购买", "10元金币购买", 1000, 20000},
    {"金币购买", "30元金币购买", 3000, 58000},
    {"新手礼包", "2元新手礼包", 200, 1},
    {"达人大礼包", "15元达人礼包1", 1500, 1},
    {"女神大礼包", "30元达人礼包2", 3000, 1},
    {"宠物大礼包", "30元达人礼包3", 3000, 1},
    {"道具大礼包", "2元道具礼包", 200, 1},
};

bool isTwelveDigits(const std::string& code) {
    return code.size() == 12 && code.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TEST(PayItem, TableRowsInPayIndexOrder) {
    for (int i = 0; i < PayItem::COUNT; ++i) {
        SCOPED_TRACE(i);
        const PayItem* item = PayItem::getItem(i);
        // Compares addresses: getItem hands out the table's own entry, not a copy.
        ASSERT_EQ(item, &payItems[i]);
        EXPECT_EQ(item->m_index, i);
        EXPECT_STREQ(item->m_name, kRows[i].name);
        EXPECT_STREQ(item->m_description, kRows[i].description);
        EXPECT_EQ(item->m_price, kRows[i].price);
        EXPECT_EQ(item->m_amount, kRows[i].amount);
    }
    for (int outside : {-1, PayItem::COUNT, 1000}) EXPECT_EQ(PayItem::getItem(outside), nullptr) << outside;
}

TEST(PayItem, EveryItemHasItsOwnTwelveDigitCode) {
    std::set<std::string> codes;
    for (const PayItem& item : payItems) {
        const std::string code = item.getBillingCode();
        EXPECT_TRUE(isTwelveDigits(code)) << item.m_index << ": " << code;
        codes.insert(code);
    }
    // The set folds equal codes together, so a duplicate makes it smaller than COUNT.
    EXPECT_EQ(codes.size(), static_cast<size_t>(PayItem::COUNT));
}

TEST(PayItem, BillingCodeSettingOverridesOnlyWhenWellFormed) {
    // Read before the variable is set, to have the value that malformed settings must fall back
    // to.
    const std::string builtIn = payItems[6].getBillingCode();
    struct Case {
        const char* value;
        std::string expected;
    };
    const Case cases[] = {
        {"123456789012", "123456789012"},
        {"12345678901", builtIn},     // too short
        {"1234567890123", builtIn},   // too long
        {"12345678901a", builtIn},    // not digits
        {" 23456789012", builtIn},
    };
    for (const Case& c : cases) {
        ::setenv("KORVEL_BILLING_CODE_6", c.value, 1);
        EXPECT_EQ(payItems[6].getBillingCode(), c.expected) << "'" << c.value << "'";
        EXPECT_EQ(payItems[7].getBillingCode(), payItems[7].m_defaultCode) << "another item is untouched";
    }
    ::unsetenv("KORVEL_BILLING_CODE_6");
    // With the variable gone the built-in code returns at once, so the setting is read on each
    // call and not kept.
    EXPECT_EQ(payItems[6].getBillingCode(), builtIn);
}
