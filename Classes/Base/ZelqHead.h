#pragma once
// Another player's avatar from a web address. It shows the default head at once, downloads the
// picture once per address into writable "head/ZelqGame_<uid>", and remembers in the key-value
// store (key: the address without '.', ':', '/' and '&'; value: the uid) which addresses are
// cached, so later rows show the file without a request.
#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class ZelqHead : public engine::Sprite {
public:
    static constexpr const char* DEFAULT_HEAD = "ui_gonggong_touxiang_1.png";
    // The scale of a downloaded picture.
    static constexpr float HEAD_SCALE = 1.6f;

    // The default head (an empty sprite when its frame is missing).
    static ZelqHead* create();

    // Shows the avatar of `url` for player `uid`: the cached file, else a download.
    void setData(const std::string& url, int uid);

    // The cached file when the index holds it for this uid, else a download.
    void checkHeadCache();
    bool checkCacheFileExist();
    // The index has no entry for the address, or one for another player's file.
    bool checkIsNeedUpdateHeadCache();
    // GET of the address; only http and https addresses are fetched. The request keeps this
    // avatar alive until its reply has been handled, so a row closed meanwhile does not end it.
    void networkRequest(const std::string& url);
    void networkResponse(engine::HttpClient* client, engine::HttpResponse* response);

    int getUid() const { return m_uid; }
    const std::string& getUrl() const { return m_url; }
    const std::string& getCachePath() const { return m_path; }
    // A download was sent and its reply has not come yet.
    bool isDownloading() const { return m_downloading; }

    ZelqHead() = default;

private:
    // Shows the picture of the file at HEAD_SCALE; `reload` reads a rewritten file afresh instead of
    // the texture cache's copy. False (and nothing changes) when the file is no picture.
    bool showHeadFile(const std::string& path, bool reload);

    int m_uid = -1;
    std::string m_url;
    std::string m_path;
    bool m_downloading = false;
};
