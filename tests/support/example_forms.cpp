/*
 * Builds input for tests: a form with an awkward comment line put in after a known one, and an
 * argument list joined from two.
 */
#include "tests/support/example_forms.h"

#include <cstddef>
#include <stdexcept>

namespace qh3::test {

std::string with_hiding_characters(std::string form) {
    const std::string after = " Too quiet overall.\r\n";
    const std::size_t at = form.find(after);
    if (at == std::string::npos) {
        throw std::runtime_error("the example's 20001.FRM has no line" + after);
    }
    // The literal is split because a hex escape takes in every hex digit that follows: "\xAE" run
    // together with "evil" would swallow the e.
    return form.insert(at + after.size(), " Fj\xC3\xA4ll \xE2\x80\xAE"
                                          "evil\xE2\x81\xA6 x\xE2\x81\xA9 \xE2\x80\x8F\xD8\x9C"
                                          " hid\xE2\x80\x8B"
                                          "den\xEF\xBB\xBF \xEE\x80\x80 \xC2\x9B"
                                          "2J \xEF\xBF\xBE"
                                          " \xF1\x90\x80\x80 \\ \xE6\xAD\x8C\r\n");
}

std::vector<std::string> plus(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace qh3::test
