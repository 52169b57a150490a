#pragma once

#include <stdexcept>
#include <string>

namespace content {

// Raised for anything wrong with the content sources (a malformed manifest, a
// conflict between manifest files, a missing file to copy) and for output that
// cannot be written. The message names the file and what is wrong.
class ContentError : public std::runtime_error {
public:
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace content
