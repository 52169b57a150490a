/*
 * Serves shared helpers from one instance: text and number conversion, sound that obeys the stored
 * switches, background loading, and ready-made sprites, pickers and window parts. Preloading holds
 * most of the state: addResoure numbers a batch and starts its loads, whose completions pass
 * through onLoaded to loadProccess, which counts them down and reports progress. Starting another
 * batch replaces the counters, names and callback of the one before. These fields have no lock, so
 * completions must arrive on the thread that calls addResoure.
 */
#include "Base/Tools.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Base/Button.h"
#include "Base/JaveNativeInterface.h"
#include "Base/PetModel.h"
#include "Base/RoleModel.h"
#include "Base/ZelqData.h"
#include "Base/ZelqMD5.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/JsonText.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/BitmapFont.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/TableView.h"

namespace {

const char* const kDefaultHead = "ui_gonggong_touxiang_1.png";
const char* const kSelfHeadName = "SELF_HEAD_NAME";

// The size test must come first: the sizes are unsigned, so a tail longer than the text would wrap
// the subtraction round to a huge offset.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Decides the route in addResoure: a name with one of these endings is a picture, and any other
// non-empty name is taken as an armature package.
bool isTextureName(const std::string& name) {
    return name.size() >= 3 && (endsWith(name, "png") || endsWith(name, "ccz"));
}

// A picture's name without its extension, up to and with the dot.
std::string stemOf(const std::string& picture) {
    // Removes 7 characters for "pvr.ccz" and 3 otherwise, leaving the dot: "hero.pvr.ccz" and
    // "hero.png" both become "hero.", to which "plist" or "fnt" is added. The name needs at least
    // 3 characters, which isTextureName ensures for its callers.
    const size_t cut = picture.find("pvr.ccz") != std::string::npos && picture.size() >= 7 ? 7 : 3;
    return picture.substr(0, picture.size() - cut);
}
std::string sheetOf(const std::string& picture) { return stemOf(picture) + "plist"; }
std::string fontOf(const std::string& picture) { return stemOf(picture) + "fnt"; }


// Nodes that are neither kind of sprite are left as they are, so a plain container can be passed
// in.
void setGray(engine::Node* node, bool gray) {
    const engine::RenderState state = gray ? engine::RenderState::Gray : engine::RenderState::Normal;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        sprite->setRenderState(state);
    } else if (auto* slices = dynamic_cast<engine::NineSliceSprite*>(node)) {
        slices->setRenderState(state);
    }
}

}  // namespace

Tools* Tools::getInstance() {
    // Lives as long as the process.
    static Tools* instance = new Tools();
    return instance;
}

// ---- JSON and numbers ----

