/*
 * Maps a face name plus bold and italic flags to a font file on disk, through fontconfig. Match
 * trims and lower-cases the name and caches what Resolve returns per (name, bold, italic). Resolve
 * picks a class from the alias table and tries several sources in turn: the name itself (only for
 * names that are not aliases), then the class's fallback families, then fontconfig's generic
 * sans-serif, then any scalable font. FindFamily builds a fontconfig query and turns the match
 * into a FontFile through ReadFile. When the config failed to load, every lookup fails and Match
 * yields an empty FontFile.
 */
#include "FontMatcher.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <span>

#include "core/Ansi.h"

namespace gdi::detail {
namespace {

// Families tried in order for each class of face; the first installed one wins. The first
// entries are metric-compatible with the faces programs name, so layouts keep their sizes.
constexpr const char* kSansFamilies[] = {"Liberation Sans", "Arimo", "DejaVu Sans"};
constexpr const char* kSerifFamilies[] = {"Liberation Serif", "Tinos", "DejaVu Serif"};
constexpr const char* kMonoFamilies[] = {"Liberation Mono", "Cousine", "DejaVu Sans Mono"};

// name is compared with the trimmed, lowered input as a whole; canonical is what faceName reports;
// fontClass picks the fallback list.
struct Alias {
    const char* name;  // lower case
    const char* canonical;
    FontClass fontClass;
};

// Only exact whole-name hits count, so "arial bold" is no alias and is tried as an installed
// family instead.
constexpr Alias kAliases[] = {
    {"arial", "Arial", FontClass::kSans},
    {"helvetica", "Helvetica", FontClass::kSans},
    {"ms sans serif", "MS Sans Serif", FontClass::kSans},
    {"microsoft sans serif", "Microsoft Sans Serif", FontClass::kSans},
    {"ms shell dlg", "MS Shell Dlg", FontClass::kSans},
    {"ms shell dlg 2", "MS Shell Dlg 2", FontClass::kSans},
    {"tahoma", "Tahoma", FontClass::kSans},
    {"verdana", "Verdana", FontClass::kSans},
    {"segoe ui", "Segoe UI", FontClass::kSans},
    {"system", "System", FontClass::kSans},
    {"small fonts", "Small Fonts", FontClass::kSans},
    {"trebuchet ms", "Trebuchet MS", FontClass::kSans},
    {"lucida sans unicode", "Lucida Sans Unicode", FontClass::kSans},
    {"comic sans ms", "Comic Sans MS", FontClass::kSans},
    {"times new roman", "Times New Roman", FontClass::kSerif},
    {"times", "Times", FontClass::kSerif},
    {"ms serif", "MS Serif", FontClass::kSerif},
    {"georgia", "Georgia", FontClass::kSerif},
    {"courier new", "Courier New", FontClass::kMono},
    {"courier", "Courier", FontClass::kMono},
    {"lucida console", "Lucida Console", FontClass::kMono},
    {"consolas", "Consolas", FontClass::kMono},
    {"fixedsys", "Fixedsys", FontClass::kMono},
    {"terminal", "Terminal", FontClass::kMono},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char cast keeps bytes at or above 0x80 of ANSI names from reaching tolower as
    // negative values, which would be undefined.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

const Alias* FindAlias(const std::string& lowerName) {
    for (const Alias& a : kAliases) {
        if (lowerName == a.name) return &a;
    }
    return nullptr;
}

// Any value other than kSerif or kMono gets the sans list.
std::span<const char* const> FamiliesOf(FontClass c) {
    switch (c) {
        case FontClass::kSerif:
            return kSerifFamilies;
        case FontClass::kMono:
            return kMonoFamilies;
        case FontClass::kSans:
            break;
    }
    return kSansFamilies;
}

bool HasFamily(FcPattern* font, const std::string& lowerFamily) {
    FcChar8* value = nullptr;
    // A fontconfig pattern can carry several family values; the loop checks each index until the
    // first one that is not there.
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
        if (Lower(reinterpret_cast<const char*>(value)) == lowerFamily) return true;
    }
    return false;
}

// Fills the file part of a match; false when the font cannot be drawn at any size.
bool ReadFile(FcPattern* font, FontFile* out) {
    FcBool scalable = FcFalse;
    // A font that does not state FC_SCALABLE at all is accepted; only an explicit false rejects
    // it.
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
        return false;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    out->path = reinterpret_cast<const char*>(file);
    int index = 0;
    // A missing FC_INDEX means the first face of the file.
    out->index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) {
        out->family = reinterpret_cast<const char*>(family);
    }
    return true;
}

}  // namespace

