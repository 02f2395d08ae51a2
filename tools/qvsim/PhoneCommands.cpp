// `imeicountry`: the country part of the phone's IMEI, a device value the
// memorial-day alert reads.
#include "CommandHandlers.h"
#include "Handset.h"
#include "Parse.h"
#include "Session.h"
#include "apps/PhoneSettings.h"
#include "registry/ControllerRegistry.h"

namespace qvsim {

CommandResult OnImeiCountry(Session& session, const CommandArgs& args) {
    uint32_t country;
    std::string error;
    if (!ParseNumber(args[0], &country, &error)) return CommandResult::Bad(error);
    handset::PhoneSettings(session.handset().registry()).SetImeiCountry(country);
    return CommandResult::Done();
}

}  // namespace qvsim
