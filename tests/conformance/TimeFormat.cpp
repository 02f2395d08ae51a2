// Time and date formatting for the system locale: the default time and date
// forms with the flags the service passes, pictures of our own, a weekday the
// caller got wrong, sizes asked for and buffers too small, and dates and
// times out of range. Every time and date is a fixed one, never the clock's.
#include "Report.h"

using namespace conformance;

namespace {

SYSTEMTIME At(WORD wYear, WORD wMonth, WORD wDay, WORD wDayOfWeek, WORD wHour, WORD wMinute, WORD wSecond) {
    SYSTEMTIME st = {};
    st.wYear = wYear;
    st.wMonth = wMonth;
    st.wDay = wDay;
    st.wDayOfWeek = wDayOfWeek;
    st.wHour = wHour;
    st.wMinute = wMinute;
    st.wSecond = wSecond;
    return st;
}

// "[text] n", or "failed n error" when the call gave 0.
void SayFormatted(LPCWSTR pszName, int cch, LPCWSTR pszText) {
    if (cch > 0)
        NKDbgPrintfW(u"%s: [%s] %d\r\n", pszName, pszText, cch);
    else
        NKDbgPrintfW(u"%s: failed %lu\r\n", pszName, GetLastError());
}

// GetTimeFormatW and GetDateFormatW take the same arguments.
typedef int(WINAPI* PFN_FORMAT)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

void Format(PFN_FORMAT pfnFormat, LPCWSTR pszName, const SYSTEMTIME& st, DWORD dwFlags, LPCWSTR pszPicture) {
    WCHAR szText[64] = {};
    SetLastError(0);
    SayFormatted(pszName, pfnFormat(LOCALE_SYSTEM_DEFAULT, dwFlags, &st, pszPicture, szText, 64), szText);
}

void Time(LPCWSTR pszName, const SYSTEMTIME& st, DWORD dwFlags, LPCWSTR pszPicture = nullptr) {
    Format(&GetTimeFormatW, pszName, st, dwFlags, pszPicture);
}

void Date(LPCWSTR pszName, const SYSTEMTIME& st, DWORD dwFlags, LPCWSTR pszPicture = nullptr) {
    Format(&GetDateFormatW, pszName, st, dwFlags, pszPicture);
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"timeformat");
    const SYSTEMTIME morning = At(2026, 1, 5, 1, 7, 5, 9);
    const SYSTEMTIME evening = At(2026, 12, 25, 5, 19, 30, 0);
    const SYSTEMTIME midnight = At(1950, 5, 5, 5, 0, 0, 0);
    const SYSTEMTIME noon = At(2028, 2, 29, 2, 12, 0, 0);

    Time(u"time.morning", morning, 0);
    Time(u"time.morning, no seconds", morning, TIME_NOSECONDS);
    Time(u"time.evening, no seconds", evening, TIME_NOSECONDS);
    Time(u"time.midnight, no seconds", midnight, TIME_NOSECONDS);
    Time(u"time.noon, no seconds", noon, TIME_NOSECONDS);
    Time(u"time.evening, 24 hours", evening, TIME_FORCE24HOURFORMAT);
    Time(u"time.evening, no marker", evening, TIME_NOTIMEMARKER);
    Time(u"time.evening, no minutes or seconds", evening, TIME_NOMINUTESORSECONDS);
    Time(u"time.picture", evening, 0, u"HH':'mm 'h' tt");

    Date(u"date.morning, short", morning, DATE_SHORTDATE);
    Date(u"date.morning, long", morning, DATE_LONGDATE);
    Date(u"date.evening, long", evening, DATE_LONGDATE);
    Date(u"date.1950, long", midnight, DATE_LONGDATE);
    Date(u"date.leap day, long", noon, DATE_LONGDATE);
    Date(u"date.picture", evening, 0, u"yyyy-MM-dd ddd MMM d yy");
    Date(u"date.wrong weekday given, long", At(2026, 1, 5, 4, 0, 0, 0), DATE_LONGDATE);

    WCHAR szText[64] = {};
    SetLastError(0);
    SayNumber(u"size.time asked", GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, TIME_NOSECONDS, &morning, nullptr, nullptr, 0));
    SayNumber(u"size.date asked", GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, &morning, nullptr, nullptr, 0));
    SetLastError(0);
    SayFormatted(u"size.time into 3", GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &morning, nullptr, szText, 3), szText);
    SetLastError(0);
    SayFormatted(u"size.date into 3", GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, &morning, nullptr, szText, 3),
                 szText);

    Time(u"range.hour 24", At(2026, 1, 5, 1, 24, 0, 0), 0);
    Time(u"range.minute 60", At(2026, 1, 5, 1, 7, 60, 0), 0);
    Date(u"range.month 13", At(2026, 13, 5, 1, 0, 0, 0), DATE_SHORTDATE);
    Date(u"range.day 0", At(2026, 1, 0, 1, 0, 0, 0), DATE_SHORTDATE);
    Date(u"range.february 30", At(2026, 2, 30, 1, 0, 0, 0), DATE_SHORTDATE);
    Say(u"end", u"timeformat");
    return 0;
}
