#include "platform/memory_pages.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace quarrix {
namespace {

long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Memory mapped fresh for the test, let go at its end.
struct FreshPages {
  explicit FreshPages(std::size_t count)
      : page(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), bytes(count * page) {
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    start = at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
  }
  ~FreshPages() {
    if (start != nullptr)
      ::munmap(start, bytes);
  }
  FreshPages(const FreshPages&) = delete;
  FreshPages& operator=(const FreshPages&) = delete;
  std::size_t page;
  std::size_t bytes;
  std::uint8_t* start = nullptr;
};

// Readying pages changes no byte: not of the pages readied, not of the parts of pages
// at either end of the range, whatever the range's alignment and size.
TEST(MemoryPages, ReadyingKeepsEveryByte) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<std::uint8_t> memory(6 * page);
  for (std::size_t i = 0; i < memory.size(); ++i)
    memory[i] = static_cast<std::uint8_t>(i * 131 + 7);
  const std::vector<std::uint8_t> before = memory;
  const struct {
    std::size_t from, size;
  } ranges[] = {{0, memory.size()}, {100, 3 * page}, {page - 1, 2}, {5, 0}, {page, page}};
  for (const auto& r : ranges) {
    ready_pages_for_writing(memory.data() + r.from, r.size);
    ASSERT_EQ(memory, before) << r.from << " " << r.size;
  }
}

// Where the system takes the advice, pages readied are written without a fault each.
TEST(MemoryPages, ReadiedPagesAreWrittenWithoutAFaultEach) {
  constexpr std::size_t k_pages = 256;
  FreshPages probe(1);
  ASSERT_NE(probe.start, nullptr);
  if (::madvise(probe.start, probe.bytes, 23 /* MADV_POPULATE_WRITE */) != 0 && errno == EINVAL)
    GTEST_SKIP() << "the system does not ready pages";
  const auto faults_writing = [](bool readied) {
    FreshPages fresh(k_pages);
    if (fresh.start == nullptr)
      return -1L;
    if (readied)
      ready_pages_for_writing(fresh.start, fresh.bytes);
    const long before = minor_faults();
    for (std::size_t i = 0; i < fresh.bytes; i += fresh.page)
      fresh.start[i] = 1;
    return minor_faults() - before;
  };
  if (faults_writing(false) < static_cast<long>(k_pages / 2))
    GTEST_SKIP() << "the system gives memory in larger pieces than pages";
  const long faults = faults_writing(true);
  EXPECT_GE(faults, 0);
  EXPECT_LT(faults, static_cast<long>(k_pages / 8));
}

}  // namespace
}  // namespace quarrix
