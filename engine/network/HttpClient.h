#pragma once
// HTTP(S) client. One worker thread runs the transfers one at a time, in the order sent; each
// callback runs on the render thread, in send order, when a later frame drains the
// render-thread queue. Everything here is called on the render thread. Cookies the servers set
// are kept in memory for the life of the process and sent back as a browser would.
#include <cstddef>
#include <memory>

namespace engine {

class HttpRequest;

class HttpClient {
public:
    // A server that takes the connection and never answers fails the request within 10 s.
    static constexpr int kDefaultConnectTimeout = 5;                    // seconds
    static constexpr int kDefaultReadTimeout = 10;                      // seconds, whole transfer
    static constexpr size_t kDefaultMaxResponseSize = 16 * 1024 * 1024;  // bytes of body

    static HttpClient* getInstance();
    // Stops the worker: the transfer in progress is aborted, queued ones are dropped, and no
    // callback of this client runs afterwards, even one already queued for the render thread.
    static void destroyInstance();

    // Retains the request until its callback has run. Only http:// and https:// URLs are
    // transferred; any other is answered, in order, with a failed response saying it was refused.
    void send(HttpRequest* request);

    // These apply to requests sent afterwards.
    void setTimeoutForConnect(int seconds) { m_connectTimeout = seconds; }
    int getTimeoutForConnect() const { return m_connectTimeout; }
    void setTimeoutForRead(int seconds) { m_readTimeout = seconds; }
    int getTimeoutForRead() const { return m_readTimeout; }
    // A longer body fails the request instead of growing without bound.
    void setMaxResponseSize(size_t bytes) { m_maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return m_maxResponseSize; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Worker;

    HttpClient();
    ~HttpClient();

    std::unique_ptr<Worker> m_worker;
    int m_connectTimeout = kDefaultConnectTimeout;
    int m_readTimeout = kDefaultReadTimeout;
    size_t m_maxResponseSize = kDefaultMaxResponseSize;
};

}  // namespace engine
