/*
 * Keeps the player's profile in step in three places: the fields in memory, a JSON record in the
 * key-value store, and the server, told through "1018" messages. Construction loads the stored
 * record or sets up a new guest; a login reply then replaces the fields and lists and saves them
 * together. The saving setters change a field, write the whole record and post the new total, in
 * that order. Password and md5key are sealed on each save and opened on load, with a key file that
 * a background thread may still be writing. Cached challenge lists tie a run to its rival.
 */
#include "Base/GameUserData.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>

#include "Base/EventData.h"
#include "Base/GameAchievementData.h"
#include "Base/GameConfigs.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameTechData.h"
#include "Base/JsonReader.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

// ---- Free JSON helpers ----

template <>
void fromString<Json::Value>(const std::string& text, Json::Value& value) {
    // A parse error leaves null (the caller checks the value's type).
    engine::parseJson(text, &value, "JSON text");
}

template <>
std::string toString<Json::Value>(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    return Json::writeString(builder, value);
}

namespace safeJson {

bool parse(const std::string& text, Json::Value& value, const std::string& what) {
    return engine::parseJson(text, &value, what);
}

// Gives a reference into the object, or to one shared null when the object is no object or lacks
// the name, so lookups can be chained without checks. Nothing is inserted. The reference is good
// only as long as the object lives unchanged.
const Json::Value& member(const Json::Value& object, const char* name) {
    static const Json::Value null;
    if (!object.isObject()) return null;
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : null;
}

// Numbers outside the int range saturate instead of making jsoncpp throw: 3000000000 gives
// INT_MAX, and -2.7 is cut to -2. The order matters, since a value that fits an int is taken by
// the first test and the later integer tests see only what is too large or too small.
int toInt(const Json::Value& value, int fallback) {
    if (value.isInt()) return value.asInt();
    if (value.isUInt() || value.isUInt64()) return INT_MAX;
    if (value.isInt64()) return value.asInt64() < 0 ? INT_MIN : INT_MAX;
    if (value.isDouble()) {
        double d = value.asDouble();
        if (std::isnan(d)) return fallback;
        if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(d);
    }
    if (value.isBool()) return value.asBool() ? 1 : 0;
    if (value.isString()) return Tools::getInstance()->stringToInt(value.asString());
    return fallback;
}

double toDouble(const Json::Value& value, double fallback) {
    if (value.isNumeric()) return value.asDouble();
    if (value.isBool()) return value.asBool() ? 1.0 : 0.0;
    // strtod reads the leading number and gives 0 for a text without one, so the fallback is not
    // used for strings.
    if (value.isString()) return std::strtod(value.asCString(), nullptr);
    return fallback;
}

// A number is true unless it is 0. Strings are not interpreted: even "true" gives the fallback.
bool toBool(const Json::Value& value, bool fallback) {
    if (value.isBool()) return value.asBool();
    if (value.isNumeric()) return value.asDouble() != 0.0;
    return fallback;
}

// Numbers and booleans are turned into text, so an account sent as 12 and one sent as "12" read
// the same.
std::string toText(const Json::Value& value, const std::string& fallback) {
    if (value.isString()) return value.asString();
    if (value.isNumeric() || value.isBool()) return value.asString();
    return fallback;
}

int memberInt(const Json::Value& object, const char* name, int fallback) { return toInt(member(object, name), fallback); }

bool memberBool(const Json::Value& object, const char* name, bool fallback) {
    return toBool(member(object, name), fallback);
}

std::string memberText(const Json::Value& object, const char* name, const std::string& fallback) {
    return toText(member(object, name), fallback);
}

// Whatever the text holds, the result is an object, so callers can assign members by name; jsoncpp
// would throw on an array or a string.
Json::Value objectFromText(const std::string& text) {
    Json::Value value;
    parse(text, value);
    if (!value.isObject()) value = Json::Value(Json::objectValue);
    return value;
}

}  // namespace safeJson

namespace {

const char* const kLogTag = "profile";
// Collectibles are numbered 1-40; anything far beyond that is a caller's mistake, not a reason
// to grow the stored array without bound.
const int kMaxCollect = 1000;
// Scenes of the per-scene pet record.
const int kMaxScene = 16;

int clampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The range is tested before the cast because casting NaN or a double outside the int range is
// undefined.
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Adds in 64 bits and clamps: INT_MAX and 1 give INT_MAX, not a negative number.
int addSaturated(int a, int b) { return clampToInt(static_cast<long long>(a) + b); }

engine::KeyValueStore* store() { return engine::KeyValueStore::getInstance(); }

// The flush belongs to each write, so a record is handed on before the caller sends or announces
// anything about it.
void writeAndFlush(const char* key, const std::string& text) {
    store()->setStringForKey(key, text);
    store()->flush();
}

void postLocal(const char* name, engine::Ref* object) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

// ---- Protected form of the two credentials ----
// The password and md5key the server hands out are not kept in clear text in the store: they are
// sealed with AES-256-GCM (libcrypto) under a key kept in its own file in the writable directory
// (mode 0600), never in the store itself: "enc2:" + hex(nonce | ciphertext | tag). The older
// form "enc1:" (ChaCha20 with a check word, no integrity) is still read, and the record is then
// rewritten; a text without a prefix is a clear-text record of an older build, read as it stands.

const char* const kSealedPrefix = "enc2:";
const char* const kLegacyPrefix = "enc1:";
const char* const kKeyFile = "credentials.key";
const char* const kLegacyCheck = "KRV1";
// Goes into the tag of each sealed credential but is not stored with it. Changing this text makes
// the credentials sealed so far unreadable.
const char* const kAad = "korvel credential";
// With the tag this adds 28 bytes to a credential. An 8-byte password takes 36 bytes, so 72 hex
// digits and 77 characters with the prefix.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherKey = std::array<uint8_t, 32>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Taken as unsigned, because a negative char would give a negative index after the shift.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Accepts both letter cases and refuses an odd length or any other character. On false the output
// may hold the bytes decoded so far; an empty text succeeds with no bytes, so callers check the
// size themselves.
bool fromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]);
        int lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>((hi << 4) | lo);
    }
    return true;
}

