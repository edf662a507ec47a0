#pragma once

#include <cstddef>
#include <cstdint>

namespace quarrix {

// Positioned reads and writes of a descriptor, offsets counted from 0. Each goes on
// after an interruption and until `count` bytes are through, the end of the file is
// reached (reading) or a call fails; it returns the bytes transferred and leaves in
// `error` the errno of the failure, 0 when there was none. A write that the system
// accepts with 0 bytes is a failure (EIO).
std::size_t read_at_offset(int fd,
                           std::int64_t offset,
                           void* buffer,
                           std::size_t count,
                           int& error);
std::size_t write_at_offset(int fd,
                            std::int64_t offset,
                            const void* buffer,
                            std::size_t count,
                            int& error);

// Closes a descriptor; the result of close is of no use to the callers.
void close_descriptor(int fd);

}  // namespace quarrix
