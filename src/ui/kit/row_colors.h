#pragma once

// The row colours are the core's: one definition for the lists of every screen.
#include "theme/row_colors.h"
