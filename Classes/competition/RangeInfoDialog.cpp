/*
 * Looks up a cup score in a table of five tiers and draws that table as a rising bar chart. init()
 * lays out the frame, the panel and the text picture, and reads the player's cups to fill both
 * counts and the tier picture. The chart waits for the first show() that carries a record, which
 * has buildChart() fill the panel made by init(). The static lookups and the chart read the same
 * kTiers, so an edit to the table reaches both.
 */
#include "competition/RangeInfoDialog.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

namespace {

// Each limit repeats the next row's from, so the two have to change together: 800 ends the second
// row and starts the third. The last row's 3200 has no tier after it.
struct Tier {
    int from;       // lowest cup score of the tier
    int limit;      // the label under the bar: the next tier's limit
    float scale;    // bar scale
    const char* cup;
    const char* effect;
};
// Rows must stay in ascending order of from, because tierOf() keeps the last row that matches. The
// row number also sets a bar's place and timing in buildChart().
const Tier kTiers[RangeInfoDialog::TIERS] = {
    {0, 300, 1.2f, "ui_gonggong_jingjijiangbei_tongbei.png", "ui_wenzi_tongbei_dianjixiaoguo.png"},
    {300, 800, 1.5f, "ui_gonggong_jingjijiangbei_yinbei.png", "ui_wenzi_yinbei_dianjixiaoguo.png"},
    {800, 1400, 1.9f, "ui_gonggong_jingjijiangbei_jinbei.png", "ui_wenzi_jinbei_dianjixiaoguo.png"},
    {1400, 2000, 2.3f, "ui_gonggong_jingjijiangbei_shuijingbei.png", "ui_wenzi_shuijingbei_dianjixiaoguo.png"},
    {2000, 3200, 2.7f, "ui_gonggong_jingjijiangbei_zuanshibei.png", "ui_wenzi_zuanshibei_dianjixiaoguo.png"},
};

// The left-middle anchor fixes the start of the text 10 right of the badge's centre, so extra
// digits extend to the right without moving the start.
engine::Label* countLabel(engine::Node* badge, const std::string& text) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", text);
    label->setScale(0.75f);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    const engine::Size size = badge->getContentSize();
    label->setPosition(engine::Vec2(size.width / 2 + 10, size.height / 2 - 10));
    badge->addChild(label, 5);
    return label;
}

}  // namespace

RangeInfoDialog* RangeInfoDialog::create() { return engine::createWithInit<RangeInfoDialog>(); }

void RangeInfoDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return RangeInfoDialog::create(); });
}

// Walks the whole table and keeps the last row whose from is not above the score: 799 passes rows
// 0 and 1 and gives 1, 800 also passes row 2 and gives 2. A negative score passes none and stays
// at 0, so the result is a valid index into kTiers.
int RangeInfoDialog::tierOf(int cups) {
    int tier = 0;
    for (int i = 0; i < TIERS; ++i)
        if (cups >= kTiers[i].from) tier = i;
    return tier;
}

std::string RangeInfoDialog::getCupRes(int cups) { return kTiers[tierOf(cups)].cup; }

// Measures the distance to the limit of the score's own tier: 750 lies in tier 1 and gives 800 -
// 750 = 50, while exactly 800 is already in tier 2 and gives 600. From 3200 on there is no higher
// tier, and the result is held at 0.
int RangeInfoDialog::getNeedCupNum(int cups) {
    const int need = kTiers[tierOf(cups)].limit - cups;
    return need > 0 ? need : 0;
}

bool RangeInfoDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_content->setPosition(engine::Vec2(10, -20));
    engine::NineSliceSprite* frame = Tools::nineSliceOfFrame("ui_gonggong_datankuang_di_9s.png");
    frame->setPreferredSize(engine::Size(1088, 610));
    frame->setPosition(engine::Vec2(640, 360));
    m_content->addChild(frame, 1);
    engine::Sprite* border = engine::Sprite::create("ui/public/ui_kuang.png");
    border->setPosition(engine::Vec2(640, 367));
    m_content->addChild(border, 2);
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size closeSize = close->getContentSize();
    close->setPosition(engine::Vec2(1142 + closeSize.width / 2, 679 - closeSize.height / 2));
    // Removed at once; the record goes with the dialog.
    close->setOnClicked([this]() { removeFromParentAndCleanup(true); });
    m_content->addChild(close, 10);
    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_jingjijiewei.png");
    title->setPosition(engine::Vec2(632, 660));
    m_content->addChild(title, 5);

    // The panel and the text lie on the frame, above its border picture: placed in the holder at
    // the frame's coordinates.
    const engine::Vec2 frameOrigin(640 - 1088 / 2.0f, 360 - 610 / 2.0f);
    m_panel = Tools::nineSliceOfFrame("ui_gonggong_candankuang1_9s.png");
    m_panel->setPreferredSize(engine::Size(1010, 530));
    // frameOrigin is the frame's lower-left corner, (96, 55), so the panel's centre lands at (640,
    // 352).
    m_panel->setPosition(frameOrigin + engine::Vec2(544, 297));
    m_content->addChild(m_panel, 3);

    engine::Sprite* text = engine::Sprite::create("ui/wenzi/ui_gonggong_jinjie.png");
    text->setAnchorPoint(engine::Vec2(0, 0.5f));
    text->setPosition(frameOrigin + engine::Vec2(93, 468));
    m_content->addChild(text, 4);
    // Without user data the score counts as 0, which shows x0 held, x300 needed and the first
    // tier's cup.
    const int cups = ZelqData::getInstance()->m_userData ? ZelqData::getInstance()->m_userData->m_cup : 0;
    engine::Sprite* held = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
    // The badges and the cup icon are children of the text picture, so their positions count from
    // its lower-left corner and they move along with it.
    held->setPosition(engine::Vec2(516, 182));
    text->addChild(held, 5);
    m_cupLabel = countLabel(held, "x" + std::to_string(cups));
    engine::Sprite* needed = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
    needed->setPosition(engine::Vec2(128, 130));
    text->addChild(needed, 5);
    m_needLabel = countLabel(needed, "x" + std::to_string(getNeedCupNum(cups)));
    m_cupIcon = Tools::spriteOfFrame(getCupRes(cups));
    m_cupIcon->setScale(0.5f);
    m_cupIcon->setPosition(engine::Vec2(359, 128));
    text->addChild(m_cupIcon, 5);
    return true;
}

