// The program as the phone starts it: its entry point and its resources.
#pragma once

#include "app/platform/Platform.h"

#define QV_EXECUTABLE_PATH u"\\Windows\\Quorvale.exe"

extern const PROGRAM_IMAGE g_QuorvaleImage;
