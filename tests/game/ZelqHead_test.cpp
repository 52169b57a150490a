// ZelqHead: the default head, one download per address from a loopback server, the "head/"
// cache and its index in the key-value store, failures, and rewritten files.
#include <gtest/gtest.h>
#include <httplib.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqHead.h"
#include "engine/network/HttpClient.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A PNG of w x h pixels as bytes.
std::string pngBytes(const std::string& dir, int w, int h) {
    // Each call writes the same made.png in dir, reads it back as raw bytes and deletes it before
    // returning, so no picture file is left among those a test looks at.
    const std::string path = dir + "/made.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The surface keeps its bytes in the order R, G, B, A. On a little-endian machine the value is
    // stored as 00 FF 00 FF, which is opaque green.
    SDL_FillRect(surface, nullptr, 0xFF00FF00u);
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    fs::remove(path);
    return bytes.str();
}

// Serves bodies set by the test on a free loopback port and counts the requests per path.
class AvatarServer {
public:
    AvatarServer() {
        // The pattern catches every path, so an address nobody served still reaches this handler
        // and gets the 404. Handlers run on the server's own threads while the test calls serve()
        // and hits(), which is why both maps are used under the lock.
        m_server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted before the lookup, so requests that end in a 404 are counted as well.
            ++m_hits[req.path];
            auto it = m_bodies.find(req.path);
            if (it == m_bodies.end()) {
                res.status = 404;
                res.set_content("no such avatar", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port picked by the system is already
        // known when url() first needs it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AvatarServer() {
        // stop() makes listen_after_bind() return and the thread can then be joined. Destroying a
        // std::thread that is still joinable would end the program.
        m_server.stop();
        m_thread.join();
    }
    void serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bodies[path] = body;
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Indexing the map adds a zero for a path that was never requested, so the answer is 0
        // then. This is also why the method cannot be const.
        return m_hits[path];
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
    std::map<std::string, int> m_hits;
};

class ZelqHeadTest : public ::testing::Test {
protected:
    // Every test gets its own directory for resources, downloads and the store, so no cached head
    // or index entry carries over from one test to the next.
    void SetUp() override {
        // mkdtemp replaces the X letters in place, so the pattern has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvel-head-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir + "/res");
        FileUtils::getInstance()->setResourceRoot(m_dir + "/res");
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        m_harness = std::make_unique<engine::testing::Harness>();
        m_scene = Scene::create();
        m_harness->runScene(m_scene);

        // The default head: a 96 x 96 frame.
        const std::string head = m_dir + "/res/head.png";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before addImage reads it.
        std::ofstream(head, std::ios::binary) << pngBytes(m_dir, 96, 96);
        Texture2D* texture = TextureCache::getInstance()->addImage(head);
        ASSERT_NE(texture, nullptr);
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture), ZelqHead::DEFAULT_HEAD);

        // The two pictures differ in size, and from the default head's 96 x 96, so a test can tell
        // by the content size alone which one a head shows.
        m_small = pngBytes(m_dir, 8, 8);
        m_wide = pngBytes(m_dir, 16, 4);
        m_server.serve("/a.png", m_small);
        m_server.serve("/b.png", m_wide);
        // Answered with a success status, so a head can turn it down only by looking at the body.
        m_server.serve("/page", "<html>not a picture</html>");
    }
    void TearDown() override {
        // A reply writes a cache file and an index entry and changes what a head shows. The client
        // that delivers replies is therefore destroyed before the harness, the caches and the
        // store, and the directory goes last.
        HttpClient::destroyInstance();
        m_harness.reset();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        KeyValueStore::destroyInstance();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }

