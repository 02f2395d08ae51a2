// The phone's shell as the service meets it: the notification bubbles with
// their soft keys, and the shell's window helpers (ShellManager.cpp).
//
// The seam's SHNotificationAdd and SHNotificationRemove (ShellApi.cpp) show
// and close bubbles; the controller (qvsim's `bubbles`, `softkey`, `dismiss`,
// tests) plays the user who reads them and chooses a soft key or closes one.
// A bubble is known by its class id and id; the user's side names it by id
// alone, and the first bubble shown with that id answers.
//
// The shell keeps its own copy of what it shows (texts, soft-key labels and
// ids as they were at the add), so a bubble outlives the process that added
// it; the sink window of an ended process is forgotten, so a later soft key
// reaches no one. Every add and close prints an event:
//   bubble 0xID "TITLE" [KEY KEY] TEXT     (keys only with a menu)
//   unbubble 0xID
// What it needs of the rest of the handset it asks of its ShellHost.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class ShellHost;

class ShellManager {
public:
    struct SoftKey {
        UINT id;
        std::u16string label;
    };

    struct Bubble {
        CLSID clsid;
        DWORD id;
        DWORD flags;
        HWND sink;  // nullptr once its process has ended
        LPARAM lParam;
        std::u16string title;
        std::u16string html;
        std::u16string text;  // the HTML as plain text
        bool hasMenu;
        std::vector<SoftKey> softKeys;  // in menu order
    };

    enum class ChoiceResult { Chosen, NoSuchBubble, NoSuchSoftKey };

    explicit ShellManager(ShellHost& host);
    ShellManager(const ShellManager&) = delete;
    ShellManager& operator=(const ShellManager&) = delete;
    // The process has ended: its sink windows are forgotten. Told before the
    // process's windows go, so their maker can still be read.
    void OnProcessEnd(DWORD pid);

    // ---- the seam -------------------------------------------------------------
    // 0 when shown; a bubble with the same class id and id is replaced and
    // shown again (last in the order shown). ERROR_INVALID_PARAMETER for a
    // missing record, a cbStruct below the record's size, or SHNF_HASMENU
    // with a menu the handset does not know.
    LRESULT Add(const SHNOTIFICATIONDATA* data);
    // 0 when the bubble was showing and is closed; ERROR_NOT_FOUND when it
    // was not; ERROR_INVALID_PARAMETER without a class id.
    LRESULT Remove(const CLSID* clsid, DWORD id);

    // ---- the user (controller) --------------------------------------------
    // Chooses the soft key labelled exactly label: the bubble closes and
    // WM_COMMAND (wParam: the item id, lParam: the bubble's id) is posted to
    // its sink, handled when the handset runs next.
    ChoiceResult ChooseSoftKey(DWORD id, const std::u16string& label);
    // Closes the bubble without a soft key: it closes, then a handset thread
    // sends WM_NOTIFY with an NMSHN (SHNN_DISMISS, idFrom the bubble's id) to
    // its sink when the handset runs next. False when no such bubble shows.
    bool Dismiss(DWORD id);

    // In the order shown.
    const std::vector<Bubble>& Bubbles() const { return m_bubbles; }
    // Grows with each bubble shown, replaced or closed, so that a picture of
    // the bubbles is drawn again only when they changed.
    uint64_t ChangeCount() const { return m_changes; }
    // `bubbles`: "  0xID "TITLE" [KEY KEY] TEXT" a bubble, or "  none".
    std::vector<std::string> Describe() const;

private:
    static std::string _Describe(const Bubble& bubble);
    std::vector<Bubble>::iterator _FindById(DWORD id);
    void _Close(std::vector<Bubble>::iterator it);
    void _ForgetSink(HWND sink);

    ShellHost& m_host;
    std::vector<Bubble> m_bubbles;
    // How many bubbles shown name each sink window: a process's end looks at
    // these few windows, not at every bubble left on the screen.
    std::map<HWND, size_t> m_bubblesOfSink;
    uint64_t m_changes = 0;
};

}  // namespace handset
