/*
 * Reads string-table text through a fixed buffer; LoadStringW cuts anything longer than 511
 * characters.
 */
#include "resources/ResourceText.h"

std::u16string LoadResourceText(UINT uID) {
    WCHAR szText[512];
    const int cch = LoadStringW(GetModuleHandleW(nullptr), uID, szText, sizeof szText / sizeof szText[0]);
    if (cch <= 0) return std::u16string();
    return std::u16string(szText, static_cast<size_t>(cch));
}