std::string Tools::JsonToString(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // FastWriter puts the whole value on one line and ends it with a newline, which is part of the
    // returned text.
    Json::FastWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

Json::Value Tools::stringToJson(const std::string& text, const std::string& what) {
    Json::Value value;
    engine::parseJson(text, &value, what);
    return value;
}

int Tools::stringToInt(const std::string& text) {
    // atoi's reading, but an out-of-range number saturates instead of being undefined.
    long long n = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at its own limits, so even longer numbers end up clamped here. Reading ends at
    // the first character that is no digit: "12abc" gives 12, and text without a leading number
    // gives 0.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::string Tools::intToString(int n) { return std::to_string(n); }

std::string Tools::getValueWithDot(long long n) {
    // Negating in unsigned arithmetic keeps the lowest long long valid, as its magnitude does not
    // fit the signed type.
    unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come form whole groups of three. For 1234 that
        // is at i = 1, with 3 left, giving "1,234". The i > 0 test keeps 123456 from starting with
        // a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return n < 0 ? "-" + out : out;
}

// ---- Sound ----

void Tools::playEffect(const std::string& name, bool loop, float volume, bool force) {
    // The switch counts as on until a value has been stored. It is tested before force, so force
    // does not override a player who turned effects off.
    if (!engine::KeyValueStore::getInstance()->getBoolForKey("EFFECTSWITCH", true)) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // A forced effect silences the others, plays at 1.0 and skips the getIsneedPlayerEffects test.
    // An ordinary one mixes with what is playing, at 0.5.
    if (force) {
        audio->stopAllEffects();
        audio->playEffect(name, loop, 1.0f, 0.0f, 1.0f);
    } else if (ZelqData::getInstance()->getIsneedPlayerEffects()) {
        audio->playEffect(name, loop, 1.0f, 0.0f, 0.5f);
    }
}

void Tools::playEffectforNew(const std::string& name) {
    if (!engine::KeyValueStore::getInstance()->getBoolForKey("EFFECTSWITCH", true)) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}

// Works by name because the play methods keep no handle of the sound they start.
void Tools::stopEffect(const std::string& name) { engine::AudioEngine::getInstance()->unloadEffect(name); }

void Tools::playBackgroundMusic(const std::string& name, bool loop) {
    if (!engine::KeyValueStore::getInstance()->getBoolForKey("MUSICSWITCH", true)) return;
    // Recorded after the switch test, so with music switched off the field keeps the name of the
    // track started before.
    m_currentMusic = name;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    audio->setBackgroundMusicVolume(0.4f);
    audio->playBackgroundMusic(name, loop);
}

// ---- Preloading ----

void Tools::addResoure(const std::vector<std::string>& names, ProgressCallback callback) {
    // The number and all the fields below must be set before the first load starts, because a
    // completion reads them. Raising the number first also cuts off the previous batch's pending
    // completions.
    const unsigned batch = ++m_batch;
    m_total = static_cast<int>(names.size());
    m_remaining = m_total;
    m_items = names;
    m_progress = std::move(callback);

    // The sheets (and bitmap fonts) the batch registers on the render thread once its pictures
    // are in are read meanwhile, so that frame reads no file.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> registered;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // A picture's sheet is named after the picture itself, while a package's sheet name has to
        // come from the armature manager.
        const std::string sheet = isTextureName(name) ? sheetOf(name) : engine::ArmatureDataManager::packageFiles(name).sheet;
        if (frames->isSpriteFramesWithFileLoaded(sheet)) continue;
        // The sheet is preferred to the font, in the same order as registerSheets, so what is read
        // ahead is what gets used later.
        if (files->isFileExist(sheet)) registered.push_back(sheet);
        else if (isTextureName(name) && files->isFileExist(fontOf(name))) registered.push_back(fontOf(name));
    }
    files->readAhead(registered);

    for (const std::string& name : names) {
        if (name.empty()) {
            // An empty name starts no load and so has no completion; it is counted off here. It
            // stays in m_total: with one empty name among three, the first completion reports 66
            // percent.
            --m_remaining;
            continue;
        }
        if (isTextureName(name)) {
            m_isArmature = false;
            // The lambda holds the batch number by value, since it may run after this method has
            // returned. It ignores the texture it receives, so a null one still counts as
            // finished; registerSheets looks the picture up again.
            engine::TextureCache::getInstance()->addImageAsync(
                name, [batch](engine::Texture2D*) { Tools::getInstance()->onLoaded(batch, TEXTURE_LOADED); });
        } else {
            m_isArmature = true;
            // The bones' picture is decoded in the background first: registering the armature
            // would otherwise decode it on the render thread, a long frame for a big sheet.
            const auto files = engine::ArmatureDataManager::packageFiles(name);
            // Captures the file names by value because it may run long after this loop step. Only
            // the armature step reports to onLoaded; the picture decoded before it is not counted
            // separately, so a package does not count twice.
            auto parse = [files, batch](engine::Texture2D*) {
                engine::ArmatureDataManager::getInstance()->addArmatureFileInfoAsync(
                    files.image, files.sheet, files.skeleton,
                    [batch](float progress) { Tools::getInstance()->onLoaded(batch, progress); });
            };
            if (engine::FileUtils::getInstance()->isFileExist(files.image)) {
                engine::TextureCache::getInstance()->addImageAsync(files.image, parse);
            } else {
                parse(nullptr);  // a skeleton without pictures
            }
        }
    }

    // Nothing to wait for: report the batch finished rather than leave the caller waiting.
    if (m_remaining == 0) {
        ProgressCallback progress = m_progress;
        if (progress) progress(100, true);
    }
}

void Tools::onLoaded(unsigned batch, float x) {
    // Without this test, a late load of an earlier batch would lower the new batch's counter and
    // finish it too soon.
    if (batch != m_batch) return;  // belongs to a batch that was replaced
    loadProccess(x);
}

// Counts one item as finished, whatever x holds. A direct call has no batch number and so counts
// against the current batch.
void Tools::loadProccess(float x) {
    if (m_remaining <= 0) return;  // the batch is already complete
    --m_remaining;
    // Rounds down: three items report 33, 66 and 100. The division is valid because something
    // remaining means m_total is above 0.
    const int percent = (m_total - m_remaining) * 100 / m_total;
    const bool done = m_remaining == 0;
    // The marker 10086 passes through a float without loss, so the comparison is exact.
    // Registering comes before the callback, which can then use the frames at once.
    if (done && static_cast<int>(x) == TEXTURE_LOADED) registerSheets();
    // A copy: the callback may start the next batch, which replaces m_progress.
    ProgressCallback progress = m_progress;
    if (progress) progress(percent, done);
}

// Goes through the stored names again, because a sheet needs its texture and the completions did
// not keep theirs. The lookup key is the same name that addImageAsync was given.
void Tools::registerSheets() {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& item : m_items) {
        if (!isTextureName(item)) continue;
        const std::string sheet = sheetOf(item);
        engine::Texture2D* texture = textures->getTextureForKey(item);
        if (!texture) continue;  // the picture did not load; its frames stay absent
        if (!engine::FileUtils::getInstance()->isFileExist(sheet)) {
            // A bitmap font's page: the font is read now too, not by the frame that first shows it.
            if (engine::FileUtils::getInstance()->isFileExist(fontOf(item))) engine::BitmapFontCache::get(fontOf(item));
            continue;  // else a loose picture
        }
        // Passing the texture binds the frames to the picture already loaded.
        frames->addSpriteFramesWithFile(sheet, texture);
    }
}

