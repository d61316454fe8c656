/*
 * Decides whether a template's bytes are a whole executable for one kit platform, and answers with
 * a sentence saying why not, or an empty string. The leading bytes and the platform's `windows`
 * flag choose between an ELF and a PE check. Either check reads the headers in stages, proving
 * that each stage lies within the image before reading it, since the byte reader checks no bounds
 * itself. Last, the furthest byte that the headers lay claim to is compared with the image's size,
 * which finds a file cut short. Code and data are not looked at beyond that.
 */
#include "tools/qh3dat/program_formats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

namespace qh3::dat {
namespace {

struct Machine {
    std::uint16_t code;
    // cppcheck-suppress unusedStructMember ; read by machine_name through the table
    std::string_view name;
};

// The machines a template is likeliest to be built for by mistake.
constexpr std::array<Machine, 7> ELF_MACHINES{{{3, "i386"},
                                               {8, "MIPS"},
                                               {21, "PowerPC64"},
                                               {40, "ARM"},
                                               {62, "x86-64"},
                                               {183, "AArch64"},
                                               {243, "RISC-V"}}};
// PE numbers machines differently from ELF: x86-64 is 0x8664 here and 62 there. A code must be
// looked up in the table of its own format.
constexpr std::array<Machine, 4> PE_MACHINES{
    {{0x14C, "i386"}, {0x1C4, "ARM"}, {0x8664, "x86-64"}, {0xAA64, "ARM64"}}};

// A code that is not in the table is still named, by its number, so a message can be made for any
// input.
template <std::size_t N>
std::string machine_name(const std::array<Machine, N>& machines, std::uint16_t code) {
    const auto* found = std::ranges::find(machines, code, &Machine::code);
    if (found != machines.end()) {
        return std::string(found->name);
    }
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    // Takes four bits at a time from the top, keeping leading zeros: 0x0200 gives the digits 0, 2,
    // 0, 0 and so "machine 0x0200".
    for (unsigned shift = 16; shift > 0; shift -= 4) {
        hex += digits[(static_cast<unsigned>(code) >> (shift - 4)) & 0xFU];
    }
    return "machine 0x" + hex;
}

// Little-endian reads that the caller has kept within the image.
std::uint64_t read_le(std::span<const std::uint8_t> image, std::uint64_t at, int bytes) {
    std::uint64_t value = 0;
    // Starts from the last byte, the most significant: 64 86 gives 0x86, then 0x8664.
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8U | image[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)];
    }
    return value;
}

// Where a part of `count` entries of `size` bytes from `at` ends, never wrapping.
std::uint64_t end_of(std::uint64_t at, std::uint64_t count, std::uint64_t size) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Dividing tests for overflow without causing it; a size of 0 is let past first, as it cannot
    // be divided by.
    if (size != 0 && count > most / size) {
        return most;
    }
    // An end past 64 bits becomes the largest value, which exceeds the size of any real image, so
    // the callers' comparison with the size refuses it.
    return at > most - count * size ? most : at + count * size;
}

std::string cut_short(std::uint64_t size, std::uint64_t end, std::string_view what) {
    return "it ends at byte " + std::to_string(size) + ", but its " + std::string(what) +
           " run to byte " + std::to_string(end);
}

constexpr std::uint64_t ELF_HEADER = 64;
constexpr std::uint64_t ELF_SECTION_HEADER = 64;
constexpr std::uint64_t ELF_PROGRAM_HEADER = 56;
// Such a section, .bss for one, has a size in memory but takes no bytes in the file.
constexpr std::uint32_t SHT_NOBITS = 8;

