// The sound types an alert asks the sound manager for, and the manager's
// statuses. The notifier derives the type from an alarm's or memorial day's
// sound profile; any other value is a type the manager does not know (it
// sounds nothing but still runs its status machine and time-out).
#pragma once

#include "app/platform/Platform.h"

constexpr UINT SOUND_RING = 0;      // a ring-tone file, by the alarm script
constexpr UINT SOUND_VIBRATE = 1;   // "*vibrate*", by the ring-tone script
constexpr UINT SOUND_SYSTEM = 2;    // the alert's tone unless the phone's ring tone is vibrate or silent
constexpr UINT SOUND_FMRADIO = 3;   // the FM radio; the sound is the frequency in 10 kHz units

constexpr UINT STATUS_STOPPED = 0;
constexpr UINT STATUS_PLAYING = 1;
constexpr UINT STATUS_PAUSED = 2;

// Special sounds the sound-script library understands besides file paths.
#define SOUND_NAME_VIBRATE u"*vibrate*"
#define SOUND_NAME_NONE u"*none*"
