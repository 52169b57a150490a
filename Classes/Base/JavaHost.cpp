#include "Base/JavaHost.h"

#include <atomic>

namespace {
// Written on the thread that loads the library, read on the render thread.
std::atomic<JavaHost::Factory> g_platformFactory{nullptr};
}  // namespace

void JavaHost::setPlatformFactory(Factory factory) { g_platformFactory.store(factory); }

JavaHost::Factory JavaHost::getPlatformFactory() { return g_platformFactory.load(); }
