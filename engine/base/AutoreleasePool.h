#pragma once
// The pool of objects whose last reference ends with the frame. Render thread only.
#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    static void destroyInstance();

    void addObject(Ref* object);
    // Releases every pooled object once; objects pooled while draining go to the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

}  // namespace engine
