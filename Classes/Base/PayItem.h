#pragma once
// The 15 carrier-billing pay items (index = pay index): name, description, price in fen, the
// amount the activity is told (not what a buyer grants) and the twelve-digit billing code.
#include <string>

class PayItem {
public:
    static constexpr int COUNT = 15;

    // The row of a pay index; null outside 0-14.
    static const PayItem* getItem(int index);

    // The billing code of the carrier contract: the setting KORVEL_BILLING_CODE_<index> when it
    // holds twelve digits, else the built-in code.
    std::string getBillingCode() const;
    // Twelve digits.
    static bool isBillingCode(const std::string& text);

    int m_index;
    const char* m_name;
    const char* m_description;
    int m_price;   // fen
    int m_amount;
    const char* m_defaultCode;
};

// The table, in pay-index order.
extern const PayItem payItems[PayItem::COUNT];
