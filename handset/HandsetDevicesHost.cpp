#include "HandsetDevicesHost.h"

#include "Handset.h"
#include "com/ComRuntime.h"
#include "devices/Devices.h"
#include "devices/SoundLibrary.h"
#include "kernel/ModuleList.h"

namespace handset {

HandsetDevicesHost::HandsetDevicesHost(Handset& handset) : m_handset(handset) {
    m_handset.modules().RegisterModule(VELSONA_LIBRARY_NAME, SoundScriptExports());
    // The devices are made after their host: the factory finds the library when it is asked.
    m_handset.com().RegisterClass(CLSID_VelsonaSoundEngine, [&handset](REFIID riid, void** ppv) {
        return handset.devices().soundLibrary().QueryEngine(riid, ppv);
    });
}

void HandsetDevicesHost::Event(const std::string& what) { m_handset.Event(what); }

}  // namespace handset