// Needs at least 6 bytes that start with the ELF mark, as program_fault makes sure: the class and
// byte order are read before the size is checked.
std::string elf_fault(std::span<const std::uint8_t> image, const KitPlatform& platform) {
    const std::string want = machine_name(ELF_MACHINES, platform.machine);
    const std::uint64_t size = image.size();
    // Class and byte order come first because the offsets and little-endian reads below hold only
    // for 64-bit little-endian files.
    if (image[4] != 2) {
        return "it is a 32-bit ELF program, not one for 64-bit " + want;
    }
    if (image[5] != 1) {
        return "it is a big-endian ELF program, not one for " + want;
    }
    if (size < ELF_HEADER) {
        return cut_short(size, ELF_HEADER, "headers");
    }
    // Type 2 is an executable at fixed addresses. Type 3 is a shared object, which
    // position-independent executables are as well, so both must pass.
    if (const std::uint64_t type = read_le(image, 16, 2); type != 2 && type != 3) {
        return "it is an ELF file of type " + std::to_string(type) +
               ", not a program (an executable)";
    }
    if (const auto machine = static_cast<std::uint16_t>(read_le(image, 18, 2));
        machine != platform.machine) {
        return "it is an ELF program for " + machine_name(ELF_MACHINES, machine) + ", not " + want;
    }
    const std::uint64_t program_at = read_le(image, 32, 8);
    const std::uint64_t sections_at = read_le(image, 40, 8);
    const std::uint64_t programs = read_le(image, 56, 2);
    const std::uint64_t sections = read_le(image, 60, 2);
    // The loops below step by these fixed sizes, so another entry size would make them read the
    // wrong fields. With no entries the size does not matter.
    if ((programs != 0 && read_le(image, 54, 2) != ELF_PROGRAM_HEADER) ||
        (sections != 0 && read_le(image, 58, 2) != ELF_SECTION_HEADER)) {
        return "its ELF header gives tables of entries of the wrong size: it is damaged";
    }
    if (programs == 0) {
        return "it is an ELF file without segments, not a program";
    }
    // Must come before the loops, whose reads rely on both tables being inside the image. Four
    // program headers at byte 64 end at 64 + 4 * 56 = 288.
    const std::uint64_t tables = std::max(end_of(program_at, programs, ELF_PROGRAM_HEADER),
                                          end_of(sections_at, sections, ELF_SECTION_HEADER));
    if (tables > size) {
        return cut_short(size, tables, "headers");
    }
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < programs; ++i) {
        const std::uint64_t at = program_at + i * ELF_PROGRAM_HEADER;
        // A segment's offset in the file and its size there, not its size in memory, which may be
        // larger.
        end = std::max(end, end_of(read_le(image, at + 8, 8), 1, read_le(image, at + 32, 8)));
    }
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint64_t at = sections_at + i * ELF_SECTION_HEADER;
        // Counting these would make a whole program look cut short, as their size can reach past
        // the file's end.
        if (read_le(image, at + 4, 4) != SHT_NOBITS) {
            end = std::max(end, end_of(read_le(image, at + 24, 8), 1, read_le(image, at + 32, 8)));
        }
    }
    return end > size ? cut_short(size, end, "sections") : std::string();
}

// Where the MS-DOS header holds the offset of the PE signature.
constexpr std::uint64_t PE_AT_WORD = 0x3C;
constexpr std::uint64_t COFF_HEADER = 20;
constexpr std::uint64_t PE_SECTION_HEADER = 40;
constexpr std::uint64_t PE32_PLUS = 0x20B;
constexpr std::uint64_t SUBSYSTEM_AT = 68; // within the optional header
constexpr std::uint64_t CONSOLE = 3;
constexpr std::uint64_t EXECUTABLE_IMAGE = 0x2;
constexpr std::uint64_t DLL = 0x2000;