std::string keyPath() { return engine::FileUtils::getInstance()->getWritablePath() + kKeyFile; }

// The key read last, kept with its file open. A profile save seals two credentials, and a key read
// the disk had to serve (its page gone from the cache on a busy machine) held up a frame for tens
// of milliseconds. Each use still looks the path up, which the open file keeps in memory, and reads
// the file again when another file or a changed one is there. The key is only kept once its file
// has not been written for a while: a change made within the file system's clock step would leave
// the times as they were, and a file that old cannot be changed without them moving.
struct KeptKey {
    std::string path;
    // Is -1 while no key is kept. The open descriptor also keeps the file's inode in use, so its
    // number cannot pass to a new file and fool sameFile.
    int fd = -1;
    struct stat file {};
    CipherKey key{};
};
// Guards g_keptKey, including the descriptor in it.
std::mutex g_keptKeyLock;
KeptKey g_keptKey;
constexpr time_t kSettledSeconds = 2;

// Device and inode tell whether it is the same file, size and times whether it was changed. The
// change time is compared too, because it moves even when the modification time is set back.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The key of the writable directory in use. A path that is not a regular file (a directory, a
// link) or holds anything but a key counts as no key.
bool readKey(CipherKey& key) {
    const std::string path = keyPath();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    // A key file holds 64 hex digits; the limit matches what the buffer below can take.
    if (!S_ISREG(st.st_mode) || st.st_size > 256) return false;
    std::lock_guard<std::mutex> lock(g_keptKeyLock);
    if (g_keptKey.fd >= 0 && g_keptKey.path == path && sameFile(g_keptKey.file, st)) {
        key = g_keptKey.key;
        return true;
    }
    // O_NOFOLLOW repeats the link check at the moment of opening, since the path could have been
    // replaced after lstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    char buffer[257];
    // The details are taken from the open descriptor, not the path, so the times kept belong to
    // the very file the key was read from.
    const ssize_t got = ::fstat(fd, &opened) == 0 ? ::read(fd, buffer, sizeof buffer - 1) : -1;
    std::string bytes;
    // The text must be exactly 32 bytes in hex. Even a newline after the 64 digits makes the
    // length odd and the file count as no key.
    if (got <= 0 || !fromHex(std::string(buffer, static_cast<size_t>(got)), bytes) || bytes.size() != key.size()) {
        ::close(fd);
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), key.begin());
    if (opened.st_mtim.tv_sec + kSettledSeconds < std::time(nullptr)) {
        // The kept record takes over the new descriptor, so the one it held is closed first or it
        // would leak.
        if (g_keptKey.fd >= 0) ::close(g_keptKey.fd);
        g_keptKey = KeptKey{path, fd, opened, key};
    } else {
        ::close(fd);
    }
    return true;
}

bool newKey(CipherKey& key) {
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) == 1) return true;
    ELOG_ERROR(kLogTag, "no random source for the credential key");
    return false;
}

// Writes the key whole or not at all: a temporary file, synced, then renamed over the path (or,
// made ahead of need, linked there unless a key turned up meanwhile). Empty, or what failed.
std::string writeKey(const CipherKey& key, const std::string& path, bool replace) {
    const std::string text = toHex(std::string(key.begin(), key.end()));
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    // O_EXCL refuses an existing file, which is why a leftover of an interrupted write is unlinked
    // above. The mode is set at creation, so the key is at no moment readable by other users.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The sync comes before the file gets its final name; otherwise a crash could leave that name
    // on an empty or partial file. A short write counts as a failure.
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (replace) {
        // A rename replaces the old file in one step, so a reader finds either the old key or the
        // new one.
        written = written && ::rename(temp.c_str(), path.c_str()) == 0;
    } else {
        // Unlike a rename, a link cannot overwrite. EEXIST counts as success: the file already
        // there wins, and this key, which nothing was sealed with yet, is dropped.
        written = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
        if (written) ::unlink(temp.c_str());
    }
    if (written) return "";
    const std::string failed = std::strerror(errno);
    ::unlink(temp.c_str());
    return failed;
}

// Reports success only once the key is on the disk. A key that could not be written must not seal
// anything, because after a restart nothing could open it.
bool makeKey(CipherKey& key) {
    if (!newKey(key)) return false;
    const std::string path = keyPath();
    const std::string failed = writeKey(key, path, true);
    if (!failed.empty()) ELOG_ERROR(kLogTag, "cannot write the credential key %s: %s", path.c_str(), failed.c_str());
    return failed.empty();
}

// Writing the key syncs a file to the disk: tens of milliseconds on a busy one, too long for a
// frame. A profile without a key has it written on a thread of its own as soon as the profile
// exists, long before a login reply brings credentials to seal; sealing waits for it. The thread
// only writes the file (nothing global it could outlive); should it fail, sealing makes the key
// again and reports that.
std::mutex g_keyMaking;
// Holds a result from the start of the writing thread until the first wait collects it.
std::future<std::string> g_keyWritten;

// The lock is held during the wait, so a second caller waits as well instead of finding the future
// already emptied. The failure text is dropped here: sealing then finds no key file and makes one
// itself.
void waitForKeyMaking() {
    std::lock_guard<std::mutex> lock(g_keyMaking);
    if (g_keyWritten.valid()) g_keyWritten.get();
}

void startMakingKey() {
    const std::string path = keyPath();
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return;  // a key, or something in its place for sealing to report
    CipherKey key;
    if (!newKey(key)) return;
    std::lock_guard<std::mutex> lock(g_keyMaking);
    // A std::async future blocks when it is replaced while its thread runs, so an earlier write is
    // collected first and two threads never share the temporary file.
    if (g_keyWritten.valid()) g_keyWritten.get();
    // Key and path are captured by copy because this function returns while the thread is still
    // writing.
    g_keyWritten = std::async(std::launch::async, [key, path] { return writeKey(key, path, false); });
}

