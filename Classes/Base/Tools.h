#pragma once
// Process-wide helpers: JSON text, number text, sound behind the stored switches,
// batched asynchronous preloading, head pictures, grey shading, run units.
#include <functional>
#include <string>
#include <vector>

#include <json/json.h>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Animation;
class NineSliceSprite;
class Node;
class Sprite;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace engine

class Tools : public engine::Ref {
public:
    // Progress of a preload batch: (percent done, batch finished).
    using ProgressCallback = std::function<void(int, bool)>;

    // Completion marker the texture loader reports through loadProccess.
    static constexpr int TEXTURE_LOADED = 10086;

    static Tools* getInstance();

    // JSON and numbers.
    std::string JsonToString(const Json::Value& value);
    // Null for text that is not JSON (logged once under `what`, the key or reply it came from).
    Json::Value stringToJson(const std::string& text, const std::string& what = "JSON text");
    int stringToInt(const std::string& text);
    std::string intToString(int n);
    // Takes a wide signed value so both unsigned amounts and a negative balance
    // (gold may drop below zero) come out right: -1234 -> "-1,234".
    std::string getValueWithDot(long long n);

    // Sound.
    void playEffect(const std::string& name, bool loop = false, float volume = 0.8f, bool force = false);
    void playEffectforNew(const std::string& name);
    void stopEffect(const std::string& name);
    void playBackgroundMusic(const std::string& name, bool loop = true);

    // Asynchronous preloading, one batch at a time. Once a batch's pictures are in, a picture's
    // sprite sheet (the .plist beside it) is registered, or else its bitmap font (the .fnt) read.
    void addResoure(const std::vector<std::string>& names, ProgressCallback callback);
    void loadProccess(float x);

    // Pictures.
    engine::Sprite* addChildWithFile(engine::Node* node, const std::string& file);
    engine::Sprite* addChildWithFileFrameName(engine::Node* node, const std::string& frame);
    // A sprite (nine-slice) of the frame, or an empty one when the frame is missing, so callers
    // can always place and add what they get.
    static engine::Sprite* spriteOfFrame(const std::string& frame);
    static engine::NineSliceSprite* nineSliceOfFrame(const std::string& frame);
    // Centres the node on its own size and places its top-left corner at (x, y), the way the
    // screens' layouts give their positions.
    static void placeByCorner(engine::Node* node, float x, float y);
    // The pet picker of the pre-run screens: a plate growing left from `position` (its right edge)
    // with an icon for each pet but the one carried (the current pet unless `carried` names one),
    // sliding out to its place; icon k (from 1) gets tag firstIconTag + k - 1. A tap calls onPick
    // with the pet and its icon's picture. Answers the plate, added to `parent` at z 1000 (icons
    // at 1001).
    static engine::NineSliceSprite* addPetPicker(engine::Node* parent, const std::vector<int>& pets,
                                                 const engine::Vec2& position, int firstIconTag,
                                                 std::function<void(int, const std::string&)> onPick,
                                                 int carried = -1);
    // The vertical table of a list layer: rows filled from the top, its lower-left corner at the
    // layer's origin; null when the view cannot be made.
    static engine::TableView* listTableView(engine::TableViewDataSource* source, engine::TableViewDelegate* delegate,
                                            const engine::Size& viewSize);
    // Frames named by `format` (one %d) for from..to, `step` apart, `delay` seconds each. A
    // missing frame is skipped, or with stopAtMissing ends the list there.
    static engine::Animation* animationOfFrames(const std::string& format, int from, int to, float delay,
                                                bool stopAtMissing = false, int step = 1);
    // Shows the sprite, plays the animation on it once and hides it again (at once without frames).
    static void playOnceThenHide(engine::Sprite* sprite, engine::Animation* animation);
    // The big window of the home screens: on `front` the frame picture, the title (its anchor point
    // at `titleAt`) and the close button (running onClose) at the top right; on `back` the window's
    // ground (centred at groundAt) and its four corner ornaments.
    static void addWindowFrame(engine::Node* front, engine::Node* back, const std::string& title,
                               const engine::Vec2& titleAnchor, const engine::Vec2& titleAt,
                               std::function<void()> onClose, const engine::Vec2& groundAt = engine::Vec2(640, 360));
    engine::Sprite* getCurrentHeadSprite();
    engine::Sprite* getHeadSpriteForUid(int uid);
    std::string formatHeadUrlToKey(const std::string& url);
    void grayAdd(engine::Node* node);
    void grayRemove(engine::Node* node);
    void autoScaleButtonText(engine::Node* button, engine::Node* caption);

    // MD5 of 1 to 4095 bytes as 32 lower-case hex digits into out (33 bytes): 0, or -1 for a
    // null pointer or another length.
    int MD5Generate(const void* data, int length, char* out);

    // Physics units: 32 pixels a metre, shifted by 9.5 m.
    float meterToPixels(float m);
    float pixelsToMeter(float p);

    // Platform and analytics.
    void exitGame();
    void dataEyeCustomEvent(const std::string& name);
    void dataEyeCoin(const std::string& reason, int amount, int balance);
    void dataEyeDiamod(const std::string& reason, int amount, int balance);
    void dataEyeRecharge(const std::string& item, int price, int amount);

    std::string m_savedMusic;
    std::string m_currentMusic;
    int m_remaining = 0;
    int m_total = 0;
    std::vector<std::string> m_items;
    bool m_isArmature = false;
    ProgressCallback m_progress;

private:
    Tools() = default;
    ~Tools() override = default;

    // A completion of batch `batch`; completions of a replaced batch are dropped.
    void onLoaded(unsigned batch, float x);
    void registerSheets();

    // Bumped by every addResoure; each load remembers the batch it belongs to.
    unsigned m_batch = 0;
};