std::string pe_fault(std::span<const std::uint8_t> image, const KitPlatform& platform) {
    const std::string want = machine_name(PE_MACHINES, platform.machine);
    const std::uint64_t size = image.size();
    if (size < PE_AT_WORD + 4) {
        return cut_short(size, PE_AT_WORD + 4, "headers");
    }
    const std::uint64_t pe = read_le(image, PE_AT_WORD, 4);
    // The offset is a 32-bit field held in 64 bits, so adding to it cannot wrap.
    const std::uint64_t coff = pe + 4;
    if (coff + COFF_HEADER > size) {
        return cut_short(size, coff + COFF_HEADER, "headers");
    }
    // The check above covers the signature too, since it lies just before the COFF header.
    if (read_le(image, pe, 4) != 0x4550) { // "PE\0\0"
        return "it is an MS-DOS program, not one for Windows on " + want;
    }
    if (const auto machine = static_cast<std::uint16_t>(read_le(image, coff, 2));
        machine != platform.machine) {
        return "it is a Windows program for " + machine_name(PE_MACHINES, machine) + ", not " +
               want;
    }
    const std::uint64_t sections = read_le(image, coff + 2, 2);
    const std::uint64_t optional_size = read_le(image, coff + 16, 2);
    const std::uint64_t characteristics = read_le(image, coff + 18, 2);
    // A DLL has the executable bit set as well, so that bit alone does not make a program.
    if ((characteristics & EXECUTABLE_IMAGE) == 0 || (characteristics & DLL) != 0) {
        return "it is a Windows library or object file, not a program";
    }
    const std::uint64_t optional = coff + COFF_HEADER;
    // The optional header must reach past the two-byte subsystem field, to byte 70. With the
    // section table's check below, this keeps the later reads of the magic and the subsystem
    // inside the image.
    if (optional_size < SUBSYSTEM_AT + 2) {
        return "its optional header is too short for a program: it is damaged";
    }
    // The section table follows the optional header, whose size varies. With that header at byte
    // 152 and 240 bytes long, the table starts at 392, and three sections end it at 392 + 3 * 40 =
    // 512.
    const std::uint64_t table = optional + optional_size;
    const std::uint64_t tables = end_of(table, sections, PE_SECTION_HEADER);
    if (tables > size) {
        return cut_short(size, tables, "headers");
    }
    if (read_le(image, optional, 2) != PE32_PLUS) {
        return "it is a 32-bit (PE32) Windows program, not a PE32+ one for " + want;
    }
    if (const std::uint64_t subsystem = read_le(image, optional + SUBSYSTEM_AT, 2);
        subsystem != CONSOLE) {
        return "it is a Windows program of subsystem " + std::to_string(subsystem) +
               ", not a console program (subsystem 3)";
    }
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint64_t at = table + i * PE_SECTION_HEADER;
        // The section's place and size in the file. One without bytes there has size 0 and adds no
        // length.
        end = std::max(end, end_of(read_le(image, at + 20, 4), 1, read_le(image, at + 16, 4)));
    }
    return end > size ? cut_short(size, end, "sections") : std::string();
}

} // namespace

// A program of the other format is recognised too, so that the message can say which kind was
// given. An image too short for either mark, even an empty one, is reported as no program.
std::string program_fault(std::span<const std::uint8_t> image, const KitPlatform& platform) {
    constexpr std::array<std::uint8_t, 4> elf_mark{0x7F, 'E', 'L', 'F'};
    // Six bytes, not the mark's four, because elf_fault reads bytes 4 and 5 at once.
    const bool elf =
        image.size() >= 6 && std::equal(elf_mark.begin(), elf_mark.end(), image.begin());
    const bool mz = image.size() >= 2 && image[0] == 'M' && image[1] == 'Z';
    if (platform.windows) {
        if (mz) {
            return pe_fault(image, platform);
        }
        return elf ? "it is an ELF program (for Linux), not a Windows one"
                   : "it is no program: it does not start as a Windows program does (MZ)";
    }
    if (elf) {
        return elf_fault(image, platform);
    }
    return mz ? "it is a Windows program, not an ELF one (for Linux)"
              : "it is no program: it does not start as an ELF program does (\\x7FELF)";
}

} // namespace qh3::dat
