/*
 * Passes each purchase through two lists. start asks the activity and adds the purchase to
 * m_waiting, bindResult takes the oldest one from there, and asynPayResult finds it in m_answered
 * by its number and calls the buyer. bindResult therefore has to run before the "410014" post that
 * carries its number.
 */
#include "Base/PayApi.h"

#include <algorithm>

#include "Base/JaveNativeInterface.h"
#include "Base/PayItem.h"
#include "Base/ZelqLoad.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"

PayApi* PayApi::m_instance = nullptr;

PayApi* PayApi::getInstance() {
    if (!m_instance) {
        m_instance = new PayApi();
        m_instance->retain();  // one extra reference: never released
    }
    return m_instance;
}

template <typename Call>
bool PayApi::start(int index, Call call) {
    EventData::CallBack buyer = m_buyer;
    m_buyer.clear();  // never left behind for a later purchase to grant through
    const PayItem* item = PayItem::getItem(index);
    if (!item) {
        ELOG_WARN("pay", "no pay item %d", index);
        return false;
    }
    JaveNativeInterface* bridge = JaveNativeInterface::getInstance();
    // Checked before the spinner is shown, so this return has nothing to hide.
    if (!bridge->isSimcardExists()) return false;
    ZelqLoad::getInstance()->show();
    if (!call(bridge, *item)) {
        // No activity to answer: the spinner would otherwise block the screen for good.
        ELOG_WARN("pay", "pay item %d: the activity could not be asked", index);
        ZelqLoad::getInstance()->hide();
        return false;
    }
    // Numbers start at 1, which keeps them apart from the -1 that bindResult returns when nothing
    // waits.
    m_waiting.push_back(Purchase{++m_lastNumber, index, buyer});
    // Refused as a duplicate after the first purchase: one observer for the life of the process.
    engine::NotificationCenter::getInstance()->addObserver(this, &PayApi::asynPayResult, "410014");
    return true;
}

bool PayApi::asynPayWexo(int index) {
    return start(index, [](JaveNativeInterface* bridge, const PayItem& item) {
        return bridge->payMoneyAsynWexo(item.m_index, item.m_price, item.m_amount, item.m_name, item.m_description,
                                        item.getBillingCode());
    });
}

bool PayApi::asynPayMM(int index) {
    return start(index, [](JaveNativeInterface* bridge, const PayItem& item) {
        return bridge->payMoneyAsyn(item.getBillingCode());
    });
}

int PayApi::bindResult(const std::string& result) {
    if (m_waiting.empty()) return -1;
    Purchase purchase = m_waiting.front();
    m_waiting.pop_front();
    // The purchase is already off the waiting list, so the next result binds to the one after it:
    // with 1 and 2 waiting, "cancel" returns 1 and a following "success" returns 2.
    if (result == "error" || result == "cancel") return purchase.number;
    m_answered.push_back(purchase);
    return purchase.number;
}

void PayApi::asynPayResult(engine::Ref* event) {
    auto* data = dynamic_cast<EventData*>(event);
    if (!data) return;  // the gift dialogs' own post after a purchase
    auto it = std::find_if(m_answered.begin(), m_answered.end(),
                           [data](const Purchase& p) { return p.number == data->m_param1; });
    if (it == m_answered.end()) {
        ELOG_WARN("pay", "a payment result that answers no purchase; nothing granted");
        return;
    }
    // Copied and erased before the buyer runs, so a repeated result finds no entry, and the copy
    // stays valid whatever the callback does to the list.
    const Purchase purchase = *it;
    m_answered.erase(it);
    ZelqLoad::getInstance()->hide();
    if (data->m_json != "success") return;
    engine::NotificationCenter::getInstance()->postNotification("410020", this);
    // isSet tells a buyer that has been freed from a purchase that was started without one.
    if (!purchase.buyer.call() && purchase.buyer.isSet())
        ELOG_INFO("pay", "pay item %d: the buyer has gone; nothing granted", purchase.index);
}
