// GetTimeFormatW and GetDateFormatW for the handset's system locale, English
// (United States): the locale's forms, format pictures, the buffer rules and
// the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "support/HandsetFixture.h"
#include "text/Utf.h"

namespace {

// Runs GetTimeFormatW and GetDateFormatW over tables of inputs and compares each result with a
// literal. Time and Date build the SYSTEMTIME, and FormatTime and FormatDate make the call and
// turn a zero return into "<failed>", so a refusal in the text tests shows as a mismatch. The
// buffer, refusal and fault tests call the API directly, because they look at the raw return
// value, the last error or the buffer. The last error outlives a successful call, so the tests
// that read it clear it just before the call under test.
constexpr DWORD kErrorInvalidFlags = 1004;

class TimeFormatTest : public qvtest::HandsetFixture {};

// Keeps the date fixed and valid, so a refusal can only come from the time fields. Nothing is
// range-checked here, which lets the refusal test build hour 24 or 1000 ms.
SYSTEMTIME Time(WORD hour, WORD minute, WORD second, WORD ms = 0) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 1;
    st.wDay = 5;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    st.wMilliseconds = ms;
    return st;
}

// The default weekday, 3, means Wednesday and is wrong for most of the dates used. 5 May 1950 is
// expected as "Friday", so a formatter that copied wDayOfWeek would fail.
SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD dayOfWeek = 3) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wDayOfWeek = dayOfWeek;  // never trusted
    return st;
}

// The returned count includes the NUL, so "9 PM" comes back as 5 and the string is built from 4
// units. An empty picture returns 1 and gives "", which stays distinct from "<failed>".
std::string FormatTime(const SYSTEMTIME* st, DWORD flags, LPCWSTR picture = nullptr) {
    WCHAR buf[64];
    const int n = GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, flags, st, picture, buf, 64);
    return n > 0 ? handset::ToUtf8(std::u16string(buf, static_cast<size_t>(n - 1))) : "<failed>";
}

// Same convention as FormatTime. Text longer than 63 characters would not fit beside its NUL and
// would read as "<failed>", so a longer expected text needs a larger buffer.
std::string FormatDate(const SYSTEMTIME* st, DWORD flags, LPCWSTR picture = nullptr) {
    WCHAR buf[64];
    const int n = GetDateFormatW(LOCALE_SYSTEM_DEFAULT, flags, st, picture, buf, 64);
    return n > 0 ? handset::ToUtf8(std::u16string(buf, static_cast<size_t>(n - 1))) : "<failed>";
}

TEST_F(TimeFormatTest, TimesInTheLocaleFormsAndInPictures) {
    // A null picture selects the locale's own form, while an empty picture is a picture without
    // fields and gives empty text. The 12-hour form leaves the hour unpadded ("9:05:07 AM") and
    // the 24-hour form pads it ("09:05").
    const struct {
        SYSTEMTIME time;
        DWORD flags;
        // The char16_t literals pass as LPCWSTR because WCHAR is char16_t in this build, not
        // wchar_t.
        const char16_t* picture;
        const char* text;
    } cases[] = {
        {Time(0, 0, 0), 0, nullptr, "12:00:00 AM"},
        {Time(0, 0, 0), TIME_NOSECONDS, nullptr, "12:00 AM"},
        {Time(12, 0, 0), TIME_NOSECONDS, nullptr, "12:00 PM"},
        {Time(9, 5, 7), 0, nullptr, "9:05:07 AM"},
        {Time(23, 59, 59, 999), 0, nullptr, "11:59:59 PM"},
        {Time(21, 5, 7), TIME_NOTIMEMARKER, nullptr, "9:05:07"},
        {Time(21, 5, 7), TIME_NOMINUTESORSECONDS, nullptr, "9 PM"},
        {Time(21, 5, 7), TIME_FORCE24HOURFORMAT, nullptr, "21:05:07"},
        {Time(9, 5, 7), TIME_FORCE24HOURFORMAT | TIME_NOSECONDS, nullptr, "09:05"},
        {Time(0, 30, 0), TIME_FORCE24HOURFORMAT | TIME_NOSECONDS, nullptr, "00:30"},
        // Pictures: fields, quoted text, runs past the longest form, and the flags.
        {Time(21, 5, 7), 0, u"HH'h'mm", "21h05"},
        {Time(21, 5, 7), 0, u"'It''s' hh:mm:ss t", "It's 09:05:07 P"},
        {Time(9, 5, 7), 0, u"''H.m.s tttt hhh", "'9.5.7 AM 09"},
        {Time(21, 5, 7), 0, u"", ""},
        {Time(21, 5, 7), TIME_NOTIMEMARKER, u"tt h:mm", "9:05"},
        {Time(21, 5, 7), TIME_NOSECONDS, u"h:mm:ss' o''clock'", "9:05 o'clock"},
        {Time(21, 5, 7), TIME_FORCE24HOURFORMAT, u"hh:mm tt", "21:05"},
    };
    // Flags also edit a picture. For 21:05:07, TIME_NOSECONDS drops ":ss" but keeps the quoted "
    // o'clock"; TIME_NOTIMEMARKER drops "tt" with the space beside it; TIME_FORCE24HOURFORMAT
    // turns "hh" into 21 and drops the marker too. A doubled quote is one apostrophe both inside
    // and outside quoted text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatTime(&c.time, c.flags, c.picture), c.text);
    }
}

