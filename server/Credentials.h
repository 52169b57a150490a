// Secrets the server hands out (guest passwords, md5 keys) and how they are kept:
// random from the kernel, stored only as a salted SHA-256, never logged.
#pragma once

#include <string>

namespace korvel::server {

// `bytes` random bytes from /dev/urandom (std::random_device when it cannot be read), as hex.
std::string randomHex(size_t bytes);

// Hex SHA-256 of salt + secret.
std::string hashSecret(const std::string& salt, const std::string& secret);

// Equality whose time does not depend on where the texts differ.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace korvel::server
