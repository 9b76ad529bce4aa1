// How the press benchmarks hand their samples to their Python runners: one
// JSON object, a list of microseconds for each variant.
#ifndef KANVO_BENCH_SAMPLES_H
#define KANVO_BENCH_SAMPLES_H

#include <cstddef>
#include <cstdio>
#include <vector>

/// Prints one variant's samples as a member of the object; the last one
/// closes without a comma.
inline void printSamples(const char *name, const std::vector<double> &samples, bool last)
{
    std::printf("  \"%s\": [", name);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::printf("%s%.3f", i != 0 ? ", " : "", samples[i]);
    }
    std::printf("]%s\n", last ? "" : ",");
}

#endif