// ---- Pictures ----

engine::Sprite* Tools::addChildWithFile(engine::Node* node, const std::string& file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    // The sprite may be null here and is returned as such, so the caller must test it.
    // addChildWithFileFrameName gets an empty sprite instead and needs no such test.
    if (node && sprite) node->addChild(sprite);
    return sprite;
}

engine::Sprite* Tools::addChildWithFileFrameName(engine::Node* node, const std::string& frame) {
    engine::Sprite* sprite = spriteOfFrame(frame);
    if (node) node->addChild(sprite);
    return sprite;
}

engine::Sprite* Tools::spriteOfFrame(const std::string& frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

engine::NineSliceSprite* Tools::nineSliceOfFrame(const std::string& frame) {
    engine::NineSliceSprite* slices = engine::NineSliceSprite::createWithSpriteFrameName(frame);
    return slices ? slices : engine::NineSliceSprite::create();
}

void Tools::placeByCorner(engine::Node* node, float x, float y) {
    if (!node) return;
    const engine::Size size = node->getContentSize();
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // With y pointing up, the centre lies half a width right of the corner and half a height below
    // it: a node of 80 by 40 at (100, 600) is centred on (140, 580).
    node->setPosition(engine::Vec2(x + size.width / 2, y - size.height / 2));
}

// The table is returned without a parent, so the caller has to add it. Source and delegate are
// passed as plain pointers.
engine::TableView* Tools::listTableView(engine::TableViewDataSource* source, engine::TableViewDelegate* delegate,
                                        const engine::Size& viewSize) {
    engine::TableView* table = engine::TableView::create(source, viewSize);
    if (!table) return nullptr;
    table->setDelegate(delegate);
    table->setDirection(engine::ScrollView::Direction::VERTICAL);
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(engine::Vec2::ZERO);
    table->setPosition(engine::Vec2::ZERO);
    table->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    return table;
}

engine::NineSliceSprite* Tools::addPetPicker(engine::Node* parent, const std::vector<int>& pets,
                                            const engine::Vec2& position, int firstIconTag,
                                            std::function<void(int, const std::string&)> onPick, int carried) {
    const int n = static_cast<int>(pets.size());
    const float t = n == 2 ? 0.15f : 0.3f;
    engine::NineSliceSprite* plate = nineSliceOfFrame("ui_gonggong_chongcihu_diban.png");
    // The width counts every pet in the list, including the carried one that gets no icon: three
    // pets make a plate 270 wide. The right-edge anchor makes the scaling from 0.2 grow to the
    // left.
    plate->setPreferredSize(engine::Size(90.0f * n, plate->getContentSize().height));
    plate->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    plate->setPosition(position);
    plate->setScaleX(0.2f);
    plate->runAction(engine::ScaleTo::create(t, 1.0f, 1.0f));
    parent->addChild(plate, 1000);
    if (carried < 0) carried = ZelqData::getInstance()->getCurrentPet();
    int k = 0;
    for (int id : pets) {
        if (id == carried) continue;
        // Counts shown icons, not list positions, so skipping the carried pet leaves no gap. With
        // pets 1, 2 and 3, pet 2 carried and a first tag of 100, pet 1 gets 100 and pet 3 gets
        // 101.
        ++k;
        const std::string picture = PetModel(id).getPetIconRes(id);
        Button* icon = Button::create(picture);
        icon->setScale(0.7f, true);
        const float w = icon->getContentSize().width * 0.8f;
        icon->setPosition(position - engine::Vec2(w / 2 + 5, 0));
        // Icons start near the right edge and slide left by their number. With w = 80 they start
        // 45 left of the position; the first stops at 130 and the second at 220, 90 apart.
        icon->runAction(engine::MoveTo::create(t, engine::Vec2(position.x - (w / 2 + k * (w + 10)), position.y)));
        // The callback and picture name are copied into the handler, since a tap comes after this
        // method has ended. onPick must not be empty, as it is called untested.
        icon->setOnClicked([onPick, id, picture]() { onPick(id, picture); });
        parent->addChild(icon, 1001, firstIconTag + k - 1);
    }
    return plate;
}

engine::Animation* Tools::animationOfFrames(const std::string& format, int from, int to, float delay,
                                            bool stopAtMissing, int step) {
    engine::Animation* animation = engine::Animation::create();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    char name[128];
    // A step of 0 or less counts as 1, as the loop would otherwise not reach its end. From 1 to 5
    // with step 2, the frames are 1, 3 and 5.
    for (int i = from; i <= to; i += step > 0 ? step : 1) {
        // The format has to take exactly one int. Names longer than 127 characters are cut to fit
        // the buffer.
        std::snprintf(name, sizeof(name), format.c_str(), i);
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame && stopAtMissing) break;
        animation->addFrame(frame);
    }
    animation->setDelayPerUnit(delay);
    return animation;
}