// A null record leaves the chart unbuilt, and a later call with a record can still build it. Once
// it is built, the flag keeps a repeated show() from adding a second set of bars.
void RangeInfoDialog::show(EventData* data) {
    if (data && !m_chartBuilt) buildChart();
    BaseDialog::show(data);
}

void RangeInfoDialog::buildChart() {
    m_chartBuilt = true;
    const engine::Size panel = m_panel->getContentSize();
    for (int i = 0; i < TIERS; ++i) {
        const Tier& tier = kTiers[i];
        // Higher tiers take longer, from 1.0 s for the first to 1.8 s for the fifth. The bar and
        // its rider share this time, so the cup arrives just as its bar is full.
        const float seconds = 1.0f + 0.2f * i;
        const float x = 112.0f + 195.0f * i;
        engine::ProgressTimer* bar =
            engine::ProgressTimer::create(Tools::spriteOfFrame("ui_gonggong_jingjijieweizhu_9s.png"));
        bar->setType(engine::ProgressTimer::Type::Bar);
        // A midpoint at the bottom and a change rate in y alone make the bar fill upwards at its
        // full width.
        bar->setMidpoint(engine::Vec2(0.5f, 0));
        bar->setBarChangeRate(engine::Vec2(0, 1));
        bar->setAnchorPoint(engine::Vec2(0.5f, 0));
        // The lower ends step up with the tier: 92 for the first, which gets 7 extra, then 112,
        // 139, 166 and 193.
        bar->setPosition(engine::Vec2(x, 85.0f + 27.0f * i + (i == 0 ? 7.0f : 0.0f)));
        bar->setScaleY(tier.scale);
        bar->setPercentage(20);
        m_panel->addChild(bar, 8);
        // The content height leaves out the scale, so the cup and effect heights below multiply it
        // by tier.scale.
        const float barHeight = bar->getContentSize().height;

        // The rider is as large as the panel and anchored at its middle. Once it reaches the
        // panel's centre, its coordinates match the panel's, and the cup and effect stand at their
        // final places.
        engine::Node* rider = engine::Node::create();
        rider->setContentSize(panel);
        rider->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_panel->addChild(rider, 10);
        engine::Sprite* strip = Tools::spriteOfFrame("ui_gonggong_jingjijieweizhu_wenli.png");
        strip->setPosition(engine::Vec2(x, strip->getContentSize().height / 2 + 10));
        m_panel->addChild(strip, 2);
        engine::Sprite* cup = Tools::spriteOfFrame(tier.cup);
        cup->setAnchorPoint(engine::Vec2(0.5f, 0));
        cup->setPosition(engine::Vec2(strip->getPositionX() - 2, tier.scale * barHeight - 70));
        rider->addChild(cup, 3);
        engine::Sprite* effect = Tools::spriteOfFrame(tier.effect);
        const float effectY = tier.scale * barHeight - cup->getContentSize().height / 2 + (i > 0 ? 20.0f : 0.0f);
        effect->setPosition(engine::Vec2(strip->getPositionX() - 2, effectY));
        rider->addChild(effect, 3);
        const engine::Vec2 centre(panel.width / 2, panel.height / 2);
        // Lowering the rider by the cup's y puts the cup's foot at the panel's y 0 at the start: a
        // cup meant for y 200 begins 200 lower and rises by that amount.
        rider->setPosition(engine::Vec2(centre.x, centre.y - cup->getPositionY()));
        rider->runAction(engine::MoveTo::create(seconds, centre));

        // The callback below runs after this function has returned. It therefore copies the text
        // and the position, and holds the panel weakly and tests it before adding the badge.
        engine::WeakRef<engine::Node> on(m_panel);
        const std::string count = "x" + std::to_string(tier.limit);
        const engine::Vec2 badgeAt(x - (i >= 2 ? 10.0f : 0.0f), effectY - 38);
        bar->runAction(engine::Sequence::create(
            engine::ProgressTo::create(seconds, 100), engine::CallFunc::create([on, count, badgeAt]() {
                engine::Node* panelNode = on.get();
                if (!panelNode) return;
                engine::Node* holder = engine::Node::create();
                holder->setContentSize(engine::Size(120, 50));
                // The middle anchor makes the elastic growth from 0.7 to 1.0 spread evenly around
                // the badge's position.
                holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                holder->setPosition(badgeAt);
                engine::Sprite* badge = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
                badge->setPosition(engine::Vec2(badge->getContentSize().width / 2 + 10, 25));
                holder->addChild(badge, 5);
                engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", count);
                label->setScale(0.75f);
                label->setAnchorPoint(engine::Vec2(0, 0.5f));
                label->setPosition(engine::Vec2(badge->getContentSize().width / 2 + 10, badge->getPositionY() - 10));
                holder->addChild(label, 5);
                holder->setScale(0.7f);
                holder->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(0.8f, 1.0f)));
                panelNode->addChild(holder, 11);
            })));
    }
}
