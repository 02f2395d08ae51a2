/*
 * Keeps each notification bubble as a record in the shim's store, under a subkey named from its
 * id. SHNotificationAdd writes the record and Describe turns it back into the printed text;
 * choosing a soft key or removing the bubble deletes it. Work on the store is done under
 * CShimLock, while events are printed, and messages posted, after the scope of the lock has ended.
 */
#include "ShellBubbles.h"

#include <algorithm>
#include <cstdio>

#include "PhoneOutput.h"
#include "ProgramImage.h"
#include "ShimStore.h"
#include "shell/BubbleText.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace {

#define QV_BUBBLES u"Bubbles"

// The soft keys as stored: "ID=LABEL" lines, one a key.
std::vector<std::pair<UINT, std::u16string>> ReadSoftKeys(HKEY bubble) {
    std::vector<std::pair<UINT, std::u16string>> keys;
    std::u16string text;
    if (!bridge::ReadText(bubble, u"SoftKeys", &text)) return keys;
    size_t at = 0;
    // For example, "101=Snooze\n102=Dismiss\n" gives (101, Snooze) and (102, Dismiss). The step
    // past each line break moves beyond the end after the last line, which stops the loop with or
    // without a final break.
    while (at < text.size()) {
        size_t end = text.find(u'\n', at);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string line = text.substr(at, end - at);
        const size_t eq = line.find(u'=');
        // Split at the first "=", so a label may contain more of them; a line without one is
        // skipped. What stands before it must be a decimal number, because std::stoul throws on
        // anything else.
        if (eq != std::u16string::npos)
            keys.emplace_back(static_cast<UINT>(std::stoul(handset::ToUtf8(line.substr(0, eq)))), line.substr(eq + 1));
        at = end + 1;
    }
    return keys;
}

// Gives the id, the quoted title, the labels in brackets and then the text, as in "Alarm" [Snooze
// Dismiss] Time to get up, after the id. A bubble with a menu but no soft keys still shows empty
// brackets; an empty text adds nothing.
std::string Describe(HKEY bubble, DWORD id) {
    std::u16string title, text;
    bridge::ReadText(bubble, u"Title", &title);
    bridge::ReadText(bubble, u"Text", &text);
    uint64_t hasMenu = 0;
    bridge::ReadQword(bubble, u"HasMenu", &hasMenu);
    std::string line = handset::HexId(id) + " \"" + handset::ToUtf8(title) + "\"";
    if (hasMenu != 0) {
        line += " [";
        bool first = true;
        for (const auto& [itemId, label] : ReadSoftKeys(bubble)) {
            if (!first) line += ' ';
            first = false;
            line += handset::ToUtf8(label);
        }
        line += ']';
    }
    if (!text.empty()) line.append(" ").append(handset::ToUtf8(text));
    return line;
}

bool SameClsid(HKEY bubble, const CLSID& clsid) {
    std::vector<BYTE> bytes;
    // The length is compared first, so a shorter or longer stored value is no match and std::equal
    // stays within both.
    return bridge::ReadBytes(bubble, u"Clsid", &bytes) && bytes.size() == sizeof clsid &&
           std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const BYTE*>(&clsid));
}

}  // namespace

namespace bridge {

// Acts as the user pressing the soft key with this label. The item id and the window are read
// before the record is deleted, since they exist nowhere else here. Because lookup and deletion
// share one lock, a second choice on the same bubble finds it gone and gets NoSuchBubble.
SoftKeyChoice ChooseSoftKey(uint32_t id, const std::u16string& label) {
    uint64_t sink = 0;
    UINT itemId = 0;
    {
        CShimLock lock;
        HKEY list = OpenShimKey(QV_BUBBLES);
        HKEY bubble = nullptr;
        if (list == nullptr ||
            Win32_RegOpenKeyExW(list, bridge::RecordKeyName(id).c_str(), 0, KEY_QUERY_VALUE, &bubble) != ERROR_SUCCESS) {
            if (list != nullptr) Win32_RegCloseKey(list);
            return SoftKeyChoice::NoSuchBubble;
        }
        bool found = false;
        for (const auto& [keyId, keyLabel] : ReadSoftKeys(bubble))
            if (!found && keyLabel == label) {
                itemId = keyId;
                found = true;
            }
        ReadQword(bubble, u"Sink", &sink);
        Win32_RegCloseKey(bubble);
        if (!found) {
            Win32_RegCloseKey(list);
            return SoftKeyChoice::NoSuchSoftKey;
        }
        DeleteTree(list, bridge::RecordKeyName(id));
        Win32_RegCloseKey(list);
    }
    PrintEvent("unbubble " + handset::HexId(id));
    if (sink != 0)
        Win32_PostMessageW(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(sink)), WM_COMMAND,
                           static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(itemId, 0))), static_cast<LPARAM>(id));
    return SoftKeyChoice::Chosen;
}

