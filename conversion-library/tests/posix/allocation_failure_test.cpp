// When the arrays overlap so that the input must be copied and no memory for
// the copy can be had, test_conv returns false and writes nothing; when no copy
// is needed, it needs no memory at all. Each case runs in a child process whose
// address space is capped just above what it already uses.
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TRELIX_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRELIX_TEST_SANITIZED 1
#endif

#if !defined(TRELIX_TEST_SANITIZED)
namespace {

constexpr std::size_t n = std::size_t{1} << 23; // a 32 MiB copy, far more than the cap leaves

struct AllocationCase {
    std::string name;
    std::ptrdiff_t values; // offsets from the input, in elements
    std::ptrdiff_t doubles;
    bool needs_copy;
};

const std::vector<AllocationCase> allocation_cases = {
    {"outputs on either side of the input", -static_cast<std::ptrdiff_t>(n / 2),
     static_cast<std::ptrdiff_t>(n / 2), true},
    {"outputs overlapping each other and the input", -1, 1, true},
    {"disjoint arrays", static_cast<std::ptrdiff_t>(n), 2 * static_cast<std::ptrdiff_t>(n), false},
    {"first output below the input", -3, static_cast<std::ptrdiff_t>(n), false},
};

std::size_t address_space_in_use()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) {
        std::abort();
    }
    std::fclose(statm);
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Exit codes say what went wrong in the child.
enum Outcome { passed = 0, wrong_result = 1, outputs_written = 2, no_recovery = 3, no_memory_for_setup = 4 };

int run_capped(const AllocationCase &c)
{
    const std::size_t words = 4 * n;
    const std::size_t bytes = words * sizeof(std::uint32_t);
    void *arena_mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void *entry_mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (arena_mapping == MAP_FAILED || entry_mapping == MAP_FAILED) {
        return no_memory_for_setup;
    }
    auto *arena = static_cast<std::uint32_t *>(arena_mapping);
    auto *entry = static_cast<std::uint32_t *>(entry_mapping);
    for (std::size_t i = 0; i < words; ++i) {
        entry[i] = 0x9E3779B9U * static_cast<std::uint32_t>(i);
    }
    std::memcpy(arena, entry, bytes);
    std::uint32_t *input = arena + n;
    const auto high = static_cast<std::int32_t>(n - 1);
    const auto call = [&] {
        return test_conv(reinterpret_cast<const std::int32_t *>(input), high,
                         reinterpret_cast<float *>(input + c.values), high,
                         reinterpret_cast<float *>(input + c.doubles), high);
    };

    rlimit entry_limit{};
    getrlimit(RLIMIT_AS, &entry_limit);
    rlimit cap = entry_limit;
    cap.rlim_cur = address_space_in_use() + (std::size_t{4} << 20);
    setrlimit(RLIMIT_AS, &cap);
    const trelix_bool capped = call();
    if (!c.needs_copy) {
        return capped == 1 ? passed : wrong_result;
    }
    if (capped != 0) {
        return wrong_result;
    }
    if (std::memcmp(arena, entry, bytes) != 0) {
        return outputs_written;
    }
    // With the cap lifted the same call succeeds, so it was the copy that failed.
    setrlimit(RLIMIT_AS, &entry_limit);
    return call() == 1 ? passed : no_recovery;
}

} // namespace
#endif

TEST(AllocationFailure, OverlapCopyThatCannotBeHadWritesNothing)
{
#if defined(TRELIX_TEST_SANITIZED)
    // Address and thread sanitizers reserve terabytes of shadow address space,
    // so no cap on the address space can leave the process able to run.
    GTEST_SKIP() << "address space cannot be capped under this sanitizer";
#else
    // A child that starts afresh, as a forked one would share whatever free
    // heap the tests before it left, from which the copy might be had.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const AllocationCase &c : allocation_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(run_capped(c)), testing::ExitedWithCode(passed), "");
    }
#endif
}
