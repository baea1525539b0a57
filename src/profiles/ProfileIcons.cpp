/*
 * Holds the fixed list of profile icon names and answers whether a text is one of them. Names
 * builds its vector once, on the first call, as a function-local static whose views point at
 * string literals, so the returned reference and every view in it stay valid for the whole run;
 * IsIconName searches that same vector.
 */
#include "profiles/ProfileIcons.h"

#include <algorithm>

namespace ProfileIcons {

const std::vector<std::string_view>& Names()
{
    static const std::vector<std::string_view> names{
        "ICON3GP",         "ICON3GP2",       "ICONAAC",         "ICONAC3",        "ICONAIFF",
        "ICONANDROIDPHONE", "ICONAPE",       "ICONAPPLETV",     "ICONARCHOS",     "ICONASF",
        "ICONAV",          "ICONAVI",        "ICONBLACKBERRY",  "ICONDELL",       "ICONDROID",
        "ICONDV",          "ICONF4V",        "ICONFLAC",        "ICONFLV",        "ICONGPHONE",
        "ICONHDASF",       "ICONHDAVI",      "ICONHDMOV",       "ICONHDMP4",      "ICONHDMPG",
        "ICONHDTS",        "ICONHDVOB",      "ICONHDWMV",       "ICONHP",         "ICONHTCG2MAGIC",
        "ICONHTCHERO",     "ICONHTCTATTOO",  "ICONI7500",       "ICONIPAD",       "ICONIPHONE",
        "ICONIPODCLASSIC", "ICONIPODNANO",   "ICONIPODNANOD",   "ICONIPODTOUCH",  "ICONIPODTOUCHB",
        "ICONIPODVIDEO",   "ICONIRIVER",     "ICONM4A",         "ICONM4V",        "ICONMKA",
        "ICONMKV",         "ICONMOBILEPHONE", "ICONMOTOROLA",   "ICONMOTOROLACLIQ", "ICONMOV",
        "ICONMP3",         "ICONMP4",        "ICONMPEG1",       "ICONMPEG2",      "ICONMYTOUCH3G",
        "ICONNDS",         "ICONNEXUS",      "ICONNOKIA",       "ICONOGG",        "ICONPALM",
        "ICONPOCKETPC",    "ICONPS3",        "ICONPSP",         "ICONSWF",        "ICONVOB",
        "ICONWALKMAN",     "ICONWAV",        "ICONWMA",         "ICONWMV",        "ICONXBOX",
        "ICONYTB",         "ICONZEN",        "ICONZUNE"};
    return names;
}

bool IsIconName(std::string_view name)
{
    const auto& n = Names();
    // Linear search with exact, case-sensitive comparison: "iconmp3" or "ICONMP3 " is not a name,
    // and an empty view matches nothing because no entry is empty.
    return std::find(n.begin(), n.end(), name) != n.end();
}

}  // namespace ProfileIcons
