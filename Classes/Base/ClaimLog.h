#pragma once
// Rewards claimed on this device, kept under a store key as {"uid", "ids": [...]} for the player
// who claimed them, so a reward whose claim the server never heard of is not granted twice.
#include <string>

class ClaimLog {
public:
    // The most recent claims kept per key; older ones have long left the server's lists.
    static constexpr unsigned KEPT = 200;

    // Whether the current player claimed `id` under `key`.
    static bool has(const std::string& key, int id);
    // Records the current player's claim of `id` under `key` (flushed at once).
    static void add(const std::string& key, int id);
};
