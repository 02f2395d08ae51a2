/*
 * Binds the entry point and resource table into one program image.
 */
#include "app/QuorvaleImage.h"

#include "app/EntryPoint.h"
#include "resources/Resources.h"

const PROGRAM_IMAGE g_QuorvaleImage = {&_tWinMain, &g_QuorvaleResources};
