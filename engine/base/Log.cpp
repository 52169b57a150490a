/*
 * Formats each message and hands it to the installed sink, or to stderr when none is set. Both log
 * and logOnce end in emit, which strips trailing newlines so that the output keeps one line end.
 * One mutex guards the sink and the set of keys already seen.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {

std::mutex g_mutex;
LogSink g_sink;
std::set<std::string> g_once;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warn: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

void emit(LogLevel level, const char* tag, const char* fmt, va_list args) {
    // Longer messages are cut to 2047 characters plus the terminator.
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, fmt, args);
    std::string message(buffer);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Copied under the lock but called outside it: a sink that logs or replaces the sink would
    // otherwise deadlock on this mutex.
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(level, tag, message);
    } else {
        std::fprintf(stderr, "[%s/%s] %s\n", levelName(level), tag, message.c_str());
    }
}

}  // namespace

void log(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(level, tag, fmt, args);
    va_end(args);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

bool logOnce(const std::string& key, LogLevel level, const char* tag, const char* fmt, ...) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_once.insert(key).second) return false;
    }
    va_list args;
    va_start(args, fmt);
    emit(level, tag, fmt, args);
    va_end(args);
    return true;
}

}  // namespace engine
