/*
 * Keeps the list of bubbles on show and carries the user's choice back to the window that asked
 * for it. Add and Remove serve programs, while ChooseSoftKey and Dismiss stand for the user; all
 * closing goes through _Close, which keeps the list, the count of bubbles for each sink, the
 * change counter and the event lines in step. The two user calls close the bubble first and tell
 * its sink afterwards.
 */
#include "shell/ShellManager.h"

#include <algorithm>
#include <cstdio>

#include "shell/BubbleText.h"
#include "shell/ShellHost.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

ShellManager::ShellManager(ShellHost& host) : m_host(host) {}

std::string ShellManager::_Describe(const Bubble& bubble) {
    std::string line = HexId(bubble.id) + " \"" + ToUtf8(bubble.title) + "\"";
    // The brackets depend on the menu flag, not on the keys, so a menu without items prints as
    // "[]".
    if (bubble.hasMenu) {
        line += " [";
        for (size_t i = 0; i < bubble.softKeys.size(); ++i) {
            if (i > 0) line += ' ';
            line += ToUtf8(bubble.softKeys[i].label);
        }
        line += ']';
    }
    if (!bubble.text.empty()) line.append(" ").append(ToUtf8(bubble.text));
    return line;
}

void ShellManager::OnProcessEnd(DWORD pid) {
    std::vector<HWND> gone;
    // The sinks are gathered first and erased after the loop, because erasing an entry while the
    // map is being walked would invalidate the iterator. A window that no longer has a maker
    // counts as gone too.
    for (const auto& [sink, count] : m_bubblesOfSink) {
        const std::optional<DWORD> maker = m_host.WindowProcessId(sink);
        if (!maker || *maker == pid) gone.push_back(sink);
    }
    if (gone.empty()) return;
    for (Bubble& bubble : m_bubbles)
        if (std::find(gone.begin(), gone.end(), bubble.sink) != gone.end()) bubble.sink = nullptr;
    for (HWND sink : gone) m_bubblesOfSink.erase(sink);
}

// A null sink is never counted, so passing one finds no entry and changes nothing.
void ShellManager::_ForgetSink(HWND sink) {
    auto it = m_bubblesOfSink.find(sink);
    if (it != m_bubblesOfSink.end() && --it->second == 0) m_bubblesOfSink.erase(it);
}

LRESULT ShellManager::Add(const SHNOTIFICATIONDATA* data) {
    if (data == nullptr || data->cbStruct < sizeof(SHNOTIFICATIONDATA)) return ERROR_INVALID_PARAMETER;
    Bubble bubble{};
    bubble.clsid = data->clsid;
    bubble.id = data->dwID;
    bubble.flags = data->grfFlags;
    bubble.sink = data->hwndSink;
    bubble.lParam = data->lParam;
    bubble.title = BoundedText(data->pszTitle, kMaxBubbleTitleLength);
    bubble.html = BoundedText(data->pszHTML, kMaxBubbleHtmlLength);
    // Made from the HTML after it was cut, so a tag split by the limit stays in the text from its
    // '<' on.
    bubble.text = PlainTextFromHtml(bubble.html);
    bubble.hasMenu = (data->grfFlags & SHNF_HASMENU) != 0;
    if (bubble.hasMenu) {
        // The labels are copied because the list is good only until the menu changes. An unknown
        // menu returns before m_bubbles is touched, so a bubble already showing under the same ids
        // stays.
        const std::vector<RESOURCE_MENU_ITEM>* items = m_host.MenuItems(data->skm.hMenu);
        if (items == nullptr) return ERROR_INVALID_PARAMETER;
        for (const RESOURCE_MENU_ITEM& item : *items)
            bubble.softKeys.push_back(SoftKey{item.uID, BoundedText(item.pszText, kMaxSoftKeyLabelLength)});
    }

    auto same = std::find_if(m_bubbles.begin(), m_bubbles.end(), [&](const Bubble& shown) {
        return shown.id == bubble.id && IsEqualGUID(shown.clsid, bubble.clsid);
    });
    if (same != m_bubbles.end()) {
        // The old sink is released before the new one is counted, so replacing a bubble that has
        // the same sink leaves its count as it was. A replacement does not go through _Close and
        // prints no "unbubble" line.
        _ForgetSink(same->sink);
        m_bubbles.erase(same);
    }
    if (bubble.sink != nullptr) ++m_bubblesOfSink[bubble.sink];
    m_bubbles.push_back(std::move(bubble));
    ++m_changes;
    m_host.Event("bubble " + _Describe(m_bubbles.back()));
    return ERROR_SUCCESS;
}

