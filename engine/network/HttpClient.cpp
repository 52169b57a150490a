#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/nodes/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
namespace {

HttpClient* g_client = nullptr;
std::once_flag g_curlInit;

// Cookies the servers set, kept for the life of the process (a client destroyed and made again
// keeps sending them), in memory only.
std::mutex g_cookieMutex;
void lockCookies(CURL*, curl_lock_data, curl_lock_access, void*) { g_cookieMutex.lock(); }
void unlockCookies(CURL*, curl_lock_data, void*) { g_cookieMutex.unlock(); }
CURLSH* cookieShare() {
    static CURLSH* share = [] {
        CURLSH* s = curl_share_init();
        if (s) {
            curl_share_setopt(s, CURLSHOPT_LOCKFUNC, lockCookies);
            curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, unlockCookies);
            curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        return s;
    }();
    return share;
}

constexpr long kMaxRedirects = 5;
constexpr size_t kMaxHeaderBytes = 256 * 1024;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Only the web schemes, with something after them; everything else never reaches libcurl.
bool isAllowedUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        if (startsWithNoCase(url, scheme) && url.size() > std::strlen(scheme)) return true;
    }
    return false;
}

// What one request needs, copied on the render thread at send(), so the worker never reads
// an object the game can still touch. The Refs in here are retained and released on the
// render thread only: the worker just moves the task along.
struct Task {
    RefPtr<HttpRequest> request;
    Scheduler* scheduler = nullptr;  // kept alive by Worker::schedulers
    bool refused = false;

    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<std::string> headers;
    std::vector<char> body;
    long connectTimeout = 0;
    long readTimeout = 0;
    size_t maxResponseSize = 0;

    // Filled by the worker.
    bool succeed = false;
    long responseCode = 0;
    std::string error;
    std::vector<char> data;
    std::vector<char> header;
    bool tooLarge = false;
    BackgroundJob work = BackgroundJob::start();
};

}  // namespace

struct HttpClient::Worker {
    HttpClient* owner = nullptr;

    // Shared with the worker thread, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Task>> queue;
    bool stopping = false;

    CURLM* multi = nullptr;  // curl_multi_wakeup is the one call made on it from outside
    std::thread thread;

    // Render thread only. Callbacks queued by a destroyed client check this and do nothing.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    // Every scheduler a task was sent to, so a callback queued on a director that is gone
    // still lands in live memory (it just never runs).
    std::vector<RefPtr<Scheduler>> schedulers;

    void run();
    bool stopRequested() {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }
    // False when the transfer was abandoned because the client is stopping.
    bool perform(CURL* easy, Task& task);
    void post(std::shared_ptr<Task> task);
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* task = static_cast<Task*>(user);
    const size_t bytes = size * count;
    if (task->data.size() + bytes > task->maxResponseSize) {
        task->tooLarge = true;
        return 0;  // aborts the transfer
    }
    task->data.insert(task->data.end(), data, data + bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* task = static_cast<Task*>(user);
    const size_t bytes = size * count;
    // A new status line starts the next response of a redirect chain; keep the final one's.
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) task->header.clear();
    if (task->header.size() + bytes > kMaxHeaderBytes) return 0;  // a server that never ends its headers
    task->header.insert(task->header.end(), data, data + bytes);
    return bytes;
}

void deliver(HttpClient* client, const std::shared_ptr<std::atomic<bool>>& alive, Task& task) {
    RefPtr<HttpRequest> request = std::move(task.request);
    if (!alive->load() || !request) return;
    auto* response = new HttpResponse(request.get());
    response->setSucceed(task.succeed);
    response->setResponseCode(task.responseCode);
    response->setErrorBuffer(task.error);
    response->getResponseData()->swap(task.data);
    response->getResponseHeader()->swap(task.header);
    // A copy: the callback may replace the request's callback while it runs.
    const HttpRequest::Callback callback = request->getResponseCallback();
    if (callback) callback(client, response);
    response->release();
}

}  // namespace

void HttpClient::Worker::post(std::shared_ptr<Task> task) {
    Scheduler* scheduler = task->scheduler;
    std::shared_ptr<Task> queued = task;
    scheduler->performFunctionInRenderThread(
        [client = owner, alive = alive, task = std::move(task)]() { deliver(client, alive, *task); });
    queued->work.done();
}

void HttpClient::Worker::run() {
    CURL* easy = curl_easy_init();
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) break;
            task = std::move(queue.front());
            queue.pop_front();
        }
        if (!task->refused) {
            if (!easy) {
                task->error = "could not start the transfer";
            } else if (!perform(easy, *task)) {
                // Handed back so the render thread frees it.
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_front(std::move(task));
                break;
            }
        }
        post(std::move(task));
    }
    if (easy) curl_easy_cleanup(easy);
}