// Gives the sealed text, or an empty one when anything fails. An empty credential stays empty,
// without a prefix, and revealCredential reads it back as empty clear text. The wait comes first,
// so that a key still being written is found by readKey and not replaced by a second one.
std::string protectCredential(const std::string& clear) {
    if (clear.empty()) return clear;
    waitForKeyMaking();
    CipherKey key;
    uint8_t nonce[kNonceSize];
    unsigned char tag[kTagSize];
    std::string sealed(clear.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int ignored = 0;
    // The chain stops at the first failure. makeKey runs only when no usable key is found, since a
    // new key makes everything sealed under the old one unreadable. The nonce is drawn anew for
    // each call because GCM must not see the same nonce twice under one key. The first update,
    // without an output buffer, feeds kAad into the tag; the second encrypts. The tag can be
    // fetched only after the final step.
    const bool ok = (readKey(key) || makeKey(key)) && RAND_bytes(nonce, kNonceSize) == 1 && ctx &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), nullptr, &ignored, reinterpret_cast<const unsigned char*>(kAad),
                                      static_cast<int>(std::strlen(kAad))) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&sealed[0]), &length,
                                      reinterpret_cast<const unsigned char*>(clear.data()),
                                      static_cast<int>(clear.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), nullptr, &ignored) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok) {
        // Never fall back to clear text: the credential is then simply not kept.
        ELOG_ERROR(kLogTag, "the credentials cannot be protected; they are not stored");
        return "";
    }
    // revealCredential cuts the bytes apart by this order and these fixed sizes, so both must
    // change together. GCM adds no padding: the middle part is as long as the clear text.
    return kSealedPrefix + toHex(std::string(reinterpret_cast<char*>(nonce), kNonceSize) + sealed +
                                 std::string(reinterpret_cast<char*>(tag), kTagSize));
}

// Tells initNativeData what to do next: Legacy and a non-empty Clear cause the record to be
// rewritten, Sealed needs nothing, and Unreadable gives up the stored profile.
enum class Revealed { Clear, Sealed, Legacy, Unreadable };

// A text shorter than the prefix simply compares unequal.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The clear text of a stored credential, and which form it was kept in.
Revealed revealCredential(const std::string& stored, std::string& clear) {
    // Emptied first, so an unreadable credential leaves no old or partial text with the caller.
    clear.clear();
    const bool legacy = startsWith(stored, kLegacyPrefix);
    if (!legacy && !startsWith(stored, kSealedPrefix)) {
        clear = stored;
        return Revealed::Clear;
    }
    waitForKeyMaking();
    std::string bytes;
    CipherKey key;
    // The least a decoded credential can hold: 12 + 4 = 16 bytes for the older form, 12 + 16 = 28
    // for the present one. Anything shorter is refused before the subtractions below could wrap
    // around.
    const size_t overhead = kNonceSize + (legacy ? std::strlen(kLegacyCheck) : kTagSize);
    const size_t prefix = std::strlen(legacy ? kLegacyPrefix : kSealedPrefix);
    if (!fromHex(stored.substr(prefix), bytes) || bytes.size() < overhead || !readKey(key))
        return Revealed::Unreadable;
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data());
    // The older check word was encrypted together with the text, so it stays in the data. The tag
    // lies outside the ciphertext and is cut off: 36 bytes leave 8.
    std::string data = bytes.substr(kNonceSize, bytes.size() - (legacy ? kNonceSize : overhead));
    std::string out(data.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int ignored = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(&out[0]);
    const auto* inBytes = reinterpret_cast<const unsigned char*>(data.data());
    if (legacy) {
        // ChaCha20 with the block counter starting at 1 (little-endian), then the 96-bit nonce.
        unsigned char iv[16] = {1, 0, 0, 0};
        std::memcpy(iv + 4, nonce, kNonceSize);
        const size_t checkLength = std::strlen(kLegacyCheck);
        // A stream cipher decrypts with any key, so only the check word at the end shows that the
        // key was the right one. The size test above guarantees that there is room for it.
        if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_chacha20(), nullptr, key.data(), iv) != 1 ||
            EVP_DecryptUpdate(ctx.get(), outBytes, &length, inBytes, static_cast<int>(data.size())) != 1 ||
            out.compare(out.size() - checkLength, checkLength, kLegacyCheck) != 0)
            return Revealed::Unreadable;
        clear = out.substr(0, out.size() - checkLength);
        return Revealed::Legacy;
    }
    std::string tag = bytes.substr(bytes.size() - kTagSize);
    // Mirrors the sealing: the same kAad, then the data, then the expected tag. The tag must be
    // set before the final step, which compares it. Until that succeeds the decrypted bytes are
    // unverified, which is why they reach the caller only afterwards.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &ignored, reinterpret_cast<const unsigned char*>(kAad),
                          static_cast<int>(std::strlen(kAad))) != 1 ||
        (!data.empty() &&
         EVP_DecryptUpdate(ctx.get(), outBytes, &length, inBytes, static_cast<int>(data.size())) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, &tag[0]) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), nullptr, &ignored) != 1)
        return Revealed::Unreadable;
    clear = out;
    return Revealed::Sealed;
}

// Null while no configs are set; getAgeByExp then answers -1.
JsonReader* explevelTable() {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return configs ? configs->m_explevel : nullptr;
}

}  // namespace

// ---- Construction and persistence ----

GameUserData::GameUserData() {
    // The stores must exist before initNativeData, which loads them. Each starts with the one
    // reference that the destructor releases.
    m_props = new GamePropsData();
    m_pets = new GamePetsData();
    m_techs = new GameTechData();
    m_achievements = new GameAchievementData();
    m_pieces = new GamePieceData();
    m_recommendFriends.clear();
    m_messageList.clear();
    initNativeData();
    engine::NotificationCenter::getInstance()->addObserver(this, &GameUserData::manageServerRunResult, "1009");
}

GameUserData::~GameUserData() {
    // Done before the stores are released, so no run answer reaches a half-destroyed profile.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    m_props->release();
    m_pets->release();
    m_techs->release();
    m_achievements->release();
    m_pieces->release();
}

