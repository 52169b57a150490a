#pragma once
// One HTTP request for HttpClient. Built and read on the render thread only: send() copies
// what the transfer needs, so changing a request after sending it affects nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest();
    ~HttpRequest() override;
    // Autoreleased.
    static HttpRequest* create();

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }

    void setUrl(const std::string& url) { m_url = url; }
    const char* getUrl() const { return m_url.c_str(); }

    // Raw bytes; embedded zeros are kept.
    void setRequestData(const char* data, size_t size);
    char* getRequestData() { return m_data.empty() ? nullptr : m_data.data(); }
    const char* getRequestData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t getRequestDataSize() const { return m_data.size(); }

    // "Name: value" lines, sent as given.
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    void setTag(const std::string& tag) { m_tag = tag; }
    const char* getTag() const { return m_tag.c_str(); }

    // Not owned.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    void setResponseCallback(Callback callback);
    // Calls target->member. A Ref target is retained for as long as the request lives, so the
    // callback never reaches an object freed while the transfer ran.
    template <typename T>
    void setResponseCallback(T* target, void (T::*member)(HttpClient*, HttpResponse*)) {
        Ref* keep = nullptr;
        if constexpr (std::is_base_of<Ref, T>::value) keep = target;
        Callback callback;
        if (target && member) {
            callback = [target, member](HttpClient* client, HttpResponse* response) {
                (target->*member)(client, response);
            };
        }
        setTargetCallback(keep, std::move(callback));
    }
    const Callback& getResponseCallback() const { return m_callback; }

private:
    void setTargetCallback(Ref* target, Callback callback);

    Type m_type = Type::GET;
    std::string m_url;
    std::vector<char> m_data;
    std::vector<std::string> m_headers;
    std::string m_tag;
    void* m_userData = nullptr;
    Callback m_callback;
    RefPtr<Ref> m_target;
};

}  // namespace engine
