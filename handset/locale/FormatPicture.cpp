/*
 * Turns a picture string into an ordered list of pieces, edits that list and joins it back into
 * text. Parse builds the list through _AppendLiteral; DropFields and ChangeLetter then alter it in
 * place, and Render reads it without changing it. What a field letter means is left to the
 * callers, who pass the letters to Parse and the text to Render.
 */
#include "locale/FormatPicture.h"

namespace handset::locale {

void FormatPicture::_AppendLiteral(char16_t c, bool quoted) {
    // Quoted and unquoted text stay in separate pieces even when adjacent, because DropFields may
    // remove only the unquoted kind.
    if (m_pieces.empty() || m_pieces.back().letter != 0 || m_pieces.back().quoted != quoted) {
        Piece piece;
        piece.quoted = quoted;
        m_pieces.push_back(piece);
    }
    m_pieces.back().text += c;
}

bool FormatPicture::Parse(std::u16string_view picture, std::u16string_view fieldLetters, FormatPicture* out) {
    FormatPicture result;
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Tested before a quoted run is opened, so '' here gives one quote mark, not an empty
            // run.
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                result._AppendLiteral(u'\'', true);
                i += 2;
                continue;
            }
            // A quoted run up to the closing quote; '' inside it is one quote.
            ++i;
            bool closed = false;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        result._AppendLiteral(u'\'', true);
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                result._AppendLiteral(picture[i], true);
                ++i;
            }
            // out is still untouched here; it is assigned only once the whole picture has parsed.
            if (!closed) return false;
            continue;
        }
        if (fieldLetters.find(c) != std::u16string_view::npos) {
            size_t end = i;
            while (end < picture.size() && picture[end] == c) ++end;
            Piece piece;
            piece.letter = c;
            piece.count = static_cast<unsigned>(end - i);
            result.m_pieces.push_back(piece);
            i = end;
            continue;
        }
        result._AppendLiteral(c, false);
        ++i;
    }
    *out = std::move(result);
    return true;
}

void FormatPicture::DropFields(std::u16string_view letters) {
    const auto isSeparator = [this](size_t index) {
        return index < m_pieces.size() && m_pieces[index].letter == 0 && !m_pieces[index].quoted;
    };
    // With "ms", h:mm:ss tt loses ":" and mm, then ":" and ss, leaving h, " " and tt.
    size_t i = 0;
    while (i < m_pieces.size()) {
        const Piece& piece = m_pieces[i];
        if (piece.letter == 0 || letters.find(piece.letter) == std::u16string_view::npos) {
            ++i;
            continue;
        }
        if (i > 0 && isSeparator(i - 1)) {
            m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(i - 1),
                           m_pieces.begin() + static_cast<std::ptrdiff_t>(i + 1));
            // Two pieces went, starting at i - 1, so the next unexamined piece now sits there.
            --i;
        } else if (isSeparator(i + 1)) {
            m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(i),
                           m_pieces.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else {
            m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void FormatPicture::ChangeLetter(char16_t from, char16_t to) {
    for (Piece& piece : m_pieces)
        if (piece.letter == from) piece.letter = to;
}

std::u16string FormatPicture::Render(
    const std::function<std::u16string(char16_t letter, unsigned count)>& fieldText) const {
    std::u16string text;
    // fieldText gets the run length uncapped, so it must itself handle runs longer than its
    // longest form.
    for (const Piece& piece : m_pieces) text += piece.letter == 0 ? piece.text : fieldText(piece.letter, piece.count);
    return text;
}

}  // namespace handset::locale
