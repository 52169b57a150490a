#include "Base/ZelqHead.h"

#include <cctype>

#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace {

// Case-insensitive "http://" or "https://": anything else (file:, ftp:, a bare path) could
// read or reach what an avatar address has no business with.
bool isWebAddress(const std::string& url) {
    auto startsWith = [&url](const char* prefix) {
        size_t i = 0;
        for (; prefix[i]; ++i) {
            if (i >= url.size()) return false;
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string headDirectory() { return engine::FileUtils::getInstance()->getWritablePath() + "head/"; }

}  // namespace

ZelqHead* ZelqHead::create() {
    auto* head = new ZelqHead();
    head->autorelease();
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(DEFAULT_HEAD);
    if (!frame || !head->initWithSpriteFrame(frame)) head->init();
    return head;
}

void ZelqHead::setData(const std::string& url, int uid) {
    m_url = url;
    m_uid = uid;
    checkHeadCache();
}

void ZelqHead::checkHeadCache() {
    if (m_url.empty()) return;
    m_path = headDirectory() + ZelqData::getInstance()->getQQHeadAllPath(m_uid);
    if (checkCacheFileExist() && !checkIsNeedUpdateHeadCache() && showHeadFile(m_path, false)) return;
    // Not cached, cached for another player, or a file that is no picture: fetch it again.
    networkRequest(m_url);
}

bool ZelqHead::checkCacheFileExist() { return !m_path.empty() && engine::FileUtils::getInstance()->isFileExist(m_path); }

bool ZelqHead::checkIsNeedUpdateHeadCache() {
    const std::string key = Tools::getInstance()->formatHeadUrlToKey(m_url);
    const int cachedFor = ZelqData::getInstance()->getNativeInteger(key, StoreKey::AVATAR_NOT_CACHED);
    // The file is named by uid: an entry made for another uid says nothing about this file.
    return cachedFor == StoreKey::AVATAR_NOT_CACHED || cachedFor != m_uid;
}

void ZelqHead::networkRequest(const std::string& url) {
    if (!isWebAddress(url)) {
        engine::logOnce("avatar-scheme:" + url, engine::LogLevel::Warn, "main", "avatar address is not http(s): %s",
                        url.c_str());
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(Tools::getInstance()->formatHeadUrlToKey(url));
    request->setResponseCallback(this, &ZelqHead::networkResponse);
    m_downloading = true;
    engine::HttpClient::getInstance()->send(request);
}

void ZelqHead::networkResponse(engine::HttpClient*, engine::HttpResponse* response) {
    m_downloading = false;
    if (!response || !response->isSucceed() || !response->getHttpRequest()) return;
    const std::vector<char>* body = response->getResponseData();
    const std::string data(body->begin(), body->end());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = headDirectory();
    if (!files->isDirectoryExist(dir) && !files->createDirectory(dir)) {
        ELOG_WARN("main", "cannot create the avatar folder %s", dir.c_str());
        return;
    }
    const std::string path = dir + ZelqData::getInstance()->getQQHeadAllPath(m_uid);
    if (!files->writeStringToFile(data, path)) {
        ELOG_WARN("main", "cannot write the avatar file %s", path.c_str());
        return;
    }
    m_path = path;
    // A body that is no picture (an error page served with 200) must not be remembered as this
    // player's head: the next row would show it blank instead of trying again.
    if (!showHeadFile(path, true)) {
        files->removeFile(path);
        return;
    }
    ZelqData::getInstance()->setNativeInteger(response->getHttpRequest()->getTag(), m_uid);
}

bool ZelqHead::showHeadFile(const std::string& path, bool reload) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    engine::Texture2D* texture = reload ? cache->reloadTexture(path) : cache->addImage(path);
    if (!texture) return false;
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(texture);
    if (!frame) return false;
    setSpriteFrame(frame);
    setScale(HEAD_SCALE);
    return true;
}