TEST_F(TimeFormatTest, DatesInTheLocaleFormsAndInPictures) {
    // Zero flags give the short date. The number of letters picks the form: for 5 May 1950 "d" is
    // 5, "ddd" is Fri and "yy" is 50, and for 2005 a single "y" is 5. 1601-01-01 is the first date
    // accepted; the refusal test has the day before it.
    const struct {
        SYSTEMTIME date;
        DWORD flags;
        const char16_t* picture;
        const char* text;
    } cases[] = {
        {Date(1950, 5, 5), DATE_LONGDATE, nullptr, "Friday, May 05, 1950"},
        {Date(1950, 5, 5), DATE_SHORTDATE, nullptr, "5/5/1950"},
        {Date(1950, 5, 5), 0, nullptr, "5/5/1950"},
        {Date(2026, 1, 5), DATE_LONGDATE, nullptr, "Monday, January 05, 2026"},
        {Date(2000, 2, 29), DATE_LONGDATE, nullptr, "Tuesday, February 29, 2000"},
        {Date(1601, 1, 1), DATE_LONGDATE, nullptr, "Monday, January 01, 1601"},
        {Date(2026, 12, 31), DATE_SHORTDATE, nullptr, "12/31/2026"},
        {Date(1950, 5, 5), 0, u"ddd d MMM yy", "Fri 5 May 50"},
        {Date(2005, 9, 14), 0, u"yyyy-MM-dd, dddd MMMM, y", "2005-09-14, Wednesday September, 5"},
        {Date(1950, 5, 5), 0, u"'day' d 'of' M", "day 5 of 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDate(&c.date, c.flags, c.picture), c.text);
    }
}

TEST_F(TimeFormatTest, WithoutATimeTheCurrentLocalTimeIsFormatted) {
    // The clock has to be set first, because with a null SYSTEMTIME the calls have nothing else to
    // take the time from.
    hs.SetLocalTimeQuietly(handset::WallFromParts(1950, 5, 5, 21, 30, 15));
    EXPECT_EQ(FormatTime(nullptr, TIME_NOSECONDS), "9:30 PM");
    EXPECT_EQ(FormatDate(nullptr, DATE_LONGDATE), "Friday, May 05, 1950");
}

TEST_F(TimeFormatTest, BufferSizes) {
    const SYSTEMTIME midnight = Time(0, 0, 0);  // "12:00:00 AM": 11 characters and the NUL
    // Size 0 only asks for the room needed, so a null buffer is fine here. With a nonzero size a
    // null buffer is refused, as the refusal test shows.
    EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &midnight, nullptr, nullptr, 0), 12);
    const SYSTEMTIME date = Date(1950, 5, 5);  // "Friday, May 05, 1950": 20 and the NUL
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &date, nullptr, nullptr, 0), 21);

    // An exact fit, room for the 11 characters but not the NUL, and far too little.
    for (int size : {12, 11, 1}) {
        SCOPED_TRACE(size);
        // Larger than every size passed, so buf[size] can be read afterwards to see whether the
        // call wrote one unit too far.
        WCHAR buf[16];
        std::fill(std::begin(buf), std::end(buf), u'#');
        SetLastError(0);
        // 0x0409 is English (United States) given by number, which must work like
        // LOCALE_SYSTEM_DEFAULT.
        const int n = GetTimeFormatW(0x0409, 0, &midnight, nullptr, buf, size);
        if (size >= 12) {
            EXPECT_EQ(n, 12);
            // This string stops at the first NUL, so a missing terminator would show as trailing
            // '#' characters.
            EXPECT_EQ(std::u16string(buf), u"12:00:00 AM");
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(std::u16string(buf, 16), std::u16string(16, u'#'));  // nothing written at all
        }
        EXPECT_EQ(buf[size], u'#');  // never past the buffer
    }

    // 20 units hold the text but not its NUL, one short of the 21 reported above.
    WCHAR small[20];
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, &date, nullptr, small, 20), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(TimeFormatTest, RefusalsReturnZeroWithTheirError) {
    const SYSTEMTIME good = Time(9, 0, 0);
    // The two lengths sit on either side of the limit: a picture of 256 characters is accepted and
    // one of 257 is refused.
    const std::u16string tooLong(257, u'h');
    const std::u16string longest(256, u'h');
    WCHAR buf[300];
    const struct {
        const char* what;
        LCID locale;
        DWORD flags;
        SYSTEMTIME time;
        const char16_t* picture;
        int size;
        DWORD error;
    } timeCases[] = {
        {"hour 24", LOCALE_SYSTEM_DEFAULT, 0, Time(24, 0, 0), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"minute 60", LOCALE_SYSTEM_DEFAULT, 0, Time(9, 60, 0), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"second 60", LOCALE_SYSTEM_DEFAULT, 0, Time(9, 0, 60), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"ms 1000", LOCALE_SYSTEM_DEFAULT, 0, Time(9, 0, 0, 1000), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"another locale", 0x0411, 0, good, nullptr, 64, ERROR_INVALID_PARAMETER},
        {"negative size", LOCALE_SYSTEM_DEFAULT, 0, good, nullptr, -1, ERROR_INVALID_PARAMETER},
        {"unknown flag", LOCALE_SYSTEM_DEFAULT, 0x10, good, nullptr, 64, kErrorInvalidFlags},
        {"open quote", LOCALE_SYSTEM_DEFAULT, 0, good, u"h 'o''clock", 64, ERROR_INVALID_PARAMETER},
        {"picture too long", LOCALE_SYSTEM_DEFAULT, 0, good, tooLong.c_str(), 300, ERROR_INVALID_PARAMETER},
    };
    // Each row has one thing wrong, so the error can be put down to it. In "h 'o''clock" the
    // doubled quote is an apostrophe inside the quoted text, which therefore never closes.
    for (const auto& c : timeCases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatW(c.locale, c.flags, &c.time, c.picture, buf, c.size), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The 256 letters are one field, and a run longer than "hh" formats as "hh", so the result
    // stays short.
    EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &good, longest.c_str(), buf, 300), 3);  // "09" and the NUL
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &good, nullptr, nullptr, 64), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Unlike the time flags, a form flag cannot be combined with a picture: DATE_LONGDATE with "d"
    // is an error in the flags. 1900 is divisible by 100 but not by 400, so it has no 29 February,
    // whereas 2000 in the table above has one.
    const struct {
        const char* what;
        DWORD flags;
        SYSTEMTIME date;
        const char16_t* picture;
        DWORD error;
    } dateCases[] = {
        {"month 0", DATE_LONGDATE, Date(2026, 0, 5), nullptr, ERROR_INVALID_PARAMETER},
        {"month 13", DATE_LONGDATE, Date(2026, 13, 5), nullptr, ERROR_INVALID_PARAMETER},
        {"day 0", DATE_LONGDATE, Date(2026, 1, 0), nullptr, ERROR_INVALID_PARAMETER},
        {"1900-02-29", DATE_LONGDATE, Date(1900, 2, 29), nullptr, ERROR_INVALID_PARAMETER},
        {"April 31", DATE_SHORTDATE, Date(2026, 4, 31), nullptr, ERROR_INVALID_PARAMETER},
        {"before 1601", DATE_SHORTDATE, Date(1600, 12, 31), nullptr, ERROR_INVALID_PARAMETER},
        {"after 30827", DATE_SHORTDATE, Date(30828, 1, 1), nullptr, ERROR_INVALID_PARAMETER},
        {"both forms", DATE_SHORTDATE | DATE_LONGDATE, Date(2026, 1, 5), nullptr, kErrorInvalidFlags},
        {"unknown flag", 0x8, Date(2026, 1, 5), nullptr, kErrorInvalidFlags},
        {"picture and form", DATE_LONGDATE, Date(2026, 1, 5), u"d", kErrorInvalidFlags},
        {"open quote", 0, Date(2026, 1, 5), u"d 'of", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : dateCases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, c.flags, &c.date, c.picture, buf, 64), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(TimeFormatTest, ArmedFaultsFailOnce) {
    const SYSTEMTIME st = Date(1950, 5, 5);
    WCHAR buf[64];
    // A count of 1 makes just the next call fail; the second call of each function succeeds with
    // the same arguments.
    hs.faults().Arm("GetTimeFormatW", 1);
    hs.faults().Arm("GetDateFormatW", 1);
    EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, nullptr, buf, 64), 0);
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, nullptr, buf, 64), 0);
    // Date leaves the time at midnight, so one SYSTEMTIME serves both calls: "12:00:00 AM" and its
    // NUL make 12, "5/5/1950" and its NUL make 9.
    EXPECT_EQ(GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, nullptr, buf, 64), 12);
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &st, nullptr, buf, 64), 9);
}

}  // namespace
