#pragma once
// Reference counting. A new object has a count of one; autorelease() hands that
// reference to the pool, which releases it when the frame ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

class Ref {
public:
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

    // A flag that reads true while this object lives and false once it is destroyed; weak
    // references keep it to learn whether their object is gone. Made on first request.
    const std::shared_ptr<bool>& getWeakFlag() const;

protected:
    Ref();
    // A copy is another object: it never shares the original's weak flag.
    Ref(const Ref& other) : m_referenceCount(other.m_referenceCount) {}
    Ref& operator=(const Ref& other) {
        m_referenceCount = other.m_referenceCount;
        return *this;
    }

private:
    unsigned int m_referenceCount = 1;
    mutable std::shared_ptr<bool> m_weakFlag;
};

// Points at an object without keeping it alive: get() gives null once the object is destroyed.
// The flag clears when the Ref part is destroyed, so while a derived destructor is still running
// the object reads as alive. Render thread only, like reference counting itself.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : m_object(object) {
        if (object) m_alive = object->getWeakFlag();
    }
    T* get() const { return m_alive && *m_alive ? m_object : nullptr; }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        m_object = nullptr;
        m_alive.reset();
    }

private:
    T* m_object = nullptr;
    std::shared_ptr<bool> m_alive;
};

// A no-argument callback to target's member; a reference-counted target is held weakly, so a
// call after it has been freed does nothing. Empty when target or member is missing.
template <typename T>
std::function<void()> bindMember(T* target, void (T::*member)()) {
    if (!target || !member) return {};
    if constexpr (std::is_base_of_v<Ref, T>) {
        WeakRef<T> weak(target);
        return [weak, member]() {
            if (T* alive = weak.get()) (alive->*member)();
        };
    } else {
        return [target, member]() { (target->*member)(); };
    }
}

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
