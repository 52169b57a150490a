#pragma once
// The carrier-billing purchase flow every shop screen uses: a buyer hands over a pay index and a
// callback; the spinner is shown, the activity is asked to charge the pay item, and the buyer's
// callback runs only when the activity answers "success" for that very purchase.
//
// The activity's results carry no purchase id, so they are matched to purchases in the order the
// activity was asked: the bridge binds each result to the oldest purchase still waiting
// (bindResult) before it goes round as "410014". A result with no purchase to answer grants
// nothing, and so does a second one for the same purchase.
#include <deque>
#include <string>
#include <vector>

#include "Base/EventData.h"
#include "engine/base/Ref.h"

class PayApi : public engine::Ref {
public:
    static PayApi* getInstance();

    // Keeps (buyer, member) for this purchase and starts asynPayWexo(index). The buyer is held
    // weakly: a buyer freed before the answer (its screen closed) is not called.
    template <typename T, typename M>
    bool asynPay(T* buyer, void (M::*member)(), int index) {
        m_buyer.set(buyer, member);
        return asynPayWexo(index);
    }

    // Spinner, then the activity is asked to charge pay item `index` (0-14) with its price,
    // amount, name, description and billing code. False, with nothing shown and nothing waiting,
    // for an index outside the table or when the activity could not be asked.
    bool asynPayWexo(int index);
    // The same, passing only the billing code.
    bool asynPayMM(int index);

    // Observer of "410014": hides the spinner and, for "success", posts "410020" with this object
    // and calls the purchase's buyer. The record names its purchase in EventData::m_param1 (set by
    // the bridge from bindResult); a post without object, or one bound to no purchase, is ignored.
    void asynPayResult(engine::Ref* event);

    // Render thread, by the Java bridge for every payment result as it arrives ("error" and
    // "cancel" included, which end the purchase with nothing granted): the number of the purchase
    // it answers, taken off the waiting list; -1 when no purchase waits.
    int bindResult(const std::string& result);

    // Purchases asked of the activity and not answered yet.
    size_t getWaitingCount() const { return m_waiting.size(); }

    // The buyer of the purchase being started; it moves into that purchase.
    EventData::CallBack m_buyer;

    static PayApi* m_instance;

private:
    struct Purchase {
        int number;
        int index;
        EventData::CallBack buyer;
    };

    PayApi() = default;
    ~PayApi() override = default;
    // Spinner, the activity call, and on success a waiting purchase with the stored buyer.
    template <typename Call>
    bool start(int index, Call call);

    std::deque<Purchase> m_waiting;    // asked, no result yet (oldest first)
    std::vector<Purchase> m_answered;  // result bound and on its way as "410014"
    int m_lastNumber = 0;
};
