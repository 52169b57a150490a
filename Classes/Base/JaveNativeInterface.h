#pragma once
// The core's way into the host activity (device services, login, payment, quitting).
#include "engine/base/Ref.h"

class JaveNativeInterface : public engine::Ref {
public:
    static JaveNativeInterface* getInstance();

    // Asks the host to quit the game.
    void exitGame();

    static JaveNativeInterface* m_instance;

private:
    JaveNativeInterface() = default;
};