    ZelqHead* row(const std::string& url, int uid) {
        ZelqHead* head = ZelqHead::create();
        // The scene holds the head from here on, so the plain pointer returned stays valid until
        // the test removes the head or the scene goes.
        m_scene->addChild(head);
        head->setData(url, uid);
        return head;
    }
    // Frames until no head is waiting for its reply.
    void settle(std::initializer_list<ZelqHead*> heads) {
        // The time limit turns a reply that never comes into a failed test instead of an endless
        // loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        auto waiting = [&] {
            for (ZelqHead* head : heads)
                if (head->isDownloading()) return true;
            return false;
        };
        while (waiting() && std::chrono::steady_clock::now() < deadline) {
            // The test drives the frames itself, and the short sleep leaves the server and the
            // client time to work between them.
            m_harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(waiting()) << "no reply in time";
        m_harness->step();
    }
    std::string cacheFile(int uid) const { return m_dir + "/data/head/ZelqGame_" + std::to_string(uid); }
    static int indexOf(const std::string& url) {
        // The fallback value makes an address without an entry read as AVATAR_NOT_CACHED, so
        // callers can compare against one constant in both cases.
        return KeyValueStore::getInstance()->getIntegerForKey(Tools::getInstance()->formatHeadUrlToKey(url),
                                                              StoreKey::AVATAR_NOT_CACHED);
    }
    static Size shownSize(ZelqHead* head) { return head->getContentSize(); }
    static bool isDefault(ZelqHead* head) {
        // The content size does not include the node's scale. A default head is 96 x 96 at scale
        // 1, while a downloaded one keeps its picture's pixel size and is drawn at HEAD_SCALE.
        return head->getScale() == 1.0f && shownSize(head).width == 96 && shownSize(head).height == 96;
    }
    static bool shows(ZelqHead* head, float w, float h) {
        return head->getScale() == ZelqHead::HEAD_SCALE && shownSize(head).width == w && shownSize(head).height == h;
    }

    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    // As a member of the fixture the server starts before SetUp and stops after TearDown, so it is
    // still listening while the client is being destroyed.
    AvatarServer m_server;
    std::string m_small, m_wide;
};

TEST_F(ZelqHeadTest, DownloadsOnceAndIndexesTheAddress) {
    const std::string url = m_server.url("/a.png");
    ZelqHead* first = row(url, 7);
    EXPECT_TRUE(isDefault(first));
    // The default head is on show from the moment setData returns, and stays until the reply has
    // been handled.
    EXPECT_TRUE(first->isDownloading());
    settle({first});
    EXPECT_TRUE(shows(first, 8, 8));
    EXPECT_EQ(m_server.hits("/a.png"), 1);

    // The body as served, under the uid's name, indexed by the address without . : / &.
    std::ifstream in(cacheFile(7), std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str(), m_small);
    const std::string key = "http127001" + std::to_string(m_server.port()) + "apng";
    EXPECT_EQ(Tools::getInstance()->formatHeadUrlToKey(url), key);
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey(key, -1), 7);

    ZelqHead* second = row(url, 7);
    // With both the index entry and the file in place, setData shows the picture at once and needs
    // no frame in between.
    EXPECT_FALSE(second->isDownloading());
    EXPECT_TRUE(shows(second, 8, 8));
    // A few frames pass before counting again, so a request started by mistake would have a chance
    // to reach the server.
    m_harness->step(5);
    EXPECT_EQ(m_server.hits("/a.png"), 1);
}

TEST_F(ZelqHeadTest, TwoRowsCreatedTogetherBothDownloadAndShowTheFile) {
    const std::string url = m_server.url("/a.png");
    ZelqHead* one = row(url, 3);
    // The second setData runs before any frame has handled the first reply, so it finds no index
    // entry either and sends its own request. Both replies write the same file and the same entry.
    ZelqHead* two = row(url, 3);
    settle({one, two});
    EXPECT_EQ(m_server.hits("/a.png"), 2);
    EXPECT_TRUE(shows(one, 8, 8));
    EXPECT_TRUE(shows(two, 8, 8));
    EXPECT_EQ(indexOf(url), 3);
}

TEST_F(ZelqHeadTest, FailedReplyKeepsTheDefaultAndReleasesTheHead) {
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {{"/missing.png", "404"}, {"/page", "a body that is no picture"}};
    for (const Case& c : cases) {
        ZelqHead* head = ZelqHead::create();
        // This head has no parent. The test's own reference keeps it alive, which makes the
        // reference count readable before, during and after the request.
        head->retain();
        m_harness->step();  // out of the frame's pool: only this test holds it
        const unsigned before = head->getReferenceCount();
        head->setData(m_server.url(c.path), 11);
        EXPECT_GT(head->getReferenceCount(), before) << c.why;  // kept alive while the request runs
        settle({head});
        // Back to the earlier count: the reference taken for the request is dropped after a
        // failure too, otherwise the head would leak.
        EXPECT_EQ(head->getReferenceCount(), before) << c.why;
        EXPECT_TRUE(isDefault(head)) << c.why;
        EXPECT_FALSE(fs::exists(cacheFile(11))) << c.why;
        EXPECT_EQ(indexOf(m_server.url(c.path)), StoreKey::AVATAR_NOT_CACHED) << c.why;
        head->release();
    }
}