bool HttpClient::Worker::perform(CURL* easy, Task& task) {
    if (!multi) {
        task.error = "could not start the transfer";
        return true;
    }
    curl_easy_reset(easy);  // keeps the connection cache, drops the last request's options
    char errorBuffer[CURL_ERROR_SIZE];
    errorBuffer[0] = '\0';

    curl_easy_setopt(easy, CURLOPT_URL, task.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, task.connectTimeout);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, task.readTimeout);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(task.maxResponseSize));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &task);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &task);
    if (CURLSH* share = cookieShare()) {
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine on, reading no file
    }

    curl_slist* headers = nullptr;
    bool hasExpect = false;
    for (const std::string& line : task.headers) {
        if (startsWithNoCase(line, "expect:")) hasExpect = true;
        headers = curl_slist_append(headers, line.c_str());
    }
    // Without this libcurl waits for "100 Continue" before sending a large body.
    if (!hasExpect) headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    const char* body = task.body.empty() ? "" : task.body.data();
    const auto bodySize = static_cast<curl_off_t>(task.body.size());
    switch (task.type) {
        case HttpRequest::Type::GET:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpRequest::Type::POST:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            break;
        case HttpRequest::Type::PUT:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            break;
        case HttpRequest::Type::DELETE:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            if (bodySize > 0) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            }
            break;
    }

    // The multi interface only so destroyInstance() can wake the wait and abort at once.
    CURLcode result = CURLE_OK;
    std::string multiError;
    bool done = false;
    bool cancelled = false;
    CURLMcode added = curl_multi_add_handle(multi, easy);
    if (added != CURLM_OK) {
        multiError = curl_multi_strerror(added);
        done = true;
    }
    while (!done) {
        if (stopRequested()) {
            cancelled = true;
            break;
        }
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        if (code == CURLM_OK) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (done) break;
            if (running == 0) {
                result = CURLE_GOT_NOTHING;
                break;
            }
            code = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        if (code != CURLM_OK) {
            multiError = curl_multi_strerror(code);
            break;
        }
    }
    if (added == CURLM_OK) curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(headers);
    // The next curl_easy_reset would drop the list of cookie files without freeing it.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
    if (cancelled) return false;

    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &task.responseCode);
    if (!multiError.empty()) {
        task.error = multiError;
    } else if (task.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        task.error = "response body larger than " + std::to_string(task.maxResponseSize) + " bytes";
    } else if (result != CURLE_OK) {
        task.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        while (!task.error.empty() && (task.error.back() == '\n' || task.error.back() == '\r')) task.error.pop_back();
    } else if (task.responseCode < 200 || task.responseCode > 299) {
        task.error = "HTTP status " + std::to_string(task.responseCode);
    } else {
        task.succeed = true;
    }
    // A cut-off body is worse than none; an error status keeps its body.
    if (!task.error.empty() && (task.tooLarge || result != CURLE_OK || !multiError.empty())) {
        task.data.clear();
    }
    return true;
}

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() : m_worker(new Worker()) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_worker->owner = this;
    m_worker->multi = curl_multi_init();
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
}

HttpClient::~HttpClient() {
    m_worker->alive->store(false);
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_all();
    if (m_worker->multi) curl_multi_wakeup(m_worker->multi);
    m_worker->thread.join();
    if (m_worker->multi) curl_multi_cleanup(m_worker->multi);
    // The dropped tasks release their requests here, on the render thread; so do callbacks
    // still queued on a scheduler no director drains any more.
    m_worker->queue.clear();
    m_worker->schedulers.clear();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto task = std::make_shared<Task>();
    task->request = RefPtr<HttpRequest>(request);
    task->url = request->getUrl();
    task->type = request->getRequestType();
    task->headers = request->getHeaders();
    if (request->getRequestDataSize() > 0) {
        const char* data = request->getRequestData();
        task->body.assign(data, data + request->getRequestDataSize());
    }
    task->connectTimeout = m_connectTimeout;
    task->readTimeout = m_readTimeout;
    task->maxResponseSize = m_maxResponseSize;
    if (!isAllowedUrl(task->url)) {
        // Still queued, so its callback keeps its place in the send order.
        task->refused = true;
        task->responseCode = -1;
        task->error = "URL refused: only http:// and https:// are allowed";
        ELOG_WARN("http", "refused URL '%s'", task->url.c_str());
    }

    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto& schedulers = m_worker->schedulers;
    if (std::find(schedulers.begin(), schedulers.end(), scheduler) == schedulers.end()) {
        schedulers.emplace_back(scheduler);
    }
    task->scheduler = scheduler;

    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->queue.push_back(std::move(task));
    }
    m_worker->wake.notify_one();
}

}  // namespace engine
