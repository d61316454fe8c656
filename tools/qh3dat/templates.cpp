/*
 * Finds where a platform's template programs may lie and turns one into a contest's program by
 * overwriting the settings block inside it. The block already there must first be found and
 * decoded, so an image that is no template of this version comes back as a message instead of a
 * program.
 */
#include "tools/qh3dat/templates.h"

#include "common/text.h"
#include "contest/settings_block.h"

#include <algorithm>

namespace qh3::dat {

std::vector<std::filesystem::path>
template_folders(const std::filesystem::path& qh3dat, const KitPlatform& platform,
                 const std::optional<std::filesystem::path>& given) {
    const std::string name(platform.name);
    std::vector<std::filesystem::path> folders;
    if (given) {
        folders.push_back(*given / name);
    }
    // lexically_normal folds any ".." in the path as text, without looking at the disk.
    if (!qh3dat.empty()) {
        folders.push_back(
            (qh3dat.parent_path() / QH3_KIT_TEMPLATES_FROM_BIN / name).lexically_normal());
    } else {
        // Its own path unknown (a chroot without /proc): where the build installs them.
        folders.push_back(std::filesystem::path(QH3_KIT_TEMPLATES_INSTALLED) / name);
    }
    return folders;
}

std::variant<std::vector<std::uint8_t>, std::string>
program_for(std::vector<std::uint8_t> image, const std::vector<std::uint8_t>& block,
            const std::string& name) {
    const std::string refused = printable(name) + ": error: not a template of this qh3dat: ";
    const auto found = settings_block::find(image);
    if (const auto* why = std::get_if<std::string>(&found)) {
        return refused + *why + "\n";
    }
    const std::size_t at = std::get<std::size_t>(found);
    // A view into `image`, not a copy, so it has to be decoded before the new block is copied over
    // it.
    const std::span<const std::uint8_t> old(image.data() + at, settings_block::SIZE);
    const auto decoded = settings_block::decode(old);
    if (const auto* why = std::get_if<settings_block::Refusal>(&decoded)) {
        if (why->kind == settings_block::Refusal::Kind::other_version) {
            return refused + "a template of version " + std::to_string(why->version) +
                   "; this qh3dat writes version " + std::to_string(settings_block::VERSION) + "\n";
        }
        return refused + why->what + "\n";
    }
    // The length copied is that of `block`, which must therefore be settings_block::SIZE bytes.
    std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

} // namespace qh3::dat
