// Everything the service may call on the phone. Nothing in the service reaches
// the platform any other way.
#pragma once

#include "Com.h"
#include "JournalHook.h"
#include "Kernel.h"
#include "Notifications.h"
#include "Power.h"
#include "ProcessLocal.h"
#include "ProgramImage.h"
#include "Registry.h"
#include "Shell.h"
#include "SoundScript.h"
#include "TimeFormat.h"
#include "Types.h"
#include "WideFormat.h"
#include "WideString.h"
#include "Windowing.h"
