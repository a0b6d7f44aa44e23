#pragma once

#include "selling/scan_sounds.h"

#include <QtGlobal>

// What the sound module exports: the scan sounds through the system's default audio output,
// owned by the caller. Loaded by ScanSounds::instance() on the first sound.
extern "C" Q_DECL_EXPORT Tillbook::ScanSounds *tillbook_new_scan_sounds();
