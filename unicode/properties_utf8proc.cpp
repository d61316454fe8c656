/*
 * Answers the property questions by asking utf8proc directly, one call for each and no state kept
 * between them. Results pass through with only a change of type, except that a decomposition is
 * cut down to its first code point.
 */
#include "unicode/properties.h"

#include <utf8proc.h>

#include <array>

namespace qh3::unicode_data {

// category() casts utf8proc's number straight to the enum, so a differing order would mislabel
// characters silently; these samples stop the build instead.
static_assert(static_cast<int>(Category::Cn) == UTF8PROC_CATEGORY_CN);
static_assert(static_cast<int>(Category::Lu) == UTF8PROC_CATEGORY_LU);
static_assert(static_cast<int>(Category::Mn) == UTF8PROC_CATEGORY_MN);
static_assert(static_cast<int>(Category::Po) == UTF8PROC_CATEGORY_PO);
static_assert(static_cast<int>(Category::Zs) == UTF8PROC_CATEGORY_ZS);
static_assert(static_cast<int>(Category::Cc) == UTF8PROC_CATEGORY_CC);
static_assert(static_cast<int>(Category::Cf) == UTF8PROC_CATEGORY_CF);
static_assert(static_cast<int>(Category::Cs) == UTF8PROC_CATEGORY_CS);
static_assert(static_cast<int>(Category::Co) == UTF8PROC_CATEGORY_CO);
static_assert(category_count == UTF8PROC_CATEGORY_CO + 1);

Category category(char32_t code) {
    return static_cast<Category>(utf8proc_category(static_cast<utf8proc_int32_t>(code)));
}

int width(char32_t code) {
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
}

char32_t decomposition_base(char32_t code) {
    // No canonical decomposition is longer than four code points.
    std::array<utf8proc_int32_t, 8> parts{};
    int boundary = 0;
    const utf8proc_ssize_t count = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(code), parts.data(),
        static_cast<utf8proc_ssize_t>(parts.size()), UTF8PROC_DECOMPOSE, &boundary);
    // utf8proc returns a negative number on error and the needed length when the buffer is too
    // small; in neither case is parts[0] an answer.
    if (count < 1 || count > static_cast<utf8proc_ssize_t>(parts.size())) {
        return code;
    }
    return static_cast<char32_t>(parts[0]);
}

std::string_view version() {
    return utf8proc_unicode_version();
}

} // namespace qh3::unicode_data
