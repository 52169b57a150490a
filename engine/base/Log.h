#pragma once
// Engine log: one line per message on stderr, tagged. Tests can capture the lines.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

// printf-style message under a tag ("engine", "main", "store", ...).
void log(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Replaces the sink (stderr by default); pass an empty function to restore it.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;
void setLogSink(LogSink sink);

// Logs the message only the first time this key is seen (missing assets and the like).
bool logOnce(const std::string& key, LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

}  // namespace engine

#define ELOG_DEBUG(tag, ...) ::engine::log(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ELOG_INFO(tag, ...) ::engine::log(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ELOG_WARN(tag, ...) ::engine::log(::engine::LogLevel::Warn, tag, __VA_ARGS__)
#define ELOG_ERROR(tag, ...) ::engine::log(::engine::LogLevel::Error, tag, __VA_ARGS__)
