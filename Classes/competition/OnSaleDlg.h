#pragma once
// The activities dialog (dialog 40010): the player's test activities as the game server reports
// them, each with its progress and, once finished, a claim of its prize (a pet or pet fragments).
// The list comes as "1037"; a null list is asked for again a few times, then the dialog stays
// empty. A later list replaces the one shown.
#include <vector>

#include "Base/BaseDialog.h"
#include "competition/OnSaleDlgTableView.h"

namespace engine {
class Event;
class Layer;
class Touch;
}  // namespace engine

class OnSaleDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40010;
    // Times a null list is asked for again before the dialog gives up.
    static constexpr int MAX_LIST_RETRIES = 3;

    static OnSaleDlg* create();
    // Gives DialogManager the builder of dialog 40010; called once at start-up.
    static void registerFactory();

    OnSaleDlg() = default;
    ~OnSaleDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;
    void showOverCallback(engine::Node* sender) override;

    void addBgLayer();
    void addFrameLayer();
    void initData(engine::Ref* object);
    void addListLayer();
    // Tells the server and grants the prize of activity `number`.
    void ListCallBack(int number);

    std::vector<onsale_info> m_rows;
    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_listLayer = nullptr;
    engine::Layer* m_frameLayer = nullptr;
    OnSaleDlgTableView* m_tableView = nullptr;

private:
    int m_retries = 0;
};
