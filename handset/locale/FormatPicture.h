// A format picture of the time and date calls ("h:mm:ss tt", "dddd, MMMM dd,
// yyyy") split into fields and literal text. A field is a run of one of the
// picture's field letters ("hh", "MMMM"); text in single quotes is literal,
// and two single quotes, inside quotes or out, stand for one; every other
// character is literal as it stands. GetTimeFormatW and GetDateFormatW parse
// the caller's picture or the locale's own, drop the fields their flags leave
// out, and render the rest.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace handset::locale {

class FormatPicture {
public:
    struct Piece {
        char16_t letter = 0;  // the field's letter; 0 for literal text
        unsigned count = 0;   // the field's run length
        bool quoted = false;  // literal text that came from quotes
        std::u16string text;  // the literal text
    };

    // fieldLetters: the letters that make fields ("hHmst" for times). False
    // when a quote is left open.
    static bool Parse(std::u16string_view picture, std::u16string_view fieldLetters, FormatPicture* out);

    // Drops every field whose letter is in letters, together with the
    // unquoted literal text just before it (the separator, as ":" before
    // "ss"), or, when there is none, the unquoted literal text just after it
    // (as " " after a leading "tt").
    void DropFields(std::u16string_view letters);
    // Turns every field of letter from into one of letter to ("h" to "H").
    void ChangeLetter(char16_t from, char16_t to);

    // The picture with each field replaced by fieldText(letter, count).
    std::u16string Render(const std::function<std::u16string(char16_t letter, unsigned count)>& fieldText) const;

    const std::vector<Piece>& pieces() const { return m_pieces; }

private:
    void _AppendLiteral(char16_t c, bool quoted);

    std::vector<Piece> m_pieces;
};

}  // namespace handset::locale