// A stored record has to pass two tests, readable JSON and readable credentials. Failing either
// leads to the same branch as having no record: a new guest with empty credentials, whose five
// lists are not loaded from the store. Scene locks and small records are loaded in both cases.
void GameUserData::initNativeData() {
    std::string text = store()->getStringForKey(StoreKey::USER);
    Json::Value user;
    bool stored = false;
    if (!text.empty()) {
        stored = safeJson::parse(text, user, StoreKey::USER) && user.isObject();
        if (!stored) ELOG_WARN(kLogTag, "the stored \"user\" record is unreadable; starting with a fresh profile");
    }
    m_bigGiftIndex = 3;
    m_normalRunCount = 0;
    m_taskRunCount = 0;
    // A credential that cannot be read (its key lost or replaced) would fail every login: the
    // record is kept aside for inspection and the player starts again as a new guest.
    Revealed password = Revealed::Clear;
    Revealed md5Key = Revealed::Clear;
    if (stored) {
        password = revealCredential(safeJson::memberText(user, "password"), m_password);
        md5Key = revealCredential(safeJson::memberText(user, "md5key"), m_md5Key);
        if (password == Revealed::Unreadable || md5Key == Revealed::Unreadable) {
            ELOG_WARN(kLogTag, "the stored credentials cannot be read; the record is kept under \"%s\" and a new "
                      "guest is registered", StoreKey::USER_UNREADABLE);
            // Copied aside before the original is deleted; one flush covers both steps. The raw
            // text is kept, not the parsed value.
            store()->setStringForKey(StoreKey::USER_UNREADABLE, text);
            store()->deleteValueForKey(StoreKey::USER);
            store()->flush();
            stored = false;
        }
    }
    if (stored) {
        using namespace safeJson;
        m_isNewUser = false;
        m_uid = memberText(user, "uid");
        m_account = memberText(user, "account");
        m_roleName = memberText(user, "rolename");
        m_figureUrlQQ = memberText(user, "figureurl_qq");
        m_openId = memberText(user, "openid");
        readCounters(user);
        m_props->initNativeData();
        m_pets->initNativeData();
        m_techs->initNativeData();
        m_pieces->initNativeData();
        m_achievements->initNativeData();
        // Credentials of an older form (clear text, or sealed without an integrity check) are
        // sealed anew right away.
        const auto older = [](Revealed form, const std::string& clear) {
            return form == Revealed::Legacy || (form == Revealed::Clear && !clear.empty());
        };
        // Must come after all fields are read, because the save writes the whole record from
        // memory and would otherwise overwrite it with unset values. Empty clear credentials do
        // not count as old, or a profile without any would be rewritten at each start.
        if (older(password, m_password) || older(md5Key, m_md5Key)) saveNativeUserData();
    } else {
        m_isNewUser = true;
        startMakingKey();
        m_uid = "0000";
        m_password.clear();
        m_md5Key.clear();
        m_account.clear();
        m_roleName.clear();
        m_figureUrlQQ.clear();
        m_openId.clear();
        m_strength = 1;
        m_exp = m_age = m_gold = m_diamond = m_rank = m_bone = m_cup = m_cupLevel = m_techPoint = 0;
        m_dayNum = m_lastLoginTime = 0;
        m_isAward = false;
    }

    // Needs m_age, so it runs after either branch has set it.
    initSceneLock();

    Tools* tools = Tools::getInstance();
    const struct {
        const char* key;
        std::string* field;
        Json::Value fallback;
    } records[] = {
        {StoreKey::FRIEND_JINGJI_TIMES, &m_friendDuelTimes, StoreKey::defaultFriendJingjiTimes()},
        {StoreKey::GUIDE_RECORD_NEW, &m_guideRecord, StoreKey::defaultGuideRecord()},
        {StoreKey::COLLECTS, &m_collects, StoreKey::defaultCollects()},
    };
    // The fields hold JSON text, parsed again at each use. A missing record is filled with its
    // default and stored at once; one that is present is taken as it stands, and its readers check
    // the type.
    for (const auto& record : records) {
        std::string value = store()->getStringForKey(record.key);
        if (value.empty()) {
            value = tools->JsonToString(record.fallback);
            writeAndFlush(record.key, value);
        }
        *record.field = value;
    }
}

// A missing or unreadable record, or a missing member, leaves a scene locked. The age can then
// only open a scene, not close one, so a lock once stored as open stays open at a lower age.
void GameUserData::initSceneLock() {
    std::string text = store()->getStringForKey(StoreKey::LOCK_CONFIG);
    Json::Value locks;
    bool stored = !text.empty() && safeJson::parse(text, locks, StoreKey::LOCK_CONFIG) && locks.isObject();
    if (!text.empty() && !stored) ELOG_WARN(kLogTag, "the stored scene locks are unreadable; both scenes start locked");
    m_sceneLock2 = stored ? safeJson::memberBool(locks, "lock2") : true;
    m_sceneLock3 = stored ? safeJson::memberBool(locks, "lock3") : true;
    // At age 25 the second scene opens and the third keeps its stored state; at 40 both are open.
    if (m_age >= 20) m_sceneLock2 = false;
    if (m_age >= 40) m_sceneLock3 = false;
    // Only a new record is written here. Locks opened by age over a stored record are worked out
    // again at the next load.
    if (!stored) saveSceneLock();
}

// Writes the full record each time, so each field must be valid before any saving setter is
// called.
void GameUserData::saveNativeUserData() {
    Json::Value user(Json::objectValue);
    user["uid"] = m_uid;
    // Sealed afresh with a new nonce, so the stored text differs between saves even when the
    // password does not.
    user["password"] = protectCredential(m_password);
    user["md5key"] = protectCredential(m_md5Key);
    user["account"] = m_account;
    user["rolename"] = m_roleName;
    user["figureurl_qq"] = m_figureUrlQQ;
    user["openid"] = m_openId;
    user["exp"] = m_exp;
    user["age"] = m_age;
    user["gold"] = m_gold;
    user["diamond"] = m_diamond;
    user["strength"] = m_strength;
    user["rank"] = m_rank;
    user["bone"] = m_bone;
    user["cup"] = m_cup;
    user["cuplevel"] = m_cupLevel;
    user["techpoint"] = m_techPoint;
    user["lastlogintime"] = m_lastLoginTime;
    user["daynum"] = m_dayNum;
    user["isaward"] = m_isAward;
    writeAndFlush(StoreKey::USER, Tools::getInstance()->JsonToString(user));
}

