#include "QuorvaleImage.h"

#include "../resources/Resources.h"
#include "EntryPoint.h"

const PROGRAM_IMAGE g_QuorvaleImage = {&_tWinMain, &g_QuorvaleResources};
