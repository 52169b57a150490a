// NoticeUI, the notice marquee: its requests, the order of its queue, one notice run from slide-in
// to slide-out, the repeat count and the timed requests and re-queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/NoticeUI.h"
#include "HttpsTestSupport.h"
#include "engine/nodes/Layer.h"

using namespace engine;

namespace {

// Drives the strip through its internals: the tests put a strip in the scene, feed it server
// answers as "1029" events or set its state directly, step the harness, then look at the queue,
// the label and the recorded "1027" requests. The request's param1 and the answer's m_param1 carry
// the same type number, 0 for the full lists and 4 for the running notices. The recorder has to
// exist before make(), since a new strip sends its first request at once.
class NoticeUITest : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        // Made after the environment and dropped before it in TearDown, so the recorder never
        // outlives the environment it listens in.
        m_requests = std::make_unique<https_test::Recorder>(std::vector<std::string>{"1027"});
    }
    void TearDown() override {
        m_requests.reset();
        ClientEnv::TearDown();
    }

    NoticeUI* make() {
        NoticeUI* strip = NoticeUI::create();
        m_scene->addChild(strip);
        return strip;
    }
    // The answer takes effect before post returns: the tests check the queue right afterwards,
    // with no frame stepped in between.
    void answer(int type, const std::string& payload) {
        EventData* data = EventData::create();
        data->m_param1 = type;
        data->m_json = payload;
        post("1029", data);
    }
    static std::vector<std::string> contents(const NoticeUI* strip) {
        std::vector<std::string> out;
        for (const Json::Value& notice : strip->m_queue) out.push_back(notice["content"].asString());
        return out;
    }
    // The type-0 answer as the server sends it: four one-member objects.
    static const char* allNotices() {
        return R"([{"userNoticeList":[{"content":"update"}]},
                   {"scrollSystemNoticeListOne":[{"content":"s1","repeatnum":2},{"content":"s2"}]},
                   {"scrollSystemNoticeListTwo":[{"content":"t1","repeatnum":1},{"content":"t2"}]},
                   {"scrollUserNoticeList":[{"content":"u1"}]}])";
    }

    std::unique_ptr<https_test::Recorder> m_requests;
};

}  // namespace

TEST_F(NoticeUITest, AsksForAllNoticesAndOrdersTheQueue) {
    NoticeUI* strip = make();
    ASSERT_EQ(m_requests->count("1027"), 1u);
    EXPECT_EQ(m_requests->of("1027")[0].param1, 0);
    EXPECT_FALSE(strip->m_strip->isVisible());
    EXPECT_EQ(strip->m_strip->getContentSize(), Size(1280, 33));
    EXPECT_EQ(strip->m_strip->getOpacity(), 128);

    answer(2, allNotices());  // another type: ignored
    EXPECT_TRUE(strip->m_queue.empty());
    EXPECT_FALSE(strip->m_loaded);

    answer(0, allNotices());
    EXPECT_TRUE(strip->m_loaded);
    // No frame has run, so nothing has been taken off the queue yet. The first entry of list two
    // leads, list one follows whole, then the user list; "t2" and "update" are not queued.
    EXPECT_EQ(contents(strip), std::vector<std::string>({"t1", "s1", "s2", "u1"}));

    answer(4, R"([{"content":"r1"},"junk",{"content":"r2"}])");
    // A type-4 answer is a bare array and its notices join the end of the queue; the string entry
    // is skipped without losing "r2" behind it.
    EXPECT_EQ(contents(strip), std::vector<std::string>({"t1", "s1", "s2", "u1", "r1", "r2"}));
}

TEST_F(NoticeUITest, NothingRunsBeforeTheListsArrive) {
    NoticeUI* strip = make();
    // Pushed past answer(), so m_loaded stays false and is what holds this notice back.
    strip->m_queue.push_back(Json::Value(Json::objectValue));
    strip->m_queue.back()["content"] = "early";
    harness().step(10);
    EXPECT_FALSE(strip->m_strip->isVisible());
    EXPECT_EQ(strip->m_frameCount, 0);
}

