#pragma once
// The base of every popup: a layer holding the dim background and, above it, the content node
// that the show and hide animations move or scale. show() adds the dialog to the record's parent
// and keeps the record (its callbacks live there) until hide().
#include "engine/nodes/Layer.h"

class BaseBg;
class EventData;

class BaseDialog : public engine::Layer {
public:
    static BaseDialog* create();
    ~BaseDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void show(EventData* data);
    virtual void hide();
    virtual void exit();
    // Called with the content node when the show animation ends.
    virtual void showOverCallback(engine::Node* node);

    void beExit();
    void setAutoClose(bool autoClose) { m_autoClose = autoClose; }
    // Opacity of the dim background: the low 8 bits of the value.
    void setBgAlpha(unsigned alpha);
    // The node whose rectangle counts as inside for tap-outside closing (retained).
    void setClickBg(engine::Node* node);

    // Built at init; retained by the dialog, so it outlives its removal in a type-1 hide.
    engine::Layer* m_content = nullptr;
    EventData* m_data = nullptr;
    engine::Node* m_clickBg = nullptr;
    bool m_autoClose = false;
    BaseBg* m_bg = nullptr;
    int m_showId = 0;
    int m_showType = 1;

    // Serial counter of inits, dialogs now in the scene graph, serial of the dialog entered last.
    static int m_dlgId;
    static int m_totalShow;
    static int m_currentShowId;

    BaseDialog() = default;

protected:
    // Lets go of the record (once); the removal paths that bypass hide() call it too.
    void releaseData();
};
