/*
 * Copies the program's settings block into memory on first use, decodes it once, and answers from
 * that one result with either the settings or the reason they cannot be read.
 */
#include "forms/settings.h"

#include <array>
#include <string>
#include <variant>

namespace qh3 {
namespace {

// The bytes copied once, and the views into the copy.
struct LoadedSettings {
    std::array<std::uint8_t, settings_block::SIZE> bytes{};
    std::variant<ContestText, settings_block::Refusal> text;

    LoadedSettings() {
        // Byte by byte, because the source is volatile and the library's copy functions do not
        // take a volatile pointer.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = SETTINGS_BLOCK[i];
        }
        text = settings_block::decode(bytes);
    }
    // A copied object's views would still point into the first object's bytes.
    LoadedSettings(const LoadedSettings&) = delete;
    LoadedSettings& operator=(const LoadedSettings&) = delete;
};

const LoadedSettings& loaded() {
    static const LoadedSettings settings;
    return settings;
}

} // namespace

std::string_view settings_fault() {
    const auto* fault = std::get_if<settings_block::Refusal>(&loaded().text);
    return fault != nullptr ? std::string_view(fault->what) : std::string_view();
}

const ContestText& contest_settings() {
    // Returned for a block that does not decode, so the reference is valid even then;
    // settings_fault() tells the two cases apart.
    static const ContestText none;
    const auto* text = std::get_if<ContestText>(&loaded().text);
    return text != nullptr ? *text : none;
}

} // namespace qh3
