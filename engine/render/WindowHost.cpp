/*
 * Takes SDL events one at a time and routes each to the director, its event dispatcher, the quit
 * flag or the text callback. The director and dispatcher are looked up again for every event, so a
 * director replaced between events is picked up. The three mouse cases share m_mouseDown, so a
 * move or release is passed on only after a press that was. Size events read the window again
 * through updateFrameSize, which the constructor also uses.
 */
#include "engine/render/WindowHost.h"

#include <SDL.h>

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"

namespace engine {

WindowHost::WindowHost(SDL_Window* window) : m_window(window) { updateFrameSize(); }

void WindowHost::updateFrameSize() {
    // Without a window the director keeps the frame size it has; handleEvent still works for other
    // events.
    if (!m_window) return;
    int w = 0, h = 0;
    // Window coordinates, the ones mouse events use.
    SDL_GetWindowSize(m_window, &w, &h);
    Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

void WindowHost::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void WindowHost::startTextInput() { SDL_StartTextInput(); }
void WindowHost::stopTextInput() { SDL_StopTextInput(); }

void WindowHost::handleEvent(const SDL_Event& event) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    switch (event.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            // One resize can raise both events. The size is read from the window rather than the
            // event, so handling both just sets the same values twice.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
                updateFrameSize();
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                m_quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Fingers come as finger events; SDL's mouse copies of them would be second touches.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || m_mouseDown) break;
            m_mouseDown = true;
            dispatcher->touchBegan(0, director->convertToDesign(static_cast<float>(event.button.x),
                                                                static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            dispatcher->touchMoved(0, director->convertToDesign(static_cast<float>(event.motion.x),
                                                                static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                break;
            // Cleared before the dispatch, so code run by touchEnded may already feed in a new
            // press.
            m_mouseDown = false;
            dispatcher->touchEnded(0, director->convertToDesign(static_cast<float>(event.button.x),
                                                                static_cast<float>(event.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window, y down.
            const Size design = director->getDesignResolutionSize();
            // Flips y so that it grows upwards: on a 960 by 640 design, a finger at (0.5, 0.25)
            // lands at (480, 480).
            const Vec2 at(event.tfinger.x * design.width, (1.0f - event.tfinger.y) * design.height);
            const int id = static_cast<int>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) dispatcher->touchBegan(id, at);
            else if (event.type == SDL_FINGERMOTION) dispatcher->touchMoved(id, at);
            else dispatcher->touchEnded(id, at);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Holding the key gives one down and one up, not a stream of downs.
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                dispatcher->dispatchKey(KeyCode::Back, event.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            // Text typed while no callback is set is dropped.
            if (m_onText) m_onText(event.text.text);
            break;
        default:
            break;
    }
}

}  // namespace engine
