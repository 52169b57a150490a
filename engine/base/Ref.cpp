/*
 * Counts references and deletes the object when the last one is released. The weak flag is made on
 * demand, shared with the weak references, and cleared by the destructor.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::Ref() = default;

Ref::~Ref() {
    if (m_weakFlag) *m_weakFlag = false;
}

const std::shared_ptr<bool>& Ref::getWeakFlag() const {
    if (!m_weakFlag) m_weakFlag = std::make_shared<bool>(true);
    return m_weakFlag;
}

void Ref::retain() {
    assert(m_referenceCount > 0);
    ++m_referenceCount;
}

void Ref::release() {
    assert(m_referenceCount > 0);
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
