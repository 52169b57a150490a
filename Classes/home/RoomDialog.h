#pragma once
// The secret room (dialog 30013): the props tab lists the prop technologies, each upgraded for
// gold; the collection tab shows the 40 collectible eggs.
#include "Base/BaseDialog.h"

class EventData;
class RoomCollectTableData;
class RoomPropTableData;
class ZelqTab;
class ZelqTableView;

namespace engine {
class Layer;
}  // namespace engine

class RoomDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 30013;
    static constexpr float PARKED = 9999.0f;

    static RoomDialog* create();
    static void registerFactory();

    ~RoomDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void show(EventData* data) override;

    void addBg();
    void initPropList();
    void initCollectList();
    void onTabHander(int tab);
    void onClose();

    engine::Layer* m_frameLayer = nullptr;
    engine::Layer* m_propsLayer = nullptr;
    engine::Layer* m_collectLayer = nullptr;
    ZelqTab* m_tabs = nullptr;                        // retained
    RoomPropTableData* m_propData = nullptr;          // retained: the list does not own it
    RoomCollectTableData* m_collectData = nullptr;    // retained
    ZelqTableView* m_propList = nullptr;
    ZelqTableView* m_collectList = nullptr;
};
