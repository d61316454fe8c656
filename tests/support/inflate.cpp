/*
 * Unpacks a zlib stream block by block, until the block marked as last is done. One bit reader is
 * passed by reference through all the steps, so the order of its reads must be the stream's own. A
 * Huffman block first gets two codes, fixed or read from the stream, and then decodes into the
 * output, which is also the window that back-references copy from. Broken input that is noticed
 * ends in an exception, with no partial result.
 */
#include "tests/support/inflate.h"

#include <array>
#include <stdexcept>

namespace qh3::test {
namespace {

constexpr int MAX_BITS = 15;

// Gives out bits from the lowest of each byte upwards. It holds a reference, so the packed bytes
// must outlive it.
class Bits {
  public:
    explicit Bits(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    unsigned take(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= bytes_.size()) {
                throw std::runtime_error("deflate stream cut short");
            }
            // The first bit read becomes the lowest of the value. From a first byte of 0x05,
            // take(1) gives 1 and take(2) then gives 2: a last block of type 2.
            value |= ((static_cast<unsigned>(bytes_[at_]) >> bit_) & 1U) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++at_;
            }
        }
        return value;
    }
    // At a byte's start this moves nothing, so no whole byte is lost.
    void to_byte() {
        if (bit_ != 0) {
            bit_ = 0;
            ++at_;
        }
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 2; // past the zlib header
    int bit_ = 0;
};

// A canonical Huffman code: how many codes of each length, the symbols in code order.
struct Code {
    std::array<int, MAX_BITS + 1> counts{};
    std::vector<int> symbols;
};

// Lengths {2, 1, 0, 2} give one code of length 1, two of length 2 and the symbols {1, 0, 3}, whose
// codes are 0, 10 and 11. Length 0 means that the symbol has no code.
Code code_of(const std::vector<int>& lengths) {
    Code code;
    for (const int length : lengths) {
        ++code.counts.at(static_cast<std::size_t>(length));
    }
    code.counts[0] = 0;
    for (int length = 1; length <= MAX_BITS; ++length) {
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length) {
                code.symbols.push_back(static_cast<int>(symbol));
            }
        }
    }
    return code;
}

// At each length, `first` is the lowest code and `index` its place in the symbols. With the codes
// 0, 10 and 11, the bits 1, 1 miss at length 1, then make value 3 against first 2 and index 1:
// symbols[2].
int decode(Bits& bits, const Code& code) {
    int value = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= MAX_BITS; ++length) {
        // Huffman codes come highest bit first, the reverse of what take() does with several bits,
        // so they are read singly.
        value |= static_cast<int>(bits.take(1));
        const int count = code.counts.at(static_cast<std::size_t>(length));
        if (value - count < first) {
            return code.symbols.at(static_cast<std::size_t>(index + value - first));
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    throw std::runtime_error("deflate stream: no such code");
}

// Indexed by symbol - 257. Symbol 266 has base 13 and one extra bit: length 13 or 14.
constexpr std::array<int, 29> LENGTH_BASE{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DISTANCE_BASE{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DISTANCE_EXTRA{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void inflate_block(Bits& bits, const Code& lengths, const Code& distances,
                   std::vector<std::uint8_t>& out) {
    for (;;) {
        const int symbol = decode(bits, lengths);
        if (symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol == 256) {
            return;
        }
        // The end symbol has returned above, so this cannot wrap. The fixed code also has symbols
        // 286 and 287, which stand for no length and are refused here.
        const auto l = static_cast<std::size_t>(symbol - 257);
        if (l >= LENGTH_BASE.size()) {
            throw std::runtime_error("deflate stream: bad length");
        }
        // The length's extra bits come before the distance's code.
        const int length = LENGTH_BASE[l] + static_cast<int>(bits.take(LENGTH_EXTRA[l]));
        const auto d = static_cast<std::size_t>(decode(bits, distances));
        // A dynamic block can describe up to 32 distance symbols, two more than the table holds.
        if (d >= DISTANCE_BASE.size()) {
            throw std::runtime_error("deflate stream: bad distance");
        }
        const auto distance =
            static_cast<std::size_t>(DISTANCE_BASE[d]) + bits.take(DISTANCE_EXTRA[d]);
        if (distance > out.size()) {
            throw std::runtime_error("deflate stream: distance before the start");
        }
        // Byte by byte, since a copy may overlap what it writes: after "ab", distance 2 and length
        // 5 append "ababa".
        for (int i = 0; i < length; ++i) {
            out.push_back(out[out.size() - distance]);
        }
    }
}

std::pair<Code, Code> fixed_codes() {
    std::vector<int> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    return {code_of(lengths), code_of(std::vector<int>(30, 5))};
}

// Reads three counts, then the small code that packs the lengths, then the lengths of both codes.
std::pair<Code, Code> dynamic_codes(Bits& bits) {
    const unsigned literals = bits.take(5) + 257;
    const unsigned distances = bits.take(5) + 1;
    const unsigned code_lengths = bits.take(4) + 4;
    constexpr std::array<std::size_t, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
    // Lengths arrive in the order above, and those not sent stay 0. The count is at most 15 + 4 =
    // 19, so the order is never overrun.
    std::vector<int> lengths(19, 0);
    for (unsigned i = 0; i < code_lengths; ++i) {
        lengths[order.at(i)] = static_cast<int>(bits.take(3));
    }
    const Code lengths_code = code_of(lengths);
    lengths.clear();
    // Both codes' lengths form one run, as a repeat may cross from the first into the second; they
    // are split only at the end.
    while (lengths.size() < literals + distances) {
        const int symbol = decode(bits, lengths_code);
        if (symbol < 16) {
            lengths.push_back(symbol);
            continue;
        }
        if (symbol == 16 && lengths.empty()) {
            throw std::runtime_error("deflate stream: a repeat with nothing before it");
        }
        const int repeated = symbol == 16 ? lengths.back() : 0;
        // Symbol 16 repeats the last length 3 to 6 times; 17 and 18 give 3 to 10 and 11 to 138
        // zeros.
        const unsigned times = symbol == 16   ? 3 + bits.take(2)
                               : symbol == 17 ? 3 + bits.take(3)
                                              : 11 + bits.take(7);
        lengths.insert(lengths.end(), times, repeated);
    }
    if (lengths.size() != literals + distances) {
        throw std::runtime_error("deflate stream: too many code lengths");
    }
    return {code_of({lengths.begin(), lengths.begin() + literals}),
            code_of({lengths.begin() + literals, lengths.end()})};
}

} // namespace

std::vector<std::uint8_t> inflate_zlib(const std::vector<std::uint8_t>& packed) {
    if (packed.size() < 2 || (packed[0] & 0x0FU) != 8) {
        throw std::runtime_error("no zlib stream of deflate");
    }
    Bits bits(packed);
    std::vector<std::uint8_t> out;
    bool last = false;
    while (!last) {
        last = bits.take(1) == 1;
        const unsigned type = bits.take(2);
        if (type == 0) {
            // A stored block's length starts on a whole byte, so the rest of the current one is
            // skipped.
            bits.to_byte();
            const unsigned length = bits.take(16);
            bits.take(16); // its complement
            for (unsigned i = 0; i < length; ++i) {
                out.push_back(static_cast<std::uint8_t>(bits.take(8)));
            }
        } else if (type == 1 || type == 2) {
            const auto [lengths, distances] = type == 1 ? fixed_codes() : dynamic_codes(bits);
            inflate_block(bits, lengths, distances, out);
        } else {
            throw std::runtime_error("deflate stream: block of type 3");
        }
    }
    return out;
}

} // namespace qh3::test
