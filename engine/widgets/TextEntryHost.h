#pragma once
// The platform's modal text-entry dialog. A text box asks the current host to show it with the
// box's text and settings; the host calls the completion once, on the render thread, with the
// text entered (cut to maxLength characters when maxLength > 0).
#include <functional>
#include <string>

namespace engine {

class TextEntryHost {
public:
    using Completion = std::function<void(const std::string& text)>;

    virtual ~TextEntryHost() = default;
    // inputMode, inputFlag and returnType take EditBox's InputMode, InputFlag and KeyboardReturnType
    // values. Every dialog's completion runs exactly once, also for one replaced by the next.
    virtual void show(const std::string& title, const std::string& text, int inputMode, int inputFlag, int returnType,
                      int maxLength, Completion completion) = 0;

    // The process-wide host. Not owned; null (the start) means the scripted host.
    static void setHost(TextEntryHost* host);
    static TextEntryHost* getHost();

    // The first maxLength characters (code points) of the text; maxLength <= 0 keeps it whole.
    static std::string limitLength(const std::string& text, int maxLength);
};

// For tests and headless runs: completes on the next frame with a preset text, which is the text
// set by setPresetText, else setting KORVEL_TEXT_ENTRY, else the dialog's text unchanged.
class ScriptedTextEntryHost : public TextEntryHost {
public:
    static ScriptedTextEntryHost* getInstance();

    void show(const std::string& title, const std::string& text, int inputMode, int inputFlag, int returnType,
              int maxLength, Completion completion) override;

    // For the next dialogs, until cleared.
    void setPresetText(const std::string& text);
    void clearPresetText();

    // What the last dialog was opened with.
    int getShowCount() const { return m_shows; }
    const std::string& getLastTitle() const { return m_lastTitle; }
    const std::string& getLastText() const { return m_lastText; }
    int getLastInputMode() const { return m_lastInputMode; }
    int getLastInputFlag() const { return m_lastInputFlag; }
    int getLastReturnType() const { return m_lastReturnType; }
    int getLastMaxLength() const { return m_lastMaxLength; }

private:
    bool m_hasPreset = false;
    std::string m_preset;
    int m_shows = 0;
    std::string m_lastTitle, m_lastText;
    int m_lastInputMode = 0, m_lastInputFlag = 0, m_lastReturnType = 0, m_lastMaxLength = 0;
};

// The desktop window: text typed into the game window while the dialog is open. The window glue
// forwards SDL text input and the editing keys to onTextInput / onBackspace / onReturn / onEscape
// (on the render thread). Return completes with the text typed; Escape, or a new dialog opened
// over this one, with the text it opened with.
class DesktopTextEntryHost : public TextEntryHost {
public:
    using Switch = std::function<void()>;

    // By default the dialog turns SDL text input on and off itself.
    DesktopTextEntryHost();
    // Other ways to start and stop text input (the window host's, or none in tests).
    DesktopTextEntryHost(Switch startTextInput, Switch stopTextInput);

    void show(const std::string& title, const std::string& text, int inputMode, int inputFlag, int returnType,
              int maxLength, Completion completion) override;

    // Ignored while no dialog is open. Characters the input mode does not take are dropped, and
    // text past maxLength is cut.
    void onTextInput(const std::string& utf8);
    // Deletes the last character.
    void onBackspace();
    void onReturn();
    void onEscape();

    bool isActive() const { return m_active; }
    const std::string& getText() const { return m_text; }
    const std::string& getTitle() const { return m_title; }

private:
    void finish(const std::string& text);

    Switch m_start, m_stop;
    bool m_active = false;
    std::string m_title;
    std::string m_original;
    std::string m_text;
    int m_inputMode = 0;
    int m_maxLength = 0;
    Completion m_completion;
};

}  // namespace engine