TEST_F(NoticeUITest, ANoticeSlidesInRunsItsRepeatsAndSlidesOut) {
    NoticeUI* strip = make();
    // The empty objects keep list one in the second place of the array, where the strip looks for
    // it.
    answer(0, R"([{},{"scrollSystemNoticeListOne":[{"content":"hello runners","repeatnum":2},{"content":"next"}]},{},{}])");
    harness().step();
    EXPECT_TRUE(strip->m_strip->isVisible());
    EXPECT_FALSE(strip->m_idle);
    EXPECT_EQ(strip->m_label->getString(), "hello runners");
    EXPECT_EQ(contents(strip), std::vector<std::string>({"next"}));
    harness().stepSeconds(0.3f);
    EXPECT_EQ(strip->m_strip->getPosition(), Vec2(0, 0));

    const float width = strip->m_label->getContentSize().width;
    // Seconds for one pass: a text 200 px wide takes 200 / 100 + 8 = 10 s. With repeatnum 2 the
    // notice needs two of these plus the slides.
    const float pass = width / 100 + 8;
    // Half-way through the first pass the text is on its way left.
    harness().stepSeconds(pass / 2);
    EXPECT_LT(strip->m_label->getPosition().x, 1300);
    EXPECT_GT(strip->m_label->getPosition().x, -width - 20);
    // Still running the second pass...
    harness().stepSeconds(pass);
    EXPECT_FALSE(strip->m_idle);
    // ...then out, hidden, and the next notice takes its turn.
    harness().stepSeconds(pass / 2 + 0.5f);
    harness().step(2);
    EXPECT_EQ(strip->m_label->getString(), "next");
    EXPECT_TRUE(strip->m_queue.empty());
}

TEST_F(NoticeUITest, SetNoticeIgnoresEmptyTextAndClampsTheRepeatCount) {
    NoticeUI* strip = make();
    strip->setNotice("", 3);
    EXPECT_TRUE(strip->m_idle);
    EXPECT_FALSE(strip->m_strip->isVisible());

    // All three counts must end in a single pass. Taken as it stands, 11 would still be running
    // when the idle check comes.
    for (int times : {0, 11, -1}) {
        strip->setNotice("x", times);
        const float pass = strip->m_label->getContentSize().width / 100 + 8;
        // One pass and the slide-out, then idle again.
        harness().stepSeconds(pass + 0.6f);
        harness().step(2);
        EXPECT_TRUE(strip->m_idle) << times;
        EXPECT_FALSE(strip->m_strip->isVisible()) << times;
    }
}

TEST_F(NoticeUITest, AsksForRunningNoticesEvery7200FramesAndRequeuesTheSecondList) {
    NoticeUI* strip = make();
    answer(0, R"([{},{},{"scrollSystemNoticeListTwo":[{"content":"again"}]},{}])");
    strip->m_queue.clear();
    strip->m_idle = false;  // keep the queue still, as while a notice runs
    m_requests->clear();
    // The first step counts to 7199 and asks nothing; the second reaches 7200 and sends the type-4
    // request.
    strip->m_frameCount = 7198;
    harness().step(1);
    EXPECT_EQ(m_requests->count("1027"), 0u);
    harness().step(1);
    ASSERT_EQ(m_requests->count("1027"), 1u);
    EXPECT_EQ(m_requests->of("1027")[0].param1, 4);

    // One step past 18000 wraps the counter to 0 and puts the kept entry of list two back,
    // although the queue was cleared after the answer.
    strip->m_frameCount = 18000;
    harness().step(1);
    EXPECT_EQ(strip->m_frameCount, 0);
    EXPECT_EQ(contents(strip), std::vector<std::string>({"again"}));
    // Frame 0 is a multiple of 7200 as well.
    EXPECT_EQ(m_requests->count("1027"), 2u);
}
