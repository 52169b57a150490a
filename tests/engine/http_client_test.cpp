/*
 * Runs the engine's HTTP client against a real server on the loopback interface and checks what
 * its callbacks receive. A test queues requests through the fixture, which then steps frames so
 * that finished responses are delivered on the test's own thread, where each one is copied into a
 * list of results. The server meanwhile logs the requests it answered from its own threads, so a
 * test can compare what was sent with what came back. Waiting on the server alone runs no frames,
 * and several tests use that to look at the state between a finished transfer and its delivery.
 * The client is a singleton, destroyed after each test while the harness and server still exist.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/nodes/Director.h"
#include "engine/testing/Harness.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

constexpr auto kDeadline = std::chrono::seconds(15);

// Polls about once a millisecond on the calling thread and runs no engine frames, so it suits
// conditions met by the server or network threads. The condition is tested before the deadline, so
// one that already holds returns true at once.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A plain-HTTP server on a free loopback port, serving from its own threads.
class LoopbackServer {
public:
    // One answered request as the server parsed it, copied out so that it outlives the handler.
    struct Seen {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
    };

    // The logger and routes are registered before the listening thread starts, so they are not
    // changed while requests are being served.
    LoopbackServer() {
        // Called once a request has been answered, body included.
        m_server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // This runs on a server thread, hence the lock. Because it runs after the answer was
            // written, the client may hold a response before its entry exists here; tests call
            // waitSeen() before they read the log.
            m_seen.push_back({req.method, req.path, req.body, req.headers});
        });
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Served-By", "loopback");
            res.set_content("hello", "text/plain");
        });
        // Sends the request body back unchanged, so a body damaged in either direction shows up in
        // the result.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        };
        m_server.Post("/echo", echo);
        m_server.Put("/echo", echo);
        m_server.Delete("/echo", echo);
        m_server.Get(R"(/slow/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number in the path is the delay in milliseconds: /slow/150 answers after 150 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
            res.set_content("slow", "text/plain");
        });
        m_server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The path picks the status, and the body repeats it: /status/404 answers 404 with
            // "body of 404".
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        // Not a compressible type, so the length is known up front.
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "application/octet-stream");
        });
        m_server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Five writes of 1000 bytes give the same 5000 bytes as /big, but a chunked answer
            // carries no Content-Length, so the client learns the size only as data arrives.
            // done() ends the stream.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(1000, 'y');
                for (int i = 0; i < 5; ++i) sink.write(chunk.data(), chunk.size());
                sink.done();
                return true;
            });
        });
        m_server.Get(R"(/set-cookie/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            // /set-cookie/a sends "session_a=va; Path=/; HttpOnly". Path=/ makes the cookie apply
            // to the other routes too, not just those below /set-cookie.
            res.set_header("Set-Cookie", "session_" + std::string(req.matches[1]) + "=v" +
                                             std::string(req.matches[1]) + "; Path=/; HttpOnly");
            res.set_content("set", "text/plain");
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        m_server.Get("/redirect-file",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        // Answers only once the test opens the gate (or after a long while).
        m_server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            // Waiting releases m_mutex, so the log and the gate flags stay readable while a
            // request hangs here. The 10 second limit is shorter than kDeadline, and
            // m_gateFinished is set whether the gate was opened or the wait ran out.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_gateEntered = true;
            m_gateCv.wait_for(lock, std::chrono::seconds(10), [this] { return m_gateOpen; });
            m_gateFinished = true;
            res.set_content("gate", "text/plain");
        });

        m_server.set_tcp_nodelay(true);  // no Nagle wait between the header and body writes
        // Binding happens here, before the thread starts, so the port is known by the time url()
        // is used.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listening loop, since stop() acts on a running server; a very short test
        // could otherwise reach the destructor's join() with the loop still about to start.
        waitFor([this] { return m_server.is_running(); });
    }

    // The order matters: opening the gate frees a handler blocked in /gate, stop() makes the
    // listening call return, and join() then waits for it. Handlers use the members, so the thread
    // has to end before they are destroyed.
    ~LoopbackServer() {
        openGate();
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

    // Returns a copy made under the lock, so callers can index it while server threads go on
    // appending.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Waits for at least n log entries of any path; it does not show that no more will follow.
    bool waitSeen(size_t n) {
        return waitFor([&] { return seen().size() >= n; });
    }
    // Counts exact path matches, adding each comparison as 0 or 1. A followed redirect is logged
    // under both paths, so /redirect also adds one to /hello.
    size_t seenCount(const std::string& path) {
        size_t n = 0;
        for (const Seen& s : seen()) n += s.path == path;
        return n;
    }
    // The gate stays open for the rest of the server's life. A request that arrives afterwards
    // passes straight through, because the wait tests the flag before it sleeps.
    void openGate() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateOpen = true;
        }
        m_gateCv.notify_all();
    }
    bool gateEntered() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gateEntered;
    }
    bool gateFinished() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gateFinished;
    }

private:
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    // Guards the request log and the three gate flags, which handler threads and the test thread
    // share.
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::condition_variable m_gateCv;
    bool m_gateOpen = false;
    bool m_gateEntered = false;
    bool m_gateFinished = false;
};

// Header names compare without regard to case in httplib's map. A missing header gives an empty
// string, the same as one sent with an empty value.
std::string headerValue(const httplib::Headers& headers, const std::string& name) {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

// What a callback saw, copied by value so that tests can check it after the response object is
// gone.
struct Result {
    std::string tag;
    bool succeed;
    long code;
    std::string body;
    std::string header;
    std::string error;
    std::thread::id thread;
    // Copies of the fixture's stepping and sending flags at the moment of the callback; they tell
    // whether it ran inside a frame or inside send() itself.
    bool duringFrame;
    bool duringSend;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed. The callbacks capture the fixture, so the
    // client has to go while results, server and harness are still there.
    void TearDown() override { HttpClient::destroyInstance(); }

    // Builds the callback that the fixture's requests share. Bodies and headers are copied by
    // iterator range, so zero bytes survive. Results are appended in the order of the calls, which
    // is what the ordering tests rely on.
    HttpRequest::Callback collect() {
        return [this](HttpClient* client, HttpResponse* response) {
            EXPECT_EQ(client, HttpClient::getInstance());
            const auto* data = response->getResponseData();
            const auto* header = response->getResponseHeader();
            results.push_back({response->getHttpRequest()->getTag(), response->isSucceed(),
                               response->getResponseCode(), std::string(data->begin(), data->end()),
                               std::string(header->begin(), header->end()), response->getErrorBuffer(),
                               std::this_thread::get_id(), stepping, sending});
        };
    }

    // Sends and lets go of the request at once: the client must keep it alive.
    void send(const std::string& url, const std::string& tag, HttpRequest::Type type = HttpRequest::Type::GET,
              const std::string& body = "", const std::vector<std::string>& headers = {}) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag(tag);
        request->setRequestType(type);
        // The size is passed along with the pointer, so a body with zero bytes in it is sent
        // whole.
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        request->setResponseCallback(collect());
        // Set only around the call, so a callback answered from inside send() would be recorded
        // with duringSend true.
        sending = true;
        HttpClient::getInstance()->send(request);
        sending = false;
        request->release();
    }

    // Runs frames until `done` holds; false when the deadline passed first.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is checked before the first frame, so no frame runs if it already holds.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            stepping = true;
            harness.step();
            stepping = false;
            // Gives the network and server threads time to make progress between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Stops at n or more results. A test that must rule out extra ones steps further frames and
    // then checks the exact size.
    bool stepUntilResults(size_t n) {
        return stepUntil([&] { return results.size() >= n; });
    }

    // Members are destroyed in reverse order, so the server stops and joins its thread before the
    // harness goes.
    engine::testing::Harness harness;
    LoopbackServer server;
    std::vector<Result> results;
    bool stepping = false;
    bool sending = false;
};

TEST_F(HttpClientTest, MixedRequestsCallBackInSendOrderOnTheRenderThreadDuringFrames) {
    std::vector<std::string> expectedBodies;
    for (int i = 0; i < 10; ++i) {
        const std::string tag = std::to_string(i);
        // This branch comes first, so 5 is slow although it is odd. That leaves 1, 3, 7 and 9 as
        // echo posts and 2, 4, 6 and 8 as plain gets.
        if (i == 0 || i == 5) {
            // A slow one ahead of fast ones: a reordering client would let those overtake it.
            send(server.url("/slow/150"), tag);
            expectedBodies.push_back("slow");
        } else if (i % 2) {
            send(server.url("/echo"), tag, HttpRequest::Type::POST, "body " + tag);
            expectedBodies.push_back("body " + tag);
        } else {
            send(server.url("/hello"), tag);
            expectedBodies.push_back("hello");
        }
    }
    // Every transfer done, yet nothing is delivered until a frame drains the queue.
    ASSERT_TRUE(server.waitSeen(10));
    // The server's log only shows that the answers were written; the pause gives the client time
    // to take in the last one, so the empty list below means more.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(stepUntilResults(10));
    // Three extra frames give a duplicate delivery the chance to appear before the exact count is
    // checked.
    harness.step(3);
    ASSERT_EQ(results.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const Result& r = results[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.tag, std::to_string(i));
        EXPECT_TRUE(r.succeed) << r.error;
        EXPECT_EQ(r.code, 200);
        EXPECT_EQ(r.body, expectedBodies[i]);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_TRUE(r.duringFrame);
        EXPECT_FALSE(r.duringSend);
    }
}

TEST_F(HttpClientTest, MethodHeadersAndBinaryBodyReachTheServer) {
    const std::string body("a\0b\r\nc", 6);  // zero byte: the size counts, not strlen
    const std::vector<std::string> headers{"X-Korvel-Token: t0k3n", "Content-Type: application/octet-stream"};
    const struct {
        HttpRequest::Type type;
        const char* method;
    } cases[] = {
        {HttpRequest::Type::POST, "POST"},
        {HttpRequest::Type::PUT, "PUT"},
        {HttpRequest::Type::DELETE, "DELETE"},
    };
    // The method name doubles as the tag. The checks below pair seen[i] and results[i] with
    // cases[i] by position, so these sends must keep the order of the table, with the GET last at
    // index 3.
    for (const auto& c : cases) send(server.url("/echo"), c.method, c.type, body, headers);
    send(server.url("/hello"), "GET", HttpRequest::Type::GET, "", {"X-Korvel-Token: t0k3n"});
    ASSERT_TRUE(stepUntilResults(4));

    ASSERT_TRUE(server.waitSeen(4));
    const auto seen = server.seen();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].body, body);
        EXPECT_EQ(headerValue(seen[i].headers, "X-Korvel-Token"), "t0k3n");
        EXPECT_EQ(headerValue(seen[i].headers, "Content-Type"),
                  "application/octet-stream");
        EXPECT_TRUE(results[i].succeed) << results[i].error;
        EXPECT_EQ(results[i].body, body);
    }
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(headerValue(seen[3].headers, "X-Korvel-Token"), "t0k3n");
    // Checks the other direction: a header set by the server has to appear in the raw header text
    // handed to the callback.
    EXPECT_NE(results[3].header.find("X-Served-By: loopback"), std::string::npos) << results[3].header;
}

// Cookies a server sets go back with every later request, also from a client made anew.
TEST_F(HttpClientTest, CookiesTheServerSetsAreSentBackForTheLifeOfTheProcess) {
    send(server.url("/hello"), "before");
    send(server.url("/set-cookie/a"), "a");
    send(server.url("/set-cookie/b"), "b");
    send(server.url("/echo"), "after", HttpRequest::Type::POST, "x");
    ASSERT_TRUE(stepUntilResults(4));
    // The next send() goes through getInstance() and so gets a new client; a cookie it sends must
    // have outlived the old one.
    HttpClient::destroyInstance();
    send(server.url("/hello"), "new client");
    ASSERT_TRUE(stepUntilResults(5));
    ASSERT_TRUE(server.waitSeen(5));
    const auto seen = server.seen();
    // This needs a process in which no earlier test left a cookie for 127.0.0.1. Cookies are not
    // kept apart by port, so another server on the same address would not hide one.
    EXPECT_EQ(headerValue(seen[0].headers, "Cookie"), "");
    // Index 3 was sent by the client that received the cookies, index 4 by the one created after
    // it was destroyed.
    for (size_t i : {3u, 4u}) {
        const std::string cookies = headerValue(seen[i].headers, "Cookie");
        EXPECT_NE(cookies.find("session_a=va"), std::string::npos) << i << ": " << cookies;
        EXPECT_NE(cookies.find("session_b=vb"), std::string::npos) << i << ": " << cookies;
    }
}

TEST_F(HttpClientTest, ErrorStatusesCarryCodeAndBodyButDoNotSucceed) {
    const struct {
        int status;
        bool succeed;
    } cases[] = {{404, false}, {500, false}, {201, true}, {302, false} /* no Location: nothing to follow */};
    // Each status is also the tag. A failing status still has to deliver its code and body, so a
    // caller can read the server's explanation, while the error text is built from the code: 404
    // gives "HTTP status 404".
    for (const auto& c : cases) send(server.url("/status/" + std::to_string(c.status)), std::to_string(c.status));
    ASSERT_TRUE(stepUntilResults(4));
    for (size_t i = 0; i < 4; ++i) {
        const Result& r = results[i];
        SCOPED_TRACE(cases[i].status);
        EXPECT_EQ(r.succeed, cases[i].succeed);
        EXPECT_EQ(r.code, cases[i].status);
        EXPECT_EQ(r.body, "body of " + std::to_string(cases[i].status));
        if (cases[i].succeed) {
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_EQ(r.error, "HTTP status " + std::to_string(cases[i].status));
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithAnErrorText) {
    // Bound but not listening: connections to it are refused, and no one else can take it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero initialisation leaves the port at 0, which asks the system to pick a free one;
    // getsockname() then reads back the choice, in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int closedPort = ntohs(address.sin_port);

    send("http://127.0.0.1:" + std::to_string(closedPort) + "/hello", "closed");
    send(server.url("/hello"), "after");
    // Kept in a variable because a failed ASSERT returns from the test at once, which would skip
    // closing the socket.
    const bool arrived = stepUntilResults(2);
    ::close(fd);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(results[0].succeed);
    // No HTTP answer arrived, so the code must not look like a status.
    EXPECT_LE(results[0].code, 0);
    EXPECT_FALSE(results[0].error.empty());
    EXPECT_TRUE(results[0].body.empty());
    EXPECT_TRUE(results[1].succeed) << "a failed transfer must not spoil the next";
}

TEST_F(HttpClientTest, NonWebUrlsAreRefusedInOrderWithoutATransfer) {
    const std::string port = std::to_string(server.port());
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {"", false},
        {"garbage", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1:" + port + "/hello", false},
        {"gopher://127.0.0.1:" + port + "/hello", false},
        {"httpx://127.0.0.1:" + port + "/hello", false},
        {" http://127.0.0.1:" + port + "/hello", false},
        {"http://", false},
        {"HTTP://127.0.0.1:" + port + "/hello", true},
        {"hTtP://127.0.0.1:" + port + "/hello", true},
    };
    // Each refused one is followed by a good one, so a refusal answered out of turn shows.
    size_t n = 0;
    // Two sends per case put case i at results[2 * i] and its follower at results[2 * i + 1]: case
    // 3 is at 6 and "next 3" at 7.
    for (const auto& c : cases) {
        send(c.url, "case " + std::to_string(n));
        send(server.url("/hello"), "next " + std::to_string(n));
        ++n;
    }
    // No frame has run yet, so even a URL refused straight away must have its answer held back.
    EXPECT_TRUE(results.empty()) << "answered inside send()";
    ASSERT_TRUE(stepUntilResults(2 * n));
    for (size_t i = 0; i < n; ++i) {
        const Result& r = results[2 * i];
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(r.tag, "case " + std::to_string(i));
        EXPECT_EQ(results[2 * i + 1].tag, "next " + std::to_string(i));
        EXPECT_TRUE(r.duringFrame);
        EXPECT_EQ(r.succeed, cases[i].allowed) << r.error;
        if (!cases[i].allowed) {
            // Our own wording, not libcurl's: the URL never reached it.
            EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
            EXPECT_LE(r.code, 0);
            EXPECT_TRUE(r.body.empty());
        }
    }
    // One request per follower plus the two allowed spellings of the scheme: 10 cases give 12. A
    // refused URL fetched as plain HTTP after all would raise the count.
    ASSERT_TRUE(server.waitSeen(n + 2));
    EXPECT_EQ(server.seenCount("/hello"), n + 2);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToWebUrls) {
    send(server.url("/redirect"), "web");
    send(server.url("/redirect-file"), "file");
    ASSERT_TRUE(stepUntilResults(2));
    EXPECT_TRUE(results[0].succeed) << results[0].error;
    EXPECT_EQ(results[0].body, "hello");
    // The client has to drop the headers of the redirect answer itself once it follows it.
    EXPECT_EQ(results[0].header.find("302"), std::string::npos) << "only the final response's headers";
    EXPECT_FALSE(results[1].succeed);
    EXPECT_FALSE(results[1].error.empty());
    // The local file's contents must not turn up as a response body.
    EXPECT_EQ(results[1].body.find("root:"), std::string::npos);
}

TEST_F(HttpClientTest, BodiesOverTheLimitFail) {
    // Set before the sends. Both large bodies are 5000 bytes, one with its length declared and one
    // without, so the limit has to hold either way; the 5 bytes of /hello stay under it.
    HttpClient::getInstance()->setMaxResponseSize(1000);
    send(server.url("/big"), "declared length");
    send(server.url("/big-chunked"), "chunked");
    send(server.url("/hello"), "small");
    ASSERT_TRUE(stepUntilResults(3));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(results[i].tag);
        EXPECT_FALSE(results[i].succeed);
        EXPECT_NE(results[i].error.find("larger than 1000 bytes"), std::string::npos) << results[i].error;
        EXPECT_TRUE(results[i].body.empty());
    }
    EXPECT_TRUE(results[2].succeed) << results[2].error;
}