void GameUserData::saveAllNativeData() {
    saveNativeUserData();
    m_props->saveNativeData();
    m_pets->saveNativeData();
    m_techs->saveNativeData();
    m_achievements->saveNativeData();
    m_pieces->saveNativeData();
}

// Applies a login reply in a fixed order: the profile fields, the five lists, the records the
// lists lack, one save, then the notifications. An empty text or a reply without a user record
// changes nothing.
void GameUserData::updateServerData(const std::string& text) {
    if (text.empty()) return;
    Json::Value reply;
    // The result needs no check: a failed parse leaves no "user" object, and the test below
    // catches that.
    safeJson::parse(text, reply, "the login reply");
    // Refers into reply, which therefore must stay unchanged until the last use.
    const Json::Value& user = safeJson::member(reply, "user");
    if (!user.isObject()) {
        // Applying an answer without the player's record would overwrite the whole profile with
        // zeros; keep what we have instead.
        ELOG_WARN(kLogTag, "the login reply holds no user record; the profile is kept as it was");
        return;
    }
    using namespace safeJson;
    m_isNewUser = memberBool(reply, "new");
    // Credentials are taken only from a reply marked as new. For a known player the ones loaded
    // from the store stay in place.
    if (m_isNewUser) {
        m_md5Key = memberText(reply, "md5key");
        m_password = memberText(user, "password");
    }
    m_uid = std::to_string(memberInt(user, "id"));
    m_account = memberText(user, "account");
    if (ZelqData::getInstance()->getIsLoginbyQQ()) {
        m_figureUrlQQ = memberText(user, "figureurl_qq");
        m_openId = memberText(user, "openid");
    } else {
        m_figureUrlQQ.clear();
        m_openId.clear();
    }
    const Json::Value& roleName = member(user, "rolename");
    m_roleName = roleName.isNull() ? "no_name" : toText(roleName);
    readCounters(user);

    double nextRankTime = toDouble(member(user, "nextranktime"));
    double serverTime = toDouble(member(reply, "stime"));
    // The times arrive in milliseconds, too large for an int, so they are subtracted as doubles. A
    // rank time of 90500 against a server time of 30000 gives 60.5, cut to 60 seconds; a moment
    // already past gives 0.
    m_rankCountdown = std::max(0, clampToInt(std::trunc((nextRankTime - serverTime) / 1000.0)));
    m_serverSeconds = clampToInt(std::trunc(serverTime / 1000.0));

    Tools* tools = Tools::getInstance();
    // The stores take text, so each list is written out again. A list missing from the reply ends
    // up empty, not as it was before.
    m_pets->updateServerData(tools->JsonToString(member(reply, "pets")));
    m_techs->updateServerData(tools->JsonToString(member(reply, "techs")));
    m_props->updateServerData(tools->JsonToString(member(reply, "prop")));
    m_pieces->updateServerData(tools->JsonToString(member(reply, "piece")));
    m_achievements->updateServerData(tools->JsonToString(member(reply, "achievements")));

    // The profile and the lists are saved once, after every change the reply brings.
    if (m_isNewUser) {
        // Assigned directly, because setStrength would write the whole record once more before the
        // lists are complete.
        m_strength = 5;
        syncUserDataToServer("strength", m_strength);
    }
    // Runs for known players too. It must follow the replacement of the lists, since it adds only
    // what they lack, and precede the save, since initPiece and initTech do not save on their own.
    initNewUserData();
    saveAllNativeData();

    // Posted last, so observers find the new profile complete and already stored.
    postLocal("1005", nullptr);
    EventData* messages = EventData::create();
    messages->m_param1 = 0;
    GameHttps::getInstance()->postNotification("1030", messages);
}

void GameUserData::initNewUserData() {
    m_pets->initPets();
    m_pieces->initPiece();
    m_techs->initTech();
}

// ---- Saving setters ----

int GameUserData::uidNumber() { return Tools::getInstance()->stringToInt(m_uid); }

void GameUserData::postSync(const std::string& kind, const Json::Value& payload) {
    EventData* data = EventData::create();
    data->m_text = kind;
    data->m_json = Tools::getInstance()->JsonToString(payload);
    GameHttps::getInstance()->postNotification("1018", data);
}

// Sends the total, not the change, so callers set the field before they call this.
void GameUserData::syncUserDataToServer(const std::string& field, int value) {
    Json::Value payload(Json::objectValue);
    payload[field] = value;
    payload["uid"] = uidNumber();
    postSync("vary", payload);
}

// The amount may be negative for spending, and the sum saturates at the int limits. The reason
// goes only to the statistics call. Observers of "41012" are told after saving and syncing, and
// not at all for an amount of 0.
void GameUserData::addGold(int amount, const std::string& reason) {
    m_gold = addSaturated(m_gold, amount);
    if (m_gold < 0) ELOG_WARN(kLogTag, "gold < 0 !!!");
    saveNativeUserData();
    syncUserDataToServer("gold", m_gold);
    Tools::getInstance()->dataEyeCoin(reason, amount, m_gold);
    if (amount != 0) postLocal("41012", this);
}

// Like addGold, but the new total and the record of the purchase travel in one message of kind
// "other". Spending 30 of 100 with an amount of -30 sends a "diamond" of 70 and a "cost" of -30.
void GameUserData::addDiamond(int amount, const std::string& reason, const std::string& code, int id, int num) {
    m_diamond = addSaturated(m_diamond, amount);
    if (m_diamond < 0) ELOG_WARN(kLogTag, "diamod < 0 !!!");
    saveNativeUserData();
    Json::Value payload(Json::objectValue);
    payload["vary"]["diamond"] = m_diamond;
    payload["vary"]["uid"] = uidNumber();
    Json::Value record(Json::objectValue);
    record["mark"] = "insert";
    record["code"] = code;
    record["id"] = id;
    record["num"] = num;
    record["cost"] = amount;
    payload["diamondRecord"].append(record);
    postSync("other", payload);
    Tools::getInstance()->dataEyeDiamod(reason, amount, m_diamond);
    if (amount != 0) postLocal("41012", this);
}

