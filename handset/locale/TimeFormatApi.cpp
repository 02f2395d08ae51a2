// The seam's time and date formatting calls for the handset's system locale
// (SystemLocale.h).
//
// Both calls share the buffer rules: the result counts the characters written
// including the NUL; a size of 0 asks for that count and writes nothing; a
// buffer too small gives 0 with ERROR_INSUFFICIENT_BUFFER and is left as it
// was. Both format the current local time when no time is given.
//
// A caller's picture may hold, for times, h hh H HH m mm s ss t tt, and for
// dates, d dd ddd dddd M MM MMM MMMM y yy yyyy, with literal text in single
// quotes (FormatPicture.h). A run longer than the longest form counts as the
// longest form. An unclosed quote, or a picture longer than 256 characters,
// gives 0 with ERROR_INVALID_PARAMETER. The time flags act on a caller's
// picture too: TIME_NOSECONDS drops the seconds with the separator before
// them, TIME_NOMINUTESORSECONDS the minutes and seconds, TIME_NOTIMEMARKER
// the AM/PM marker, TIME_FORCE24HOURFORMAT turns h into H and drops the
// marker. A date picture takes no date flag (ERROR_INVALID_FLAGS).
#include <string>
#include <string_view>

#include "Handset.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"
#include "locale/FormatPicture.h"
#include "locale/SystemLocale.h"

namespace {

using handset::CallFails;
using handset::Current;
using handset::locale::FormatPicture;

constexpr DWORD kErrorInvalidFlags = 1004;  // ERROR_INVALID_FLAGS
constexpr size_t kMaxPictureLength = 256;
constexpr DWORD kTimeFlags = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
constexpr DWORD kDateFlags = DATE_SHORTDATE | DATE_LONGDATE;

int Fail(DWORD error) {
    Current().processes().SetLastError(error);
    return 0;
}

// The caller's picture up to its NUL; false when there is no NUL within
// kMaxPictureLength characters.
bool ReadPicture(LPCWSTR text, std::u16string_view* picture) {
    size_t length = 0;
    while (length <= kMaxPictureLength && text[length] != 0) ++length;
    if (length > kMaxPictureLength) return false;
    *picture = std::u16string_view(text, length);
    return true;
}

bool BufferArgumentsValid(LPWSTR buffer, int cch) { return cch == 0 || (cch > 0 && buffer != nullptr); }

int Deliver(const std::u16string& text, LPWSTR buffer, int cch) {
    const size_t needed = text.size() + 1;
    if (cch == 0) return static_cast<int>(needed);
    if (needed > static_cast<size_t>(cch)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<int>(needed);
}

std::u16string Number(unsigned value, unsigned minDigits) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    while (digits.size() < minDigits) digits.insert(digits.begin(), u'0');
    return digits;
}

bool IsValidTimeOfDay(const SYSTEMTIME& st) {
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

std::u16string TimeField(const SYSTEMTIME& st, char16_t letter, unsigned count) {
    const unsigned width = count >= 2 ? 2 : 1;
    switch (letter) {
    case u'h': {
        const unsigned hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        return Number(hour12, width);
    }
    case u'H':
        return Number(st.wHour, width);
    case u'm':
        return Number(st.wMinute, width);
    case u's':
        return Number(st.wSecond, width);
    default: {  // t
        const std::u16string marker = st.wHour < 12 ? handset::locale::kAm : handset::locale::kPm;
        return count >= 2 ? marker : marker.substr(0, 1);
    }
    }
}

std::u16string DateField(const SYSTEMTIME& st, unsigned weekday, char16_t letter, unsigned count) {
    switch (letter) {
    case u'd':
        if (count >= 4) return handset::locale::kDayNames[weekday];
        if (count == 3) return handset::locale::kDayAbbreviations[weekday];
        return Number(st.wDay, count);
    case u'M':
        if (count >= 4) return handset::locale::kMonthNames[st.wMonth - 1];
        if (count == 3) return handset::locale::kMonthAbbreviations[st.wMonth - 1];
        return Number(st.wMonth, count);
    default:  // y
        if (count >= 3) return Number(st.wYear, 1);
        return Number(st.wYear % 100u, count);
    }
}

}  // namespace

int WINAPI GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                          int cchTime) {
    const handset::PlatformCall call;
    if (CallFails("GetTimeFormatW")) return Fail(ERROR_INVALID_PARAMETER);
    if (!handset::locale::IsSystemLocale(Locale) || !BufferArgumentsValid(lpTimeStr, cchTime))
        return Fail(ERROR_INVALID_PARAMETER);
    if ((dwFlags & ~kTimeFlags) != 0) return Fail(kErrorInvalidFlags);
    const SYSTEMTIME time = lpTime != nullptr ? *lpTime : Current().LocalTime();
    if (!IsValidTimeOfDay(time)) return Fail(ERROR_INVALID_PARAMETER);

    std::u16string_view pictureText =
        (dwFlags & TIME_FORCE24HOURFORMAT) ? handset::locale::kTime24Picture : handset::locale::kTimePicture;
    if (lpFormat != nullptr && !ReadPicture(lpFormat, &pictureText)) return Fail(ERROR_INVALID_PARAMETER);
    FormatPicture picture;
    if (!FormatPicture::Parse(pictureText, u"hHmst", &picture)) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & TIME_FORCE24HOURFORMAT) {
        picture.ChangeLetter(u'h', u'H');
        picture.DropFields(u"t");
    }
    if (dwFlags & TIME_NOMINUTESORSECONDS)
        picture.DropFields(u"ms");
    else if (dwFlags & TIME_NOSECONDS)
        picture.DropFields(u"s");
    if (dwFlags & TIME_NOTIMEMARKER) picture.DropFields(u"t");

    const std::u16string text =
        picture.Render([&time](char16_t letter, unsigned count) { return TimeField(time, letter, count); });
    return Deliver(text, lpTimeStr, cchTime);
}

int WINAPI GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                          int cchDate) {
    const handset::PlatformCall call;
    if (CallFails("GetDateFormatW")) return Fail(ERROR_INVALID_PARAMETER);
    if (!handset::locale::IsSystemLocale(Locale) || !BufferArgumentsValid(lpDateStr, cchDate))
        return Fail(ERROR_INVALID_PARAMETER);
    if ((dwFlags & ~kDateFlags) != 0 || (dwFlags & kDateFlags) == kDateFlags ||
        (lpFormat != nullptr && dwFlags != 0))
        return Fail(kErrorInvalidFlags);
    const SYSTEMTIME date = lpDate != nullptr ? *lpDate : Current().LocalTime();
    if (!handset::IsValidDate(date.wYear, date.wMonth, date.wDay)) return Fail(ERROR_INVALID_PARAMETER);

    std::u16string_view pictureText =
        (dwFlags & DATE_LONGDATE) ? handset::locale::kLongDatePicture : handset::locale::kShortDatePicture;
    if (lpFormat != nullptr && !ReadPicture(lpFormat, &pictureText)) return Fail(ERROR_INVALID_PARAMETER);
    FormatPicture picture;
    if (!FormatPicture::Parse(pictureText, u"dMy", &picture)) return Fail(ERROR_INVALID_PARAMETER);

    // 1601-01-01, day 0, was a Monday.
    const unsigned weekday = static_cast<unsigned>((handset::DaysFromCivil(date.wYear, date.wMonth, date.wDay) + 1) % 7);
    const std::u16string text = picture.Render(
        [&date, weekday](char16_t letter, unsigned count) { return DateField(date, weekday, letter, count); });
    return Deliver(text, lpDateStr, cchDate);
}