// A reference-counted callback target. It counts calls through a pointer to the test's own
// variable, which can still be read after the listener has been freed.
class Listener : public engine::Ref {
public:
    explicit Listener(int* calls) : m_calls(calls) {}
    void onResponse(HttpClient*, HttpResponse* response) {
        ++*m_calls;
        // Writes to the listener's own memory, so the call depends on the object still being alive
        // and not just on the function being reached.
        m_body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        EXPECT_EQ(m_body, "hello");
    }

private:
    int* m_calls;
    std::string m_body;
};

TEST_F(HttpClientTest, MemberCallbackKeepsItsRefTargetAlive) {
    int calls = 0;
    auto* listener = new Listener(&calls);
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback(listener, &Listener::onResponse);
    HttpClient::getInstance()->send(request);
    // The game lets go of both while the transfer runs.
    request->release();
    listener->release();
    // Both creator references are gone by now, so the listener lives on only through what the
    // request's callback holds, and the request through what the client holds.
    ASSERT_TRUE(stepUntil([&] { return calls == 1; }));
}

TEST_F(HttpClientTest, DestroyingWithTransfersPendingRunsNoMoreCallbacks) {
    for (int i = 0; i < 3; ++i) send(server.url("/hello"), "done " + std::to_string(i));
    send(server.url("/gate"), "in flight");
    // Transfers run one at a time, so these wait behind /gate and cannot have started when the
    // client is destroyed.
    for (int i = 0; i < 3; ++i) send(server.url("/hello"), "queued " + std::to_string(i));
    // The first three were delivered to the render-thread queue before /gate started.
    ASSERT_TRUE(waitFor([&] { return server.gateEntered(); }));

    HttpClient::destroyInstance();
    // The gate is still closed and its handler would wait up to 10 seconds, so a finished gate
    // here means the destruction sat through that wait.
    EXPECT_FALSE(server.gateFinished()) << "destroyInstance waited for the server instead of aborting";
    harness.step(10);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(server.waitSeen(3));
    // Six /hello requests were sent, but only the three ahead of /gate may reach the server.
    EXPECT_EQ(server.seenCount("/hello"), 3u) << "a queued transfer ran after destroyInstance";

    // A new client starts clean.
    send(server.url("/hello"), "fresh");
    ASSERT_TRUE(stepUntilResults(1));
    EXPECT_EQ(results[0].tag, "fresh");
    EXPECT_TRUE(results[0].succeed) << results[0].error;
}

TEST_F(HttpClientTest, ClientOutlivesTheDirectorItSentFrom) {
    send(server.url("/gate"), "old director");
    ASSERT_TRUE(waitFor([&] { return server.gateEntered(); }));
    engine::Director::destroyInstance();  // its scheduler goes while the transfer runs
    // Sent while /gate is still blocked, so it queues behind the old request in the same client,
    // which is not destroyed here.
    send(server.url("/hello"), "new director");
    server.openGate();
    // Transfers are in order, so the first one finished and went to the old, undrained queue.
    ASSERT_TRUE(stepUntilResults(1));
    // Further frames would bring out a late delivery of the first response, which would make the
    // count two.
    harness.step(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].tag, "new director");
}

}  // namespace
