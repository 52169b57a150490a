#pragma once
// Reference counting. A new object has a count of one; autorelease() hands that
// reference to the pool, which releases it when the frame ends.
#include <cstdint>

namespace engine {

class Ref {
public:
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

protected:
    Ref();

private:
    unsigned int m_referenceCount = 1;
};

// Constructs T, runs init(args...), returns it autoreleased; null (and deleted) when init fails.
template <typename T, typename... Args>
T* createWithInit(Args&&... args) {
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Holds one reference for as long as it lives.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_object(object) { if (m_object) m_object->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~RefPtr() { if (m_object) m_object->release(); }
    RefPtr& operator=(RefPtr other) noexcept {
        T* old = m_object;
        m_object = other.m_object;
        other.m_object = old;
        return *this;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const RefPtr& other) const { return m_object == other.m_object; }
    bool operator==(const T* other) const { return m_object == other; }

private:
    T* m_object = nullptr;
};

}  // namespace engine

#define ENGINE_CREATE_FUNC(T) \
    static T* create() { return ::engine::createWithInit<T>(); }
