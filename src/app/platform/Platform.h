// Everything the service may call on the phone. Nothing in the service reaches
// the platform any other way.
#pragma once

#include "app/platform/Com.h"
#include "app/platform/JournalHook.h"
#include "app/platform/Kernel.h"
#include "app/platform/Notifications.h"
#include "app/platform/Power.h"
#include "app/platform/ProcessLocal.h"
#include "app/platform/ProgramImage.h"
#include "app/platform/Registry.h"
#include "app/platform/Shell.h"
#include "app/platform/SoundScript.h"
#include "app/platform/TimeFormat.h"
#include "app/platform/Types.h"
#include "app/platform/WideFormat.h"
#include "app/platform/WideString.h"
#include "app/platform/Windowing.h"
