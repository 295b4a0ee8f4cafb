#include "common/interface_language.h"

#include <filesystem>
#include <vector>

#include "base/error.h"
#include "platform/executable_path.h"
#include "platform/message_catalogue.h"

namespace pixmerle {
namespace {

// Where the catalogues may be: the installed layout beside the program, then (for builds
// that are not packaged) the build tree's.
std::vector<std::filesystem::path> catalogue_folders() {
    std::vector<std::filesystem::path> folders;
    try {
        folders.push_back(executable_path().parent_path() / PIXMERLE_LOCALE_DIR_FROM_BINDIR);
    } catch (const Error&) {
        // Without the program's own path only the build tree's folder is left.
    }
#ifdef PIXMERLE_BUILD_TREE_LOCALE_DIR
    folders.emplace_back(PIXMERLE_BUILD_TREE_LOCALE_DIR);
#endif
    return folders;
}

}  // namespace

Language chosen_language(const std::optional<std::string>& setting) {
    if (setting == kChineseSetting) return Language::Chinese;
    if (setting == kEnglishSetting) return Language::English;
    return language_of_locale(locale_variables());
}

Language use_language(Language language) {
    if (language == Language::English) {
        bool opened = false;
        for (const std::filesystem::path& folder : catalogue_folders()) {
            if ((opened = open_english_catalogue(folder))) break;
        }
        if (!opened) language = Language::Chinese;
    }
    set_text_language(language);
    return language;
}

}  // namespace pixmerle
