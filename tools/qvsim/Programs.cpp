#include "Programs.h"

#include "Handset.h"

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

}  // namespace qvsim
