#pragma once
// The outcome of one HttpRequest, handed to its callback on the render thread.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {

class HttpResponse : public Ref {
public:
    // Retains the request for as long as the response lives.
    explicit HttpResponse(HttpRequest* request) : m_request(request) {}

    HttpRequest* getHttpRequest() const { return m_request.get(); }

    // The transfer completed and the status was 2xx.
    bool isSucceed() const { return m_succeed; }
    // The HTTP status; 0 or negative when none was received.
    long getResponseCode() const { return m_responseCode; }
    // The body (of the final response when redirects were followed).
    std::vector<char>* getResponseData() { return &m_data; }
    // The raw header lines of the final response, status line included.
    std::vector<char>* getResponseHeader() { return &m_header; }
    // Why it did not succeed: the transfer error, or "HTTP status N". Empty on success.
    const char* getErrorBuffer() const { return m_error.c_str(); }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_responseCode = code; }
    void setErrorBuffer(const std::string& error) { m_error = error; }

private:
    RefPtr<HttpRequest> m_request;
    bool m_succeed = false;
    long m_responseCode = 0;
    std::vector<char> m_data;
    std::vector<char> m_header;
    std::string m_error;
};

}  // namespace engine