void Tools::playOnceThenHide(engine::Sprite* sprite, engine::Animation* animation) {
    if (!sprite) return;
    // Clears what an earlier call left running; its pending Hide would otherwise blank the sprite
    // in the middle of the new animation.
    sprite->stopAllActions();
    if (!animation || animation->getFrameCount() == 0) {
        sprite->setVisible(false);
        return;
    }
    sprite->setVisible(true);
    sprite->runAction(engine::Sequence::create(engine::Animate::create(animation), engine::Hide::create()));
}

void Tools::addWindowFrame(engine::Node* front, engine::Node* back, const std::string& title,
                           const engine::Vec2& titleAnchor, const engine::Vec2& titleAt, std::function<void()> onClose,
                           const engine::Vec2& groundAt) {
    // Both layers are required before anything is built, so a missing one leaves no half-made
    // window.
    if (!front || !back) return;
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    front->addChild(frame);
    engine::Sprite* caption = spriteOfFrame(title);
    caption->setAnchorPoint(titleAnchor);
    caption->setPosition(titleAt);
    front->addChild(caption, 1);
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size closeSize = close->getContentSize();
    // The same arithmetic as placeByCorner, putting the button's top-left corner at (1142, 679).
    // Its z of 2 keeps it above the title and the frame.
    close->setPosition(engine::Vec2(1142 + closeSize.width / 2, 679 - closeSize.height / 2));
    close->setOnClicked(std::move(onClose));
    front->addChild(close, 2);

    engine::NineSliceSprite* ground = nineSliceOfFrame("ui_gonggong_datankuang_di_9s.png");
    ground->setPreferredSize(engine::Size(1088, 610));
    ground->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    ground->setPosition(groundAt);
    // The negative z keeps the ground behind the corner ornaments, which are added to the same
    // node with the default order.
    back->addChild(ground, -2);
    // The order follows the picture numbers 1 to 4: top left, top right, bottom left, bottom
    // right.
    const engine::Vec2 corners[4] = {{130, 610}, {1130, 610}, {140, 90}, {1140, 90}};
    char name[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof(name), "ui_gonggong_diwen_%d.png", i + 1);
        engine::Sprite* corner = spriteOfFrame(name);
        corner->setPosition(corners[i]);
        back->addChild(corner);
    }
}

