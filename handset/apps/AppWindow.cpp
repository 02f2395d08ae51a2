/*
 * Tracks whether one window is open: Open() marks a start as pending and hands the object to the
 * host, whose thread reports back through OnCreated, OnReceived and OnDestroyed.
 */
#include "apps/AppWindow.h"

#include <cstdio>

#include "text/Utf.h"

namespace handset {

AppWindow::AppWindow(AppsHost& host, std::u16string className, std::u16string title)
    : m_host(host), m_className(std::move(className)), m_title(std::move(title)) {}

void AppWindow::Open() {
    // m_hwnd stays null until the thread has made the window, so the pending flag is what stops a
    // second Open() in between from running it twice.
    if (m_hwnd != nullptr || m_starting) return;
    m_starting = true;
    m_host.RunWindow(*this);
}

void AppWindow::Close() {
    if (m_hwnd == nullptr) return;
    m_host.PostToWindow(m_hwnd, WM_CLOSE, 0, 0);
}

void AppWindow::OnOwnProcessEnd() {
    m_hwnd = nullptr;
    m_starting = false;
}

void AppWindow::OnCreated(HWND hwnd) {
    // Cleared for a null handle too, so that Open() can try again after a failed creation.
    m_starting = false;
    m_hwnd = hwnd;
}

void AppWindow::OnReceived(UINT message) {
    m_received.push_back(message);
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", message);
    m_host.Event("post \"" + ToUtf8(m_className) + "\" " + text);
}

void AppWindow::OnDestroyed() { m_hwnd = nullptr; }

}  // namespace handset
