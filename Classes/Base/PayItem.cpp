/*
 * Holds the pay item table, checks indexes into it, and lets a setting replace a row's billing
 * code when its format is right.
 */
#include "Base/PayItem.h"

#include "engine/base/Log.h"
#include "engine/base/Settings.h"

// A row's position must equal its first number: getItem goes by position, while getBillingCode
// builds the setting name from m_index. COUNT has to match the rows, since missing ones would be
// zero-filled with null text pointers.
const PayItem payItems[PayItem::COUNT] = {
    {0, "复活", "游戏内2元复活", 200, 1, "300024560001"},
    {1, "钻石购买", "2元钻石购买", 200, 20, "300024560002"},
    {2, "钻石购买", "4元钻石购买", 400, 60, "300024560003"},
    {3, "钻石购买", "6元钻石购买", 600, 100, "300024560004"},
    {4, "钻石购买", "10元钻石购买", 1000, 240, "300024560005"},
    {5, "钻石购买", "30元钻石购买", 3000, 750, "300024560006"},
    {6, "金币购买", "4元金币购买", 400, 8000, "300024560007"},
    {7, "金币购买", "6元金币购买", 600, 12000, "300024560008"},
    {8, "金币购买", "10元金币购买", 1000, 20000, "300024560009"},
    {9, "金币购买", "30元金币购买", 3000, 58000, "300024560010"},
    {10, "新手礼包", "2元新手礼包", 200, 1, "300024560011"},
    {11, "达人大礼包", "15元达人礼包1", 1500, 1, "300024560012"},
    {12, "女神大礼包", "30元达人礼包2", 3000, 1, "300024560013"},
    {13, "宠物大礼包", "30元达人礼包3", 3000, 1, "300024560014"},
    {14, "道具大礼包", "2元道具礼包", 200, 1, "300024560015"},
};

bool PayItem::isBillingCode(const std::string& text) {
    if (text.size() != 12) return false;
    // Compares with '0' and '9' directly, so spaces, signs and letters are refused whatever the
    // locale.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

const PayItem* PayItem::getItem(int index) {
    if (index < 0 || index >= COUNT) return nullptr;
    return &payItems[index];
}

std::string PayItem::getBillingCode() const {
    // Pay index 3 reads the setting KORVEL_BILLING_CODE_3.
    const std::string name = "KORVEL_BILLING_CODE_" + std::to_string(m_index);
    const std::string code = engine::settings::get(name.c_str(), m_defaultCode);
    if (isBillingCode(code)) return code;
    // A wrong code would bill nothing or the wrong item: keep the contract's own.
    engine::logOnce(name + code, engine::LogLevel::Warn, "pay", "%s is not twelve digits; using the built-in code",
                    name.c_str());
    return m_defaultCode;
}
