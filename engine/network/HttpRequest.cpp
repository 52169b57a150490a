/*
 * Creates autoreleased requests and stores their body and callback; a new callback also replaces
 * the object held for the old one.
 */
#include "engine/network/HttpRequest.h"

namespace engine {

HttpRequest::HttpRequest() = default;
HttpRequest::~HttpRequest() = default;

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setRequestData(const char* data, size_t size) {
    if (data && size > 0) {
        m_data.assign(data, data + size);
    } else {
        m_data.clear();
    }
}

void HttpRequest::setResponseCallback(Callback callback) {
    m_callback = std::move(callback);
    // A plain function has no target, so the one kept for an earlier member callback is let go.
    m_target = RefPtr<Ref>();
}

void HttpRequest::setTargetCallback(Ref* target, Callback callback) {
    m_callback = std::move(callback);
    m_target = RefPtr<Ref>(target);
}

}  // namespace engine
