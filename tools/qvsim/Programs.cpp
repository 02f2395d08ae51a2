/*
 * Registers the service's image with a handset, starts the service, and tells by its main window
 * whether it runs; without QV_HAS_SERVICE, RegisterPrograms does nothing.
 */
#include "Programs.h"

#include "Handset.h"
#include "windows/WindowManager.h"

#ifdef QV_HAS_SERVICE
#include "app/QuorvaleImage.h"
#endif

namespace qvsim {

void RegisterPrograms(handset::Handset& handset) {
#ifdef QV_HAS_SERVICE
    handset.RegisterProgram(QV_EXECUTABLE_PATH, &g_QuorvaleImage);
#else
    (void)handset;
#endif
}

bool BootService(handset::Handset& handset) { return handset.StartProgram(u"\\Windows\\Quorvale.exe", u"") != 0; }

void SwitchOn(handset::Handset& handset) {
    handset.RunUntilIdle();
    // The result is ignored: if the service cannot start, the handset still runs until idle.
    BootService(handset);
    handset.RunUntilIdle();
}

bool ServiceRunning(handset::Handset& handset) {
    return handset.windows().FindWindowByName(u"QVWND:MainClass", u"QVWND:MainWindow") != nullptr;
}

}  // namespace qvsim
