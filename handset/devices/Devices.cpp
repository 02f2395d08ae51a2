/*
 * Keeps one entry per folded device name, so lookup, opening count and replacement all meet on the
 * same key. Asking for an absent name gives null or 0 and adds nothing.
 */
#include "devices/Devices.h"

#include "text/AsciiCase.h"

namespace handset {

Devices::Devices(DevicesHost& host) : m_soundLibrary(host), m_fmRadio(std::make_shared<FmRadioDriver>(host)) {
    AddStreamDevice(u"FMR1:", m_fmRadio);
}

void Devices::AddStreamDevice(const std::u16string& name, std::shared_ptr<StreamDevice> device) {
    // Putting another device under a name also restarts its open count at 0. m_fmRadio is a
    // separate reference, which this does not change.
    m_streamDevices[FoldAsciiCase(name)] = Entry{std::move(device), 0};
}

std::shared_ptr<StreamDevice> Devices::FindStreamDevice(std::u16string_view name) const {
    auto it = m_streamDevices.find(FoldAsciiCase(name));
    return it == m_streamDevices.end() ? nullptr : it->second.device;
}

unsigned Devices::OpenCount(std::u16string_view name) const {
    auto it = m_streamDevices.find(FoldAsciiCase(name));
    return it == m_streamDevices.end() ? 0 : it->second.opens;
}

void Devices::CountOpen(std::u16string_view name) {
    auto it = m_streamDevices.find(FoldAsciiCase(name));
    if (it != m_streamDevices.end()) ++it->second.opens;
}

}  // namespace handset
