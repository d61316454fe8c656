// The rule of a whole-file read that every platform's files keep, over each
// platform's own read: at most one byte past the limit is read, which tells a
// pipe that goes on from one that ends there; the bytes kept stop at the limit,
// and the size says how much there was.
#pragma once

#include "common/files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace qh3 {

// One read of the platform's into `into`: the bytes read, 0 at the end; or -1,
// with the failure's error in `error`.
using ReadSome = std::function<std::ptrdiff_t(std::span<std::uint8_t> into, int& error)>;

// Reads into `file` as the limits say. Its size is what was read, or what
// `stated_size` (asked once the read is done) says where that is more.
void read_within(const ReadLimits& limits, const ReadSome& read_some,
                 const std::function<std::uint64_t()>& stated_size, WholeFile& file);

} // namespace qh3
