#pragma once
// The one way outside or stored text becomes JSON: never throws, refuses nesting deeper than
// kMaxJsonDepth, and says what failed.
#include <json/value.h>

#include <string>

namespace engine {

// Lenient: comments and trailing text allowed (stored records, tables, server replies).
// Strict: no comments, nothing after the value, no duplicate keys (files our tools write).
enum class JsonSyntax { Lenient, Strict };

constexpr int kMaxJsonDepth = 64;

// Parses text into *value. On failure *value is null and false is returned; the reason goes to
// *error when given, else into the log (once per `what`, the file or key the text came from).
// Empty or blank text fails without a log line: a missing record is not a damaged one.
bool parseJson(const std::string& text, Json::Value* value, const std::string& what, std::string* error = nullptr,
               JsonSyntax syntax = JsonSyntax::Lenient);

}  // namespace engine