engine::Sprite* Tools::getCurrentHeadSprite() {
    ZelqData* data = ZelqData::getInstance();
    if (data->getIsLoginbyQQ()) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string path = files->getWritablePath() + "head/" + kSelfHeadName;
        if (files->isFileExist(path)) {
            engine::Sprite* sprite = engine::Sprite::create(path);
            sprite->setScale(1.6f);
            return sprite;
        }
        // No downloaded avatar: show the role's head like a guest.
    }
    // The stored role is shifted by one: role 0 asks for RoleModel 1.
    RoleModel role(data->getCurrentRole() + 1);
    return spriteOfFrame(role.getHeadRes());
}

// Looks for a saved avatar whatever the login kind, and shows the default head when there is no
// file. The 1.6 scale matches getCurrentHeadSprite, so both avatars are enlarged alike.
engine::Sprite* Tools::getHeadSpriteForUid(int uid) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "head/" + ZelqData::getInstance()->getQQHeadAllPath(uid);
    if (files->isFileExist(path)) {
        engine::Sprite* sprite = engine::Sprite::create(path);
        sprite->setScale(1.6f);
        return sprite;
    }
    return spriteOfFrame(kDefaultHead);
}

// Drops dots, colons, slashes and ampersands and keeps the rest in order: "a.b/c&d" becomes
// "abcd". The result therefore holds no path separator "/".
std::string Tools::formatHeadUrlToKey(const std::string& url) {
    std::string key;
    key.reserve(url.size());
    for (char c : url) {
        if (c != '.' && c != ':' && c != '/' && c != '&') key.push_back(c);
    }
    return key;
}

// Reaches the node and its direct children but nothing deeper. grayRemove covers the same nodes
// and sets them to Normal, whatever state they had before.
void Tools::grayAdd(engine::Node* node) {
    if (!node) return;
    setGray(node, true);
    for (engine::Node* child : node->getChildren()) setGray(child, true);
}

void Tools::grayRemove(engine::Node* node) {
    if (!node) return;
    setGray(node, false);
    for (engine::Node* child : node->getChildren()) setGray(child, false);
}

void Tools::autoScaleButtonText(engine::Node* button, engine::Node* caption) {
    if (!button || !caption) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A zero-scaled button has no size to keep.
    if (button->getScaleX() != 0.0f) caption->setScaleX(win.width / (button->getScaleX() * 1280.0f));
    if (button->getScaleY() != 0.0f) caption->setScaleY(win.height / (button->getScaleY() * 720.0f));
}

// ---- Units ----

float Tools::meterToPixels(float m) { return (m + 9.5f) * 32.0f; }

// The inverse of meterToPixels: 304 pixels is 0 m, and pixel 0 is -9.5 m. A change to the scale or
// shift must be made in both.
float Tools::pixelsToMeter(float p) { return p / 32.0f - 9.5f; }

// ---- Platform and analytics ----

void Tools::exitGame() { JaveNativeInterface::getInstance()->exitGame(); }

// The analytics kit is not linked on this platform; the hooks stay as call sites.
void Tools::dataEyeCustomEvent(const std::string&) {}
void Tools::dataEyeCoin(const std::string&, int, int) {}
void Tools::dataEyeDiamod(const std::string&, int, int) {}
void Tools::dataEyeRecharge(const std::string&, int, int) {}

// A new ZelqMD5 for each call, so no digest state carries over from one call to the next.
int Tools::MD5Generate(const void* data, int length, char* out) {
    ZelqMD5 md5;
    return md5.MD5Generate(data, length, out);
}
