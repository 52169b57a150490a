/*
 * Takes a text box's request for input and answers it through a completion, in one of two ways.
 * The scripted way picks a text at once, cuts it and queues the completion on the scheduler. The
 * desktop way holds an open dialog as state: text and key events edit its buffer until Return,
 * Escape or another show ends it. Limits count code points in both.
 */
#include "engine/widgets/TextEntryHost.h"

#include <SDL.h>

#include "engine/base/Settings.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/widgets/EditBox.h"

namespace engine {
namespace {
TextEntryHost* g_host = nullptr;
}

void TextEntryHost::setHost(TextEntryHost* host) { g_host = host; }

TextEntryHost* TextEntryHost::getHost() { return g_host ? g_host : ScriptedTextEntryHost::getInstance(); }

std::string TextEntryHost::limitLength(const std::string& text, int maxLength) {
    // The test for maxLength <= 0 comes first because a negative value cast to size_t would become
    // huge. With maxLength 3, "héllo" gives "hél", whatever its length in bytes.
    if (maxLength <= 0 || utf8::length(text) <= static_cast<size_t>(maxLength)) return text;
    return utf8::substring(text, 0, static_cast<size_t>(maxLength));
}

// ---- scripted ----

ScriptedTextEntryHost* ScriptedTextEntryHost::getInstance() {
    static ScriptedTextEntryHost instance;
    return &instance;
}

void ScriptedTextEntryHost::setPresetText(const std::string& text) {
    // A flag of its own lets an empty preset count as a preset.
    m_hasPreset = true;
    m_preset = text;
}

void ScriptedTextEntryHost::clearPresetText() {
    m_hasPreset = false;
    m_preset.clear();
}

void ScriptedTextEntryHost::show(const std::string& title, const std::string& text, int inputMode, int inputFlag,
                                 int returnType, int maxLength, Completion completion) {
    ++m_shows;
    m_lastTitle = title;
    m_lastText = text;
    m_lastInputMode = inputMode;
    m_lastInputFlag = inputFlag;
    m_lastReturnType = returnType;
    m_lastMaxLength = maxLength;
    // The text is settled here, so a preset changed before the completion runs affects only later
    // dialogs.
    const std::string entered = limitLength(m_hasPreset ? m_preset : settings::get("KORVEL_TEXT_ENTRY", text), maxLength);
    Director::getInstance()->getScheduler()->performFunctionInRenderThread(
        [entered, completion = std::move(completion)]() {
            if (completion) completion(entered);
        });
}

// ---- desktop ----

DesktopTextEntryHost::DesktopTextEntryHost()
    : DesktopTextEntryHost([] { SDL_StartTextInput(); }, [] { SDL_StopTextInput(); }) {}

DesktopTextEntryHost::DesktopTextEntryHost(Switch startTextInput, Switch stopTextInput)
    : m_start(std::move(startTextInput)), m_stop(std::move(stopTextInput)) {}

void DesktopTextEntryHost::show(const std::string& title, const std::string& text, int inputMode, int inputFlag,
                                int returnType, int maxLength, Completion completion) {
    if (m_active) {
        // The open dialog is dismissed as if cancelled; text input stays on for the new one.
        Completion previous = std::move(m_completion);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        m_completion = nullptr;
        if (previous) previous(m_original);
    }
    m_title = title;
    // Kept uncleaned and uncut, so that cancelling hands back exactly what the caller passed in.
    m_original = text;
    m_text = limitLength(utf8::sanitize(text), maxLength);
    m_inputMode = inputMode;
    m_maxLength = maxLength;
    m_completion = std::move(completion);
    // Skipped when replacing an open dialog: text input is already on, and finish will stop it
    // just once.
    if (!m_active && m_start) m_start();
    m_active = true;
}

namespace {

// Judges one character without looking at the text before it. Control characters, such as tab and
// newline, are refused in every mode.
bool acceptedBy(int inputMode, char32_t c) {
    if (c < 0x20 || c == 0x7F) return false;
    const bool digit = c >= '0' && c <= '9';
    switch (static_cast<EditBox::InputMode>(inputMode)) {
        case EditBox::InputMode::NUMERIC: return digit;
        case EditBox::InputMode::DECIMAL: return digit || c == '.' || c == '-';
        case EditBox::InputMode::PHONE_NUMBER:
            return digit || c == '+' || c == '*' || c == '#' || c == '-' || c == '(' || c == ')' || c == ' ';
        default: return true;
    }
}

}  // namespace

void DesktopTextEntryHost::onTextInput(const std::string& utf8Text) {
    if (!m_active) return;
    std::u32string text = utf8::decode(m_text);
    for (char32_t c : utf8::decode(utf8Text)) {
        // Refused characters use up no room: in NUMERIC mode with a limit of 3, typing "a34" after
        // "12" gives "123".
        if (m_maxLength > 0 && text.size() >= static_cast<size_t>(m_maxLength)) break;
        if (acceptedBy(m_inputMode, c)) text.push_back(c);
    }
    m_text = utf8::encode(text);
}

void DesktopTextEntryHost::onBackspace() {
    if (!m_active || m_text.empty()) return;
    // Decoded first so that a whole code point goes, not the last byte of a multi-byte one.
    std::u32string text = utf8::decode(m_text);
    text.pop_back();
    m_text = utf8::encode(text);
}

void DesktopTextEntryHost::onReturn() {
    if (m_active) finish(m_text);
}

void DesktopTextEntryHost::onEscape() {
    if (m_active) finish(m_original);
}

void DesktopTextEntryHost::finish(const std::string& text) {
    // Cleared, and text input stopped, before the completion runs. A dialog opened by the
    // completion then starts text input anew, and this stop cannot switch it off.
    m_active = false;
    if (m_stop) m_stop();
    // Cleared first: the completion may open the next dialog.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    // The argument refers to m_text or m_original, which a dialog opened by the completion
    // overwrites, so the completion gets a copy.
    const std::string result = text;
    if (completion) completion(result);
}

}  // namespace engine
