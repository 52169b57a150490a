#pragma once
// The three big gift packs (dialog 40012), each bought once for real money: m_param1 0-2 shows
// that pack alone, 3 or more all three side by side. A pack already bought shows a grey button
// with the "owned" picture. A successful payment grants the pack, records its key
// ("BIG_GIFT_KEY0".."2") and, once all three are bought, closes the dialog.
#include <vector>

#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Layer;
class Node;
class Sprite;
class Touch;
}  // namespace engine

class Button;

class BigGiftDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40012;
    static constexpr int PACK_COUNT = 3;
    static constexpr int FIRST_PAY_ITEM = 11;

    static BigGiftDlg* create();
    // Gives DialogManager the builder of dialog 40012; called once at start-up.
    static void registerFactory();

    BigGiftDlg();
    ~BigGiftDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void buyHanler0() { grant(0); }
    void buyHanler1() { grant(1); }
    void buyHanler2() { grant(2); }
    void close() { hide(); }

    // Whether the pack's key says it was bought.
    static bool isBought(int pack);

    engine::Layer* m_root = nullptr;
    engine::Layer* m_board = nullptr;
    std::vector<engine::Node*> m_panels;
    std::vector<Button*> m_buyBtns;
    std::vector<engine::Sprite*> m_priceCaps;
    std::vector<engine::Sprite*> m_halos;
    Button* m_closeBtn = nullptr;

private:
    void addContent(int pack);
    void addStars(engine::Node* panel);
    void showOwned(int pack);
    void grant(int pack);
};
