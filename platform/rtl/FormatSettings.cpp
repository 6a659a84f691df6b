/*
 * Defines the one global settings object, filled during static initialisation.
 */
#include "FormatSettings.h"

TFormatSettings FormatSettings = TFormatSettings::Brazil();