std::vector<std::string> DescribeBubbles() {
    CShimLock lock;
    std::vector<std::string> lines;
    HKEY list = OpenShimKey(QV_BUBBLES);
    if (list == nullptr) return lines;
    for (const std::u16string& name : SubkeyNames(list)) {
        HKEY bubble = OpenShimKey(std::u16string(QV_BUBBLES u"\\") + name);
        if (bubble == nullptr) continue;
        // The subkey's name is the id in hexadecimal, so it is read back in base 16: a name ending
        // up as "1F" stands for 31.
        lines.push_back("  " + Describe(bubble, static_cast<DWORD>(std::stoul(handset::ToUtf8(name), nullptr, 16))));
        Win32_RegCloseKey(bubble);
    }
    Win32_RegCloseKey(list);
    return lines;
}

}  // namespace bridge

LRESULT WINAPI SHNotificationAdd(SHNOTIFICATIONDATA* pndAdd) {
    if (pndAdd == nullptr || pndAdd->cbStruct < sizeof(SHNOTIFICATIONDATA)) return ERROR_INVALID_PARAMETER;
    std::u16string softKeys;
    const bool hasMenu = (pndAdd->grfFlags & SHNF_HASMENU) != 0;
    if (hasMenu) {
        const std::vector<RESOURCE_MENU_ITEM>* items = bridge::MenuItems(pndAdd->skm.hMenu);
        // Refused before the store is touched, so a bad menu handle leaves a bubble already shown
        // under this id in place.
        if (items == nullptr) return ERROR_INVALID_PARAMETER;
        for (const RESOURCE_MENU_ITEM& item : *items)
            softKeys += handset::FromUtf8(std::to_string(item.uID)) + u"=" +
                        handset::BoundedText(item.pszText, handset::kMaxSoftKeyLabelLength) + u"\n";
    }
    std::string line;
    {
        bridge::CShimLock lock;
        HKEY list = bridge::OpenShimKey(QV_BUBBLES);
        if (list == nullptr) return ERROR_GEN_FAILURE;
        // A bubble of the same id and class takes the place of the one shown.
        bridge::DeleteTree(list, bridge::RecordKeyName(pndAdd->dwID));
        Win32_RegCloseKey(list);
        HKEY bubble = bridge::OpenShimKey(std::u16string(QV_BUBBLES u"\\") + bridge::RecordKeyName(pndAdd->dwID));
        if (bubble == nullptr) return ERROR_GEN_FAILURE;
        bridge::WriteBytes(bubble, u"Clsid", &pndAdd->clsid, sizeof pndAdd->clsid);
        // The window handle is stored as a plain number; ChooseSoftKey turns it back into an HWND.
        bridge::WriteQword(bubble, u"Sink", reinterpret_cast<ULONG_PTR>(pndAdd->hwndSink));
        bridge::WriteQword(bubble, u"LParam", static_cast<uint64_t>(pndAdd->lParam));
        bridge::WriteQword(bubble, u"HasMenu", hasMenu ? 1 : 0);
        bridge::WriteText(bubble, u"Title", handset::BoundedText(pndAdd->pszTitle, handset::kMaxBubbleTitleLength));
        // The length limit applies to the HTML before its markup is taken out, so tags count
        // towards it.
        bridge::WriteText(bubble, u"Text", handset::PlainTextFromHtml(handset::BoundedText(pndAdd->pszHTML, handset::kMaxBubbleHtmlLength)));
        bridge::WriteText(bubble, u"SoftKeys", softKeys);
        // Read back from the record and not from pndAdd, so the event shows the shortened, plain
        // text that DescribeBubbles will list.
        line = Describe(bubble, pndAdd->dwID);
        Win32_RegCloseKey(bubble);
    }
    bridge::PrintEvent("bubble " + line);
    return ERROR_SUCCESS;
}

// The bubble goes only if both id and class match. An unknown id and another class's bubble give
// the same ERROR_NOT_FOUND, and neither prints an event.
LRESULT WINAPI SHNotificationRemove(const CLSID* pclsid, DWORD dwID) {
    if (pclsid == nullptr) return ERROR_INVALID_PARAMETER;
    {
        bridge::CShimLock lock;
        HKEY list = bridge::OpenShimKey(QV_BUBBLES);
        HKEY bubble = nullptr;
        if (list == nullptr) return ERROR_NOT_FOUND;
        const bool found =
            Win32_RegOpenKeyExW(list, bridge::RecordKeyName(dwID).c_str(), 0, KEY_QUERY_VALUE, &bubble) == ERROR_SUCCESS;
        const bool same = found && SameClsid(bubble, *pclsid);
        // The bubble's own handle is closed before its key is deleted; same already holds the
        // answer.
        if (found) Win32_RegCloseKey(bubble);
        if (same) bridge::DeleteTree(list, bridge::RecordKeyName(dwID));
        Win32_RegCloseKey(list);
        if (!same) return ERROR_NOT_FOUND;
    }
    bridge::PrintEvent("unbubble " + handset::HexId(dwID));
    return ERROR_SUCCESS;
}

BOOL WINAPI SHInitExtraControls() { return TRUE; }
// This and the next call only report whether a record was passed; they change neither it nor the
// window.
BOOL WINAPI SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai, DWORD) { return psai != nullptr; }
BOOL WINAPI SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai) { return psai != nullptr; }