void ShellManager::_Close(std::vector<Bubble>::iterator it) {
    // The id is copied because the erase below destroys the bubble that it refers to.
    const DWORD id = it->id;
    _ForgetSink(it->sink);
    m_bubbles.erase(it);
    ++m_changes;
    m_host.Event("unbubble " + HexId(id));
}

LRESULT ShellManager::Remove(const CLSID* clsid, DWORD id) {
    if (clsid == nullptr) return ERROR_INVALID_PARAMETER;
    auto it = std::find_if(m_bubbles.begin(), m_bubbles.end(),
                           [&](const Bubble& shown) { return shown.id == id && IsEqualGUID(shown.clsid, *clsid); });
    if (it == m_bubbles.end()) return ERROR_NOT_FOUND;
    _Close(it);
    return ERROR_SUCCESS;
}

// Several classes may share an id. Adding a bubble again moves it to the end, so another one with
// that id may then be found first.
std::vector<ShellManager::Bubble>::iterator ShellManager::_FindById(DWORD id) {
    return std::find_if(m_bubbles.begin(), m_bubbles.end(), [id](const Bubble& shown) { return shown.id == id; });
}

ShellManager::ChoiceResult ShellManager::ChooseSoftKey(DWORD id, const std::u16string& label) {
    auto it = _FindById(id);
    if (it == m_bubbles.end()) return ChoiceResult::NoSuchBubble;
    auto key = std::find_if(it->softKeys.begin(), it->softKeys.end(),
                            [&label](const SoftKey& softKey) { return softKey.label == label; });
    if (key == it->softKeys.end()) return ChoiceResult::NoSuchSoftKey;
    // _Close invalidates both iterators, so all that the message needs is copied out first.
    const UINT itemId = key->id;
    const HWND sink = it->sink;
    _Close(it);
    // A sink that is gone takes nothing; the user sees the bubble close all the same.
    if (sink != nullptr)
        m_host.PostMessage(sink, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(itemId, 0))),
                           static_cast<LPARAM>(id));
    return ChoiceResult::Chosen;
}

bool ShellManager::Dismiss(DWORD id) {
    auto it = _FindById(id);
    if (it == m_bubbles.end()) return false;
    const HWND sink = it->sink;
    const LPARAM lParam = it->lParam;
    _Close(it);
    if (sink == nullptr) return true;
    // The record lives on the sending thread's stack until the sink has handled it.
    ShellHost& host = m_host;
    // This body runs after Dismiss has returned and the bubble is gone, so it takes its values by
    // copy. The host is held by reference and must still exist when the thread runs.
    m_host.RunShellThread([&host, sink, id, lParam] {
        NMSHN record{};
        record.hdr.hwndFrom = nullptr;
        record.hdr.idFrom = id;
        record.hdr.code = static_cast<UINT>(SHNN_DISMISS);
        record.lParam = lParam;
        record.fTimeout = FALSE;
        host.SendMessage(sink, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&record));
    });
    return true;
}

std::vector<std::string> ShellManager::Describe() const {
    std::vector<std::string> lines;
    for (const Bubble& bubble : m_bubbles) lines.push_back("  " + _Describe(bubble));
    if (lines.empty()) lines.push_back("  none");
    return lines;
}

}  // namespace handset
