#pragma once
// Figures about this process, for benchmarks and soak runs.

namespace bq {

// Resident memory now, in KiB (0 where /proc is not available).
long ResidentKb();

}  // namespace bq
