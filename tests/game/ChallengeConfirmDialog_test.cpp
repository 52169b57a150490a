// The versus card: both sides from the record, the challenge button runs the opener's callback
// once and closes, the cross and taps outside do not run it.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"

using namespace board_test;

namespace {

// Opens the versus card through the dialog manager, reads its labels by tag and taps its buttons,
// with a small counting object standing in for the opener. The fixture packs the rival's row, the
// player's best score and the opener's callback into an EventData, and the manager builds the card
// on the scene from it. Whether a card is open is judged by looking for its pointer among the
// scene's children. Reference counts matter here, because a closed card and a released opener may
// already be freed.
class Requester : public engine::Ref {
public:
    static Requester* make() { return new Requester(); }
    void accept() { ++accepted; }
    int accepted = 0;
};

class ChallengeConfirmDialogTest : public BoardEnv {
protected:
    // Returns null if the manager makes another kind of dialog. With a null requester the callback
    // stays unset, which suits tests that never press the challenge button. The card is handed
    // back after 1.2 seconds of frames have run.
    ChallengeConfirmDialog* openCard(const std::string& rowText, int best, Requester* requester) {
        EventData* data = EventData::create();
        data->m_dialogId = 20008;
        data->m_parent = m_scene;
        data->m_param1 = best;
        data->m_json = rowText;
        if (requester) data->m_callBack1.set(requester, &Requester::accept);
        auto* card = dynamic_cast<ChallengeConfirmDialog*>(DialogManager::getInstance()->createDialog(data));
        harness().stepSeconds(1.2f);
        return card;
    }
    static std::string labelText(ChallengeConfirmDialog* card, int tag) {
        auto* label = dynamic_cast<engine::Label*>(
            card->m_box->getChildByTag(ChallengeConfirmDialog::TAG_CARD)->getChildByTag(tag));
        return label ? label->getString() : std::string("<none>");
    }
    // Compares pointers without touching the node, so it may be asked about a card that closing
    // has already freed. Only direct children of the scene count.
    bool onScene(engine::Node* node) const {
        for (engine::Node* child : m_scene->getChildren())
            if (child == node) return true;
        return false;
    }
};

TEST_F(ChallengeConfirmDialogTest, BothSidesShowNameAndScore) {
    struct Case {
        const char* what;
        std::string ownName;
        std::string row;
        int best;
        std::string rivalName;
        std::string ownScore;
        std::string rivalScore;
    };
    const std::string noName = "no_name";
    // The own name is shown as stored even when empty, while an empty rival name gets the
    // placeholder. A row that cannot be parsed gives the placeholder and a score of 0. Scores are
    // grouped by thousands, as in 1,234,567.
    const Case cases[] = {
        {"plain", "Me", jsonText(rival(9, "Bob", 1234567)), 800, "Bob", "800", "1,234,567"},
        {"empty rival name", "Me", jsonText(rival(9, "", 5)), 0, noName, "0", "5"},
        {"empty own name stays empty", "", jsonText(rival(9, "Bob", 5)), 12, "Bob", "12", "5"},
        {"malformed row", "Me", "{oops", 3, noName, "3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name has to be in the user record before the card is opened, since the own side is
        // taken from there.
        user()->m_roleName = c.ownName;
        ChallengeConfirmDialog* card = openCard(c.row, c.best, nullptr);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(labelText(card, ChallengeConfirmDialog::TAG_NAME), c.ownName);
        // The own side uses the base tag and the rival's side the next one; names, scores and
        // heads all follow this.
        EXPECT_EQ(labelText(card, ChallengeConfirmDialog::TAG_NAME + 1), c.rivalName);
        EXPECT_EQ(labelText(card, ChallengeConfirmDialog::TAG_SCORE), c.ownScore);
        EXPECT_EQ(labelText(card, ChallengeConfirmDialog::TAG_SCORE + 1), c.rivalScore);
        EXPECT_NE(card->m_box->getChildByTag(ChallengeConfirmDialog::TAG_HEAD), nullptr);
        EXPECT_NE(card->m_box->getChildByTag(ChallengeConfirmDialog::TAG_HEAD + 1), nullptr);
        // Closed in each round, so the next case does not open on top of this card.
        card->close(false);
    }
}

TEST_F(ChallengeConfirmDialogTest, TheChallengeButtonAcceptsOnceTheCrossAndOutsideOnlyClose) {
    engine::RefPtr<Requester> requester(Requester::make());
    // make() hands over one reference and the RefPtr takes its own; releasing the first leaves the
    // RefPtr as the owner here.
    requester->release();

    ChallengeConfirmDialog* card = openCard(jsonText(rival(9, "Bob", 10)), 1, requester.get());
    harness().tap(engine::Vec2(100, 100));  // outside the box: auto-close is off
    EXPECT_TRUE(onScene(card));
    tapNode(card->m_closeButton);
    EXPECT_FALSE(onScene(card));
    EXPECT_EQ(requester->accepted, 0);

    card = openCard(jsonText(rival(9, "Bob", 10)), 1, requester.get());
    // Holds the card past its closing, so that the second close below is called on a living
    // object.
    engine::RefPtr<ChallengeConfirmDialog> held(card);
    const engine::Vec2 button = centreOf(card->m_challengeButton);
    harness().tap(button);
    EXPECT_EQ(requester->accepted, 1);
    EXPECT_FALSE(onScene(card));
    card->close(true);  // a second close of the same card does nothing
    EXPECT_EQ(requester->accepted, 1);
}

TEST_F(ChallengeConfirmDialogTest, AFreedRequesterIsNotCalled) {
    Requester* requester = Requester::make();
    ChallengeConfirmDialog* card = openCard(jsonText(rival(9, "Bob", 10)), 1, requester);
    // This drops the reference from make(). The counter cannot be read afterwards, so the test
    // checks only that the tap still closes the card.
    requester->release();
    tapNode(card->m_challengeButton);
    EXPECT_FALSE(onScene(card));
}

}  // namespace