// config_ stays null if loading fails; FindFamily and FindAnyFont then return nothing.
FontMatcher::FontMatcher() {
    config_ = FcInitLoadConfigAndFonts();
}

FontMatcher::~FontMatcher() {
    if (config_) FcConfigDestroy(config_);
}

// Example: "  Arial " with bold gives the key ("arial", true, false). std::map never moves its
// nodes and nothing is erased here, so the returned reference stays valid as long as the matcher
// does. Failed matches are cached too, as empty FontFiles.
const FontFile& FontMatcher::Match(std::string_view faceName, bool bold, bool italic) {
    auto key = std::make_tuple(Lower(Trim(faceName)), bold, italic);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        it = cache_.emplace(key, Resolve(std::get<0>(key), bold, italic)).first;
    }
    return it->second;
}

// Example: "courier new" is a mono alias, so the name itself is skipped and Liberation Mono, then
// Cousine, then DejaVu Sans Mono are tried, and faceName reports "Courier New". For an unknown
// "foo", FindFamily fails its family check and the sans list follows.
FontFile FontMatcher::Resolve(std::string_view lowerName, bool bold, bool italic) {
    // Face names arrive in the ANSI code page; fontconfig speaks UTF-8.
    const std::string name = core::AnsiToUtf8(lowerName);
    const Alias* alias = FindAlias(name);
    const FontClass fontClass = alias ? alias->fontClass : FontClass::kSans;

    std::optional<FontFile> found;
    if (!alias && !name.empty()) found = FindFamily(name.c_str(), bold, italic, false);
    for (const char* family : FamiliesOf(fontClass)) {
        if (found) break;
        found = FindFamily(family, bold, italic, false);
    }
    // anyFamily is true here because fontconfig resolves "sans-serif" to a concrete family whose
    // name never equals the one asked for.
    if (!found) found = FindFamily("sans-serif", bold, italic, true);
    if (!found) found = FindAnyFont();
    if (!found) return FontFile{};

    // The class is the one of the requested name, not of the family found.
    found->fontClass = fontClass;
    // A name that is not an alias reports the installed family, converted back to ANSI.
    found->faceName = alias ? alias->canonical : core::Utf8ToAnsi(found->family);
    return *found;
}

std::optional<FontFile> FontMatcher::FindFamily(const char* family, bool bold, bool italic,
                                                bool anyFamily) {
    if (!config_) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The config and default substitutions must fill the pattern before FcFontMatch, as fontconfig
    // requires.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return std::nullopt;

    std::optional<FontFile> out;
    FontFile file;
    // FcFontMatch returns its closest font even when that is of another family; HasFamily rejects
    // such a font unless any family will do.
    if ((anyFamily || HasFamily(font, Lower(family))) && ReadFile(font, &file)) {
        out = std::move(file);
    }
    // ReadFile has already copied the strings into std::string; they point into `font` and die
    // with it.
    FcPatternDestroy(font);
    return out;
}

std::optional<FontFile> FontMatcher::FindAnyFont() {
    if (!config_) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Only the properties that ReadFile reads are listed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(config_, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return std::nullopt;

    // The smallest path wins so that the choice does not depend on directory order.
    std::optional<FontFile> best;
    for (int i = 0; i < set->nfont; ++i) {
        FontFile file;
        // Entries without a file, or that are not scalable, are skipped.
        if (!ReadFile(set->fonts[i], &file)) continue;
        if (!best || std::tie(file.path, file.index) < std::tie(best->path, best->index)) {
            best = std::move(file);
        }
    }
    FcFontSetDestroy(set);
    return best;
}

}  // namespace gdi::detail
