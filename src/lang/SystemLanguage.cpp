/*
 * Maps the POSIX locale named by the environment to a Windows language identifier.
 * LanguageIdFromLocaleName drops any codeset and modifier, then splits the language from the
 * territory. It brings both parts to the table's case and scans kLocaleLanguages for an exact
 * language-and-territory entry. If there is none, it uses the language's main entry.
 * SystemLanguageId applies this to the first non-empty variable among LC_ALL, LC_MESSAGES and
 * LANG, and gives English (United States) when the result is 0.
 */
#include "lang/SystemLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text/AsciiCase.h"

namespace orvantix::lang {
namespace {

struct LocaleLanguage {
    std::string_view language;   // ISO 639 code, lower case
    std::string_view territory;  // ISO 3166 code, upper case; empty for the language's main id
    LanguageId id;
};

// Sorted by language; a language's main identifier comes first (empty territory).
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"ar", "", 0x0401},   {"cs", "", 0x0405},   {"da", "", 0x0406},   {"de", "", 0x0407},
    {"de", "AT", 0x0C07}, {"de", "CH", 0x0807}, {"de", "DE", 0x0407}, {"de", "LI", 0x1407},
    {"de", "LU", 0x1007}, {"el", "", 0x0408},   {"en", "", 0x0409},   {"en", "AG", 0x2409},
    {"en", "AU", 0x0C09}, {"en", "BB", 0x2409}, {"en", "BS", 0x2409}, {"en", "BZ", 0x2809},
    {"en", "CA", 0x1009}, {"en", "DM", 0x2409}, {"en", "GB", 0x0809}, {"en", "GD", 0x2409},
    {"en", "IE", 0x1809}, {"en", "IN", 0x4009}, {"en", "JM", 0x2009}, {"en", "KN", 0x2409},
    {"en", "LC", 0x2409}, {"en", "MY", 0x4409}, {"en", "NZ", 0x1409}, {"en", "PH", 0x3409},
    {"en", "SG", 0x4809}, {"en", "TT", 0x2C09}, {"en", "US", 0x0409}, {"en", "VC", 0x2409},
    {"en", "ZA", 0x1C09}, {"en", "ZW", 0x3009}, {"es", "", 0x0C0A},   {"es", "AR", 0x2C0A},
    {"es", "BO", 0x400A}, {"es", "CL", 0x340A}, {"es", "CO", 0x240A}, {"es", "CR", 0x140A},
    {"es", "DO", 0x1C0A}, {"es", "EC", 0x300A}, {"es", "ES", 0x0C0A}, {"es", "GT", 0x100A},
    {"es", "HN", 0x480A}, {"es", "MX", 0x080A}, {"es", "NI", 0x4C0A}, {"es", "PA", 0x180A},
    {"es", "PE", 0x280A}, {"es", "PR", 0x500A}, {"es", "PY", 0x3C0A}, {"es", "SV", 0x440A},
    {"es", "US", 0x540A}, {"es", "UY", 0x380A}, {"es", "VE", 0x200A}, {"fi", "", 0x040B},
    {"fr", "", 0x040C},   {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "FR", 0x040C}, {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C}, {"he", "", 0x040D},
    {"hu", "", 0x040E},   {"it", "", 0x0410},   {"it", "CH", 0x0810}, {"ja", "", 0x0411},
    {"ko", "", 0x0412},   {"nb", "", 0x0414},   {"nl", "", 0x0413},   {"nl", "BE", 0x0813},
    {"pl", "", 0x0415},   {"pt", "", 0x0816},   {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816},
    {"ro", "", 0x0418},   {"ru", "", 0x0419},   {"sk", "", 0x041B},   {"sv", "", 0x041D},
    {"th", "", 0x041E},   {"tr", "", 0x041F},   {"uk", "", 0x0422},   {"vi", "", 0x042A},
    {"zh", "", 0x0804},   {"zh", "CN", 0x0804}, {"zh", "HK", 0x0C04}, {"zh", "MO", 0x1404},
    {"zh", "SG", 0x1004}, {"zh", "TW", 0x0404},
};

}  // namespace

LanguageId LanguageIdFromLocaleName(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    // Both '_' and '-' split, so "en-GB" is read like "en_GB".
    const std::size_t separator = name.find_first_of("_-");
    const std::string language = text::AsciiLower(name.substr(0, separator));
    // A name ending in the separator, such as "en_", also gives an empty territory and so the main
    // id.
    const std::string territory = separator == std::string_view::npos
                                      ? std::string()
                                      : text::AsciiUpper(name.substr(separator + 1));

    LanguageId languageMain = 0;
    // The whole table is scanned linearly; its order is used only so that the main entry is met
    // before the territories.
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (entry.language != language) {
            continue;
        }
        // A language without an empty-territory entry leaves languageMain at 0, so an unmatched
        // territory gives 0.
        if (entry.territory.empty()) {
            languageMain = entry.id;
        }
        // "de_AT" returns 0x0C07 at its entry; "de_XX" matches nothing and falls through to the
        // main 0x0407.
        if (!territory.empty() && entry.territory == territory) {
            return entry.id;
        }
    }
    // "C" and "POSIX" lower to "c" and "posix", which are not in the table, so they give 0 here.
    return languageMain;
}

LanguageId SystemLanguageId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // Unset or empty variables pass on to the next one, but the first non-empty one decides
        // even when it names no known language.
        if (value != nullptr && *value != '\0') {
            const LanguageId id = LanguageIdFromLocaleName(value);
            // An unknown language in that variable gives English (United States) rather than
            // trying LANG.
            return id != 0 ? id : kEnglishUnitedStates;
        }
    }
    return kEnglishUnitedStates;
}

}  // namespace orvantix::lang
