/*
 * Transliterates Latin text into Arabic letters in two passes. Multi-letter groups are replaced
 * first by string substitution. Then each remaining a–z letter is mapped through a fixed table of
 * 26 entries.
 */
#include "latin_to_arabic.h"

#include <array>
#include <utility>

namespace Tillbook {

QString latinToArabic(const QString &text)
{
    // Applied in this order over the whole text.
    static const std::array<std::pair<const char16_t *, const char16_t *>, 17> groups = {{
        {u"tion", u"\u0634\u0646"},
        {u"sh", u"\u0634"},
        {u"ch", u"\u062A\u0634"},
        {u"ph", u"\u0641"},
        {u"th", u"\u062B"},
        {u"gh", u"\u063A"},
        {u"kh", u"\u062E"},
        {u"oo", u"\u0648"},
        {u"ee", u"\u064A"},
        {u"ou", u"\u0627\u0648"},
        {u"ow", u"\u0627\u0648"},
        {u"ai", u"\u0627\u064A"},
        {u"ay", u"\u0627\u064A"},
        {u"ea", u"\u064A"},
        {u"ck", u"\u0643"},
        {u"qu", u"\u0643\u0648"},
        {u"x", u"\u0643\u0633"},
    }};
    // a to z; 'x' never remains after the groups above.
    static constexpr char16_t letters[26] = {
        u'\u0627', u'\u0628', u'\u0643', u'\u062F', u'\u064A', u'\u0641', u'\u062C',
        u'\u0647', u'\u064A', u'\u062C', u'\u0643', u'\u0644', u'\u0645', u'\u0646',
        u'\u0648', u'\u0628', u'\u0642', u'\u0631', u'\u0633', u'\u062A', u'\u0648',
        u'\u0641', u'\u0648', u'x',      u'\u064A', u'\u0632',
    };

    // Lower-casing lets capitals match both the groups and the table. Letters outside a–z,
    // accented ones included, stay unchanged.
    QString result = text.toLower();
    // Each group replaces all its matches before the next group runs, so the order settles
    // overlaps. "nation" loses "tion" whole, and "ship" has "sh" taken before "s" or "h" could map
    // alone. Arabic output is never matched by a later group.
    for (const auto &[latin, arabic] : groups)
        result.replace(QString::fromUtf16(latin), QString::fromUtf16(arabic));
    // The text is changed in place one UTF-16 unit at a time; Arabic units lie outside a–z and are
    // skipped.
    for (QChar &character : result) {
        const char16_t code = character.unicode();
        if (code >= u'a' && code <= u'z')
            character = QChar(letters[code - u'a']);
    }
    return result;
}

} // namespace Tillbook