// Derives the age from m_exp, so the caller sets that first. The age is saved and sent even when
// it did not change. A rise sets m_levelUp before "41011" is posted, so that observers can see it;
// a drop is posted only on request.
void GameUserData::applyAgeFromExp(bool postOnDrop) {
    int before = m_age;
    int age = getAgeByExp(m_exp);
    if (age < 0) {
        // Without the level table every total would read as age -1: keep the age we have.
        ELOG_WARN(kLogTag, "no level table; the age stays %d", m_age);
        return;
    }
    setAge(age);
    if (age > before) {
        m_levelUp = true;
        postLocal("41011", this);
    } else if (age < before && postOnDrop) {
        postLocal("41011", this);
    }
}

// A loss greater than what is held is refused as a whole: 50 with an amount of -80 stays 50.
// syncResult differs here and stops at 0. The experience is saved and sent first, then the age
// that follows from it.
void GameUserData::addExp(int amount) {
    long long total = static_cast<long long>(m_exp) + amount;
    if (total < 0) return;
    m_exp = clampToInt(total);
    saveNativeUserData();
    syncUserDataToServer("exp", m_exp);
    applyAgeFromExp(true);
}

// Posts no "41011"; that is left to applyAgeFromExp, which knows the age before.
void GameUserData::setAge(int age) {
    m_age = age;
    saveNativeUserData();
    syncUserDataToServer("age", m_age);
}

void GameUserData::setStrength(int strength) {
    m_strength = strength;
    saveNativeUserData();
    syncUserDataToServer("strength", m_strength);
}

void GameUserData::setBone(int bone) {
    // A negative value is ignored entirely: no change, no save, no message. Zero is allowed.
    if (bone < 0) return;
    m_bone = bone;
    saveNativeUserData();
    syncUserDataToServer("bone", m_bone);
}

void GameUserData::setTechpoint(int techPoint) {
    if (techPoint < 0) return;
    m_techPoint = techPoint;
    saveNativeUserData();
    syncUserDataToServer("techpoint", m_techPoint);
}

void GameUserData::setCuplevel(int cupLevel) {
    m_cupLevel = cupLevel;
    saveNativeUserData();
    syncUserDataToServer("cuplevel", m_cupLevel);
}

// The cup level follows from the cups, so both are set here. Each part saves and sends on its own,
// which makes two writes and two messages.
void GameUserData::setCup(int cup) {
    m_cup = cup;
    saveNativeUserData();
    syncUserDataToServer("cup", m_cup);
    setCuplevel(getCupLvByCup(cup));
}

void GameUserData::setHasGetReward(bool taken) {
    m_isAward = taken;
    saveNativeUserData();
    Json::Value payload(Json::objectValue);
    payload["award"] = taken;
    payload["uid"] = uidNumber();
    postSync("loginaward", payload);
}

// ---- Other operations ----

void GameUserData::setRank(int rank) { m_rank = rank; }

// Negative seconds count the time down; it stops at 0.
void GameUserData::addRankTime(int seconds) { m_rankCountdown = std::max(0, addSaturated(m_rankCountdown, seconds)); }

void GameUserData::upDateFriendRecommendData(const std::string& text) { m_recommendFriends = text; }

// Lists are appended in the order they arrive, and that position is the slot a challenge number
// refers to. The kinds here differ from the run types: kind 0 is a friend ranking, used by run
// type 2, and kind 1 a match list, used by run type 1. Other kinds are ignored.
void GameUserData::updateDataFromServer(const std::string& text, unsigned kind) {
    if (kind == 0) m_friendRankLists.push_back(text);
    else if (kind == 1) m_matchLists.push_back(text);
}

// All ids go out in one message, each with the same mark. An empty vector still posts, with an
// empty array.
void GameUserData::manageFriend(const std::string& mark, const std::vector<int>& uids) {
    Json::Value payload(Json::arrayValue);
    for (int uid : uids) {
        Json::Value record(Json::objectValue);
        record["mark"] = mark;
        record["fuid"] = uid;
        payload.append(record);
    }
    postSync("friend", payload);
}

void GameUserData::addFriendByid(int uid) { manageFriend("insert", {uid}); }

// The lower bound belongs to the band: 799 cups give level 1 and 800 give level 2. From 3200 on
// the level stays 5, and a negative count gives -1.
int GameUserData::getCupLvByCup(int cup) {
    if (cup < 0) return -1;
    if (cup < 300) return 0;
    if (cup < 800) return 1;
    if (cup < 1400) return 2;
    if (cup < 2000) return 3;
    if (cup < 3200) return 4;
    return 5;
}

// Finds the first row that asks for more than exp and answers the one before, which needs row ids
// from 0 without gaps and thresholds that rise. With thresholds 0, 100 and 250, 100 gives age 1,
// 249 also 1, and 250 or more gives 2. It answers -1 without a table, and also when even row 0
// asks for more.
int GameUserData::getAgeByExp(int exp) {
    JsonReader* table = explevelTable();
    if (!table) return -1;
    int rows = table->getRowCount();
    if (rows <= 0) return -1;
    for (int id = 0; id < rows; ++id) {
        if (table->getIntByIDAndKey(id, "exp") > exp) return id - 1;
    }
    return rows - 1;
}

// ---- End of a run ----

Json::Value GameUserData::challengeEntry(int runType, int challengeUid) {
    // The challenge number packs two values: the low two bits choose the list, the rest the entry
    // in it. 22 is 5 * 4 + 2, so entry 5 of list 2. A negative number gives a negative entry,
    // refused below.
    size_t slot = static_cast<size_t>(challengeUid & 3);
    int entry = challengeUid >> 2;
    Json::Value list;
    if (runType == 1 && slot < m_matchLists.size()) {
        safeJson::parse(m_matchLists[slot], list, "match list");
    } else if (runType == 2 && slot < m_friendRankLists.size()) {
        Json::Value reply;
        safeJson::parse(m_friendRankLists[slot], reply, "friend ranking");
        list = safeJson::member(reply, "ranklist");
    }
    // Null stands for every miss: another run type, a slot not received, text that does not parse,
    // or an entry out of range. A hit is returned as a copy, so changing it does not touch the
    // cache.
    if (!list.isArray() || entry < 0 || static_cast<Json::ArrayIndex>(entry) >= list.size()) return Json::Value();
    return list[static_cast<Json::ArrayIndex>(entry)];
}

