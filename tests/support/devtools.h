// Headless Chromium driven over its DevTools protocol on a pipe: the page opened
// at a device's size, a script's answer, a screenshot, the print media.
#pragma once

#include "tests/support/files.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qh3::test {

class Browser {
  public:
    // Chromium started headless in a fresh profile, one page open at `width` by
    // `height` CSS pixels (a phone's touch screen below 600). --no-sandbox only for
    // root, whom Chromium's sandbox refuses. Throws std::runtime_error.
    Browser(const std::filesystem::path& chromium, int width, int height);
    ~Browser(); // closes the browser, and ends its processes if it does not go
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Opens the file and waits for its load event.
    void open(const std::filesystem::path& page);
    // The string a script evaluates to, in the page.
    std::string evaluate(std::string_view script);
    // The page as the screen shows it: the viewport, as PNG bytes.
    std::vector<std::uint8_t> screenshot();
    // "screen" or "print", for the style sheet's @media rules.
    void emulate_media(std::string_view media);
    // The page printed as the page's own @page rule asks, as PDF bytes.
    std::string print_to_pdf();

  private:
    // The result of one command (its JSON text); throws on an error answer.
    std::string call(std::string_view method, std::string_view params);
    std::string next_message();

    ScratchDir profile_;
    pid_t pid_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    int next_id_ = 1;
    std::string session_;
    std::string pending_; // read past the last message
    bool loaded_ = false; // the page's load event has come
    std::chrono::steady_clock::time_point deadline_;
};

// The string value of "key" in a JSON text: the first one, its escapes undone.
std::string json_string(std::string_view json, std::string_view key);
std::vector<std::uint8_t> from_base64(std::string_view text);

} // namespace qh3::test
