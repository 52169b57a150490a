#pragma once
// The one global modal loading spinner: a turning picture in the middle of the screen over a
// full-screen layer that claims and swallows every touch, shown around network and payment calls.
// Created on first use and never destroyed; its nodes are kept and reused for every show.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class EventListenerTouchOneByOne;
class Layer;
class Node;
class Sprite;
}  // namespace engine

class ZelqLoad : public engine::Ref {
public:
    static ZelqLoad* getInstance();
    bool init();

    // Adds spinner and blocker on top of the parent (hiding them first when shown elsewhere).
    void show(engine::Node* parent);
    // Over the current scene.
    void show();
    void hide();
    // Moves the spinner (after show, to place it over a panel).
    void setPos(const engine::Vec2& position);

    bool m_ready = false;
    engine::Sprite* m_spinner = nullptr;
    engine::Layer* m_blocker = nullptr;
    bool m_shown = false;

private:
    ZelqLoad() = default;
    ~ZelqLoad() override;
    // The listener lives with the spinner object; it is attached again when the director that
    // held it has gone.
    void attachListener();

    engine::EventListenerTouchOneByOne* m_listener = nullptr;
};
