/*
 * Holds pointers that are each owed one release() and pays them all when the pool is drained.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {
namespace {
AutoreleasePool* g_pool = nullptr;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    if (!g_pool) g_pool = new AutoreleasePool();
    return g_pool;
}

void AutoreleasePool::destroyInstance() {
    if (!g_pool) return;
    g_pool->clear();
    delete g_pool;
    g_pool = nullptr;
}

void AutoreleasePool::addObject(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::clear() {
    // Swapped out first, because a release() that leads to addObject() would otherwise grow the
    // vector during the loop.
    std::vector<Ref*> draining;
    draining.swap(m_objects);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