// Reports one run to the server as "1008" and changes nothing in the profile; syncResult does
// that. Score, experience and gold are the amounts handed in, while stage, distance and bones are
// read from ZelqData, so it must run while that still describes this run.
void GameUserData::syncRunResult(int score, int exp, int gold, int bossCount, int result) {
    ZelqData* data = ZelqData::getInstance();
    int runType = data->getRunType();
    Json::Value payload(Json::objectValue);
    payload["type"] = runType;
    payload["uid"] = uidNumber();
    // Run type 0 has no rival and sends no "muid" at all.
    if (runType != 0) {
        Json::Value rival = challengeEntry(runType, data->getChallengeUid());
        if (!rival.isObject()) ELOG_WARN(kLogTag, "the challenged player is not in the cached lists; muid 0 is sent");
        payload["muid"] = safeJson::memberInt(rival, "uid");
    }
    payload["chapterid"] = data->getCurrentStage() + 1;
    payload["distance"] = static_cast<double>(data->getPlayerDistance());
    payload["score"] = score;
    payload["exp"] = exp;
    payload["gold"] = gold;
    payload["piece"] = 0;
    payload["bone"] = data->getPlayerBoneNum();
    payload["bosscount"] = bossCount;
    payload["result"] = result;
    EventData* record = EventData::create();
    record->m_json = toString(payload);
    GameHttps::getInstance()->postNotification("1008", record);
}

// Books a run's gains in one go, with one "vary" message for all totals instead of one per setter.
// Only the age is also saved and sent on its own, through applyAgeFromExp. The first argument is
// not used.
void GameUserData::syncResult(int, int exp, int gold, int cupChange, int techChange) {
    m_exp = std::max(0, addSaturated(m_exp, exp));
    applyAgeFromExp(false);
    m_gold = addSaturated(m_gold, gold);
    if (m_gold < 0) ELOG_WARN(kLogTag, "gold < 0 !!!");
    if (gold > 0) postLocal("41012", this);
    // The level is derived after the floor is applied. With 310 cups and a change of -20 the
    // player has 290 and falls from level 1 to 0.
    m_cup = std::max(0, addSaturated(m_cup, cupChange));
    m_cupLevel = getCupLvByCup(m_cup);
    m_techPoint = addSaturated(m_techPoint, techChange);
    // The run's bones come from ZelqData rather than an argument, so calling this twice for one
    // run adds them twice.
    m_bone = addSaturated(m_bone, ZelqData::getInstance()->getPlayerBoneNum());
    saveNativeUserData();
    Json::Value payload(Json::objectValue);
    payload["exp"] = m_exp;
    payload["age"] = m_age;
    payload["gold"] = m_gold;
    payload["bone"] = m_bone;
    payload["cup"] = m_cup;
    payload["cuplevel"] = m_cupLevel;
    payload["techpoint"] = m_techPoint;
    payload["uid"] = uidNumber();
    postSync("vary", payload);
}

// Marks the challenged entry in the cached list with the outcome of the run. Any other object
// type, or an answer whose type is neither 1 nor 2, is ignored.
void GameUserData::manageServerRunResult(engine::Ref* object) {
    EventData* record = dynamic_cast<EventData*>(object);
    if (!record) return;
    Json::Value answer = safeJson::objectFromText(record->m_json);
    int type = safeJson::memberInt(answer, "type");
    bool win = safeJson::memberBool(answer, "win");
    if (type != 1 && type != 2) return;
    // The answer does not name the entry; it is found through the challenge number ZelqData holds
    // now. That number must therefore still be the one of the run being answered. It is unpacked
    // as in challengeEntry.
    int challengeUid = ZelqData::getInstance()->getChallengeUid();
    size_t slot = static_cast<size_t>(challengeUid & 3);
    int entry = challengeUid >> 2;
    std::vector<std::string>& lists = type == 1 ? m_matchLists : m_friendRankLists;
    if (slot >= lists.size() || entry < 0) {
        ELOG_WARN(kLogTag, "a run result names a list that was never received; nothing is marked");
        return;
    }
    Json::Value cached;
    safeJson::parse(lists[slot], cached);
    Json::Value* rows = nullptr;
    // A match list is the array itself, while a friend ranking carries it under "ranklist". The
    // pointer leads into cached, so marking the row changes the document that is written back
    // below.
    if (type == 1 && cached.isArray()) rows = &cached;
    if (type == 2 && cached.isObject() && cached["ranklist"].isArray()) rows = &cached["ranklist"];
    if (!rows || static_cast<Json::ArrayIndex>(entry) >= rows->size() ||
        !(*rows)[static_cast<Json::ArrayIndex>(entry)].isObject()) {
        ELOG_WARN(kLogTag, "a run result names an entry the cached list does not hold; nothing is marked");
        return;
    }
    (*rows)[static_cast<Json::ArrayIndex>(entry)]["result"] = win ? 1 : 2;
    // The cache holds text, so the mark counts only once the whole document is written back to its
    // slot. It is not stored or sent.
    lists[slot] = toString(cached);
}

// ---- Small records ----

void GameUserData::writeSmallRecord(const char* key, std::string& field, const Json::Value& value) {
    field = Tools::getInstance()->JsonToString(value);
    writeAndFlush(key, field);
}

// Item n is collected when position n of the array holds a number. Null positions, which fill the
// gaps before higher numbers, read as not collected.
bool GameUserData::getCollect(int n) {
    Json::Value collects;
    safeJson::parse(m_collects, collects, StoreKey::COLLECTS);
    if (!collects.isArray() || n < 0 || static_cast<Json::ArrayIndex>(n) >= collects.size()) return false;
    const Json::Value& element = collects[static_cast<Json::ArrayIndex>(n)];
    return element.isIntegral() && !element.isBool();
}

