/*
 * Answers a timed read with no key at once, without sleeping, and throws ScriptExhausted on an
 * endless one.
 */
#include "console/memory_backend.h"

namespace quarrix {

std::optional<Key> MemoryBackend::read_key(int timeout_ms) {
  if (timeout_ms < 0)
    throw ScriptExhausted{};
  return std::nullopt;
}

}  // namespace quarrix