TEST_F(ZelqHeadTest, RowClosedDuringTheDownloadStillLandsInTheCache) {
    const std::string url = m_server.url("/a.png");
    ZelqHead* head = row(url, 5);
    // A weak reference sees the head being freed without keeping it alive, which a plain pointer
    // could not tell.
    WeakRef<ZelqHead> watch(head);
    head->removeFromParent();
    m_harness->step();  // the frame's pool has let go too: only the request holds it now
    ASSERT_TRUE(watch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (watch && std::chrono::steady_clock::now() < deadline) {
        m_harness->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(watch) << "freed once its reply was handled";
    // The reply is processed in full although no scene shows the head any more, so the next row
    // for this address finds it cached.
    EXPECT_EQ(indexOf(url), 5);
    EXPECT_TRUE(fs::exists(cacheFile(5)));
}

TEST_F(ZelqHeadTest, OnlyWebAddressesAreFetched) {
    // The entry "/a.png" is a path the server does answer, so it is the absent scheme that stops
    // it here.
    const char* addresses[] = {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "/a.png", "javascript:alert(1)", ""};
    for (const char* address : addresses) {
        ZelqHead* head = row(address, 21);
        // The refusal is decided inside setData, so it can be checked without running a frame.
        EXPECT_FALSE(head->isDownloading()) << address;
        EXPECT_TRUE(isDefault(head)) << address;
    }
    m_harness->step(3);
    EXPECT_FALSE(fs::exists(cacheFile(21)));
    // Scheme letters in either case are fine.
    ZelqHead* upper = row("HTTP://127.0.0.1:" + std::to_string(m_server.port()) + "/a.png", 22);
    settle({upper});
    EXPECT_TRUE(shows(upper, 8, 8));
}

// The file of a uid is rewritten by a download for another address: rows show the new picture,
// not the texture cached from the old file.
TEST_F(ZelqHeadTest, RewrittenFileShowsItsNewPicture) {
    ZelqHead* old = row(m_server.url("/a.png"), 9);
    settle({old});
    ASSERT_TRUE(shows(old, 8, 8));

    // Both addresses use uid 9 and so the same file, ZelqGame_9. The second body overwrites the
    // first while the texture of the 8 x 8 picture may still be cached under that path.
    ZelqHead* changed = row(m_server.url("/b.png"), 9);
    settle({changed});
    EXPECT_TRUE(shows(changed, 16, 4));
    // Nothing is settled here: this row has to take the new picture straight from the cache, and
    // the request count below confirms it.
    EXPECT_TRUE(shows(row(m_server.url("/b.png"), 9), 16, 4));
    // This lookup goes by uid alone, with no address, and has to find the rewritten file as well.
    Sprite* fromTools = Tools::getInstance()->getHeadSpriteForUid(9);
    EXPECT_EQ(fromTools->getContentSize().width, 16);
    EXPECT_EQ(m_server.hits("/b.png"), 1);
}

TEST_F(ZelqHeadTest, IndexOrFileMissingCountsAsNotCached) {
    const std::string url = m_server.url("/a.png");
    settle({row(url, 4)});
    ASSERT_EQ(m_server.hits("/a.png"), 1);

    fs::remove(cacheFile(4));  // index without its file
    // The entry still says 4, but with its file gone the head downloads again and writes the file
    // anew.
    settle({row(url, 4)});
    EXPECT_EQ(m_server.hits("/a.png"), 2);

    KeyValueStore::getInstance()->deleteValueForKey(Tools::getInstance()->formatHeadUrlToKey(url));  // file without index
    ZelqHead* again = row(url, 4);
    settle({again});
    EXPECT_EQ(m_server.hits("/a.png"), 3);
    EXPECT_TRUE(shows(again, 8, 8));
    EXPECT_EQ(indexOf(url), 4);
}

// The index names the uid whose file holds the address; another uid's file of another picture
// must not be shown for it.
TEST_F(ZelqHeadTest, AnIndexEntryOfAnotherUidIsNotThisUidsFile) {
    const std::string a = m_server.url("/a.png");
    settle({row(a, 1)});
    settle({row(m_server.url("/b.png"), 2)});
    // Now file 1 holds picture a, file 2 holds picture b, and the index maps a to 1. Asked for a
    // with uid 2, the head finds 1 in the index, which is not its uid, and downloads instead of
    // showing the 16 x 4 picture.
    ZelqHead* head = row(a, 2);
    EXPECT_TRUE(head->isDownloading());
    settle({head});
    EXPECT_TRUE(shows(head, 8, 8));
    // The entry moves to the uid that downloaded last. There is one per address, so uid 1 no
    // longer counts as cached for it.
    EXPECT_EQ(indexOf(a), 2);
}

}  // namespace