// Numbers 0 to 1000 are accepted. One already collected returns early, without another write.
void GameUserData::saveCollect(int n) {
    if (n < 0 || n > kMaxCollect) {
        ELOG_WARN(kLogTag, "collectible %d does not exist; nothing is stored", n);
        return;
    }
    if (getCollect(n)) return;
    Json::Value collects;
    safeJson::parse(m_collects, collects, StoreKey::COLLECTS);
    if (!collects.isArray()) collects = Json::Value(Json::arrayValue);
    // Assigning past the end makes jsoncpp grow the array with nulls: storing 3 into an empty one
    // gives [null, null, null, 3].
    collects[static_cast<Json::ArrayIndex>(n)] = n;
    writeSmallRecord(StoreKey::COLLECTS, m_collects, collects);
}

int GameUserData::getGuide(const std::string& name) {
    return safeJson::memberInt(safeJson::objectFromText(m_guideRecord), name.c_str());
}

// Counts how often a guide was recorded and stops at 2: three calls give 1, 2 and 2. The record is
// written back each time, even when the count stays.
void GameUserData::saveGuide(const std::string& name) {
    Json::Value guides = safeJson::objectFromText(m_guideRecord);
    int count = safeJson::memberInt(guides, name.c_str());
    if (count < 2) guides[name] = count + 1;
    writeSmallRecord(StoreKey::GUIDE_RECORD_NEW, m_guideRecord, guides);
}

void GameUserData::saveSceneLock() {
    Json::Value locks(Json::objectValue);
    locks["lock2"] = m_sceneLock2;
    locks["lock3"] = m_sceneLock3;
    writeAndFlush(StoreKey::LOCK_CONFIG, Tools::getInstance()->JsonToString(locks));
}

// An index outside the array, or a record that is not an array, reads as 0.
int GameUserData::getFrinedJingjiTimes(int i) {
    Json::Value times;
    safeJson::parse(m_friendDuelTimes, times, StoreKey::FRIEND_JINGJI_TIMES);
    if (!times.isArray() || i < 0 || static_cast<Json::ArrayIndex>(i) >= times.size()) return 0;
    return safeJson::toInt(times[static_cast<Json::ArrayIndex>(i)]);
}

void GameUserData::saveFrinedJingjiTimes(int i, int n) {
    // One counter per stage.
    if (i < 0 || i > 2) return;
    Json::Value times;
    safeJson::parse(m_friendDuelTimes, times, StoreKey::FRIEND_JINGJI_TIMES);
    // An unusable record is replaced by the default before the counter is set, so the other stages
    // get valid entries as well.
    if (!times.isArray()) times = StoreKey::defaultFriendJingjiTimes();
    int count = getFrinedJingjiTimes(i);
    // The limit is tested on the count before adding: 9 plus 1 is stored as 10, and from then on
    // the counter stays until it is reset.
    if (count <= 9) times[static_cast<Json::ArrayIndex>(i)] = addSaturated(count, n);
    writeSmallRecord(StoreKey::FRIEND_JINGJI_TIMES, m_friendDuelTimes, times);
}

void GameUserData::resetFrinedJingjiTimes() {
    writeSmallRecord(StoreKey::FRIEND_JINGJI_TIMES, m_friendDuelTimes, StoreKey::defaultFriendJingjiTimes());
}

// Both results are set before any check, so a scene outside 0 to 15 still gets land pet 1 and
// water pet 4. Only the land pet is read from the record; the water pet is 4 in each case. Asking
// can write: a scene without a land pet gets the default stored through setCurrentPetInfo.
void GameUserData::getCurrentPetInfo(int scene, int& land, int& water) {
    water = 4;
    land = 1;
    if (scene < 0 || scene >= kMaxScene) return;
    Json::Value pets;
    safeJson::parse(store()->getStringForKey(StoreKey::CUR_PET), pets, StoreKey::CUR_PET);
    const Json::Value* element = nullptr;
    if (pets.isArray() && static_cast<Json::ArrayIndex>(scene) < pets.size()) element = &pets[static_cast<Json::ArrayIndex>(scene)];
    if (element && element->isObject() && element->isMember("land")) {
        land = safeJson::memberInt(*element, "land");
        return;
    }
    // Nothing chosen for this scene yet: the first land pet, stored at this first ask.
    setCurrentPetInfo(scene, 0, 1);
}

void GameUserData::setCurrentPetInfo(int scene, int waterFlag, int pet) {
    if (scene < 0 || scene >= kMaxScene) return;
    Json::Value pets;
    safeJson::parse(store()->getStringForKey(StoreKey::CUR_PET), pets, StoreKey::CUR_PET);
    if (!pets.isArray()) pets = Json::Value(Json::arrayValue);
    // Indexing past the end grows the array with nulls, so scene 2 in an empty record leaves
    // positions 0 and 1 null. The new element is null as well and becomes an object before a
    // member is set. The scene limit above bounds this growth.
    Json::Value& element = pets[static_cast<Json::ArrayIndex>(scene)];
    if (!element.isObject()) element = Json::Value(Json::objectValue);
    element[waterFlag ? "water" : "land"] = pet;
    ZelqData* data = ZelqData::getInstance();
    data->setLandPetNo(pet);
    data->setWaterPetNo(4);
    writeAndFlush(StoreKey::CUR_PET, toString(pets));
}

void GameUserData::setSelecetedPet(int, int, int) {}

// The profile's numbers, as the stored record and the login reply both carry them.
void GameUserData::readCounters(const Json::Value& user) {
    using namespace safeJson;
    // Each number is converted by toInt, so text or an oversized value is accepted. A member the
    // record lacks takes the fallback and does not keep the field's earlier value. Age and cup
    // level are taken as given, not derived from experience and cups.
    m_exp = memberInt(user, "exp");
    m_age = memberInt(user, "age");
    m_gold = memberInt(user, "gold");
    m_diamond = memberInt(user, "diamond");
    m_strength = memberInt(user, "strength");
    m_rank = memberInt(user, "rank");
    m_bone = memberInt(user, "bone");
    m_cup = memberInt(user, "cup");
    m_cupLevel = memberInt(user, "cuplevel");
    m_techPoint = memberInt(user, "techpoint");
    m_dayNum = memberInt(user, "daynum");
    m_lastLoginTime = memberInt(user, "lastlogintime");
    m_isAward = memberBool(user, "isaward");
}
