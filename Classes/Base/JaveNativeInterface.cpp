#include "Base/JaveNativeInterface.h"

#include "engine/base/Log.h"
#include "engine/platform/Application.h"

JaveNativeInterface* JaveNativeInterface::m_instance = nullptr;

JaveNativeInterface* JaveNativeInterface::getInstance() {
    if (!m_instance) {
        m_instance = new JaveNativeInterface();
        m_instance->retain();  // one extra reference: never released
    }
    return m_instance;
}

void JaveNativeInterface::exitGame() {
    // The desktop host has no activity to ask: end the frame loop, and with it the process.
    ELOG_INFO("main", "exitGame");
    if (engine::Application* app = engine::Application::getInstance()) app->quit();
}
