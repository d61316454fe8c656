// Random numbers whose sequence is fixed by their definition, so that the same seed
// gives the same bytes with every compiler and standard library: SplitMix64
// (Steele, Lea and Flood, "Fast splittable pseudorandom number generators", 2014),
// and a draw below a bound by Lemire's multiply-and-reject, without modulo's bias.
// No std:: distribution: their results are left to each library.
#pragma once

#include <cstdint>

namespace qh3::tally {

class SplitMix64 {
  public:
    constexpr explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    constexpr std::uint64_t next() {
        state_ += GAMMA;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
        z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
        return z ^ (z >> 31U);
    }

    // Uniform in [0, bound), bound above 0: the high half of a 32-bit draw times the
    // bound, drawn again while the low half falls in the few values that would make
    // some results likelier than others.
    constexpr std::uint32_t below(std::uint32_t bound) {
        std::uint64_t product = (next() >> 32U) * bound;
        auto low = static_cast<std::uint32_t>(product);
        if (low < bound) {
            const std::uint32_t threshold = (0U - bound) % bound;
            while (low < threshold) {
                product = (next() >> 32U) * bound;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32U);
    }

  private:
    static constexpr std::uint64_t GAMMA = 0x9e3779b97f4a7c15U;
    std::uint64_t state_;
};

} // namespace qh3::tally
