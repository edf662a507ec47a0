#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quarrix {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int k_populate_write = 23;  // Linux 5.14 on
#else
constexpr int k_populate_write = MADV_POPULATE_WRITE;
#endif

}  // namespace

void ready_pages_for_writing(void* start, std::size_t bytes) {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0)
    return;
  // Whole pages only: from the first page boundary in the range.
  const std::uintptr_t skip = (page - reinterpret_cast<std::uintptr_t>(start) % page) % page;
  if (bytes <= skip || (bytes - skip) / page == 0)
    return;
  // An older kernel refuses the advice (EINVAL): the pages then come as they are written.
  (void)::madvise(static_cast<unsigned char*>(start) + skip, (bytes - skip) / page * page,
                  k_populate_write);
}

}  // namespace quarrix
