#pragma once
// Turns the window's SDL events into engine input, once a frame before the director's frame:
// the left mouse button is touch 0 and fingers are touches by their finger id (all in design
// coordinates), Escape is the back key, resizes set the director's frame size, and typed text
// goes to a callback (the text-entry dialog).
#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class WindowHost {
public:
    using TextCallback = std::function<void(const std::string& utf8)>;

    // Sets the director's frame size to the window's current size.
    explicit WindowHost(SDL_Window* window);

    // Drains SDL's event queue.
    void pumpEvents();
    // One event, as pumpEvents handles it.
    void handleEvent(const SDL_Event& event);

    // The window was closed (or the process asked to quit); the host ends its loop.
    bool quitRequested() const { return m_quit; }
    void clearQuitRequest() { m_quit = false; }

    void setTextInputCallback(TextCallback callback) { m_onText = std::move(callback); }
    // SDL only sends text while text input is on (it may show an on-screen keyboard).
    void startTextInput();
    void stopTextInput();

private:
    void updateFrameSize();

    SDL_Window* m_window;
    bool m_quit = false;
    bool m_mouseDown = false;
    TextCallback m_onText;
};

}  // namespace engine
