#pragma once

#include "receipt/ticket_paper_setting.h"
#include "records/expected.h"

#include <QByteArray>
#include <QImage>

namespace Tillbook {

// Draws what a thermal printer would print for `bytes`, on a white page as wide as the paper's
// printable width (372 or 558 dots, one pixel per dot) and as tall as the printed content.
//
// Only the commands the receipt builder sends are understood: ESC @, ESC $, ESC a, ESC E, ESC M,
// FS ., LF, ESC d, GS v 0 (normal size) and GS V. Any other command, a truncated one, or a
// raster image or cut in the middle of a text line fails with a message saying where: the
// preview shows the bytes as they are or not at all. Text bytes are Latin-1 characters drawn in
// fixed cells (font A: 1/32 or 1/48 of the width, 24 dots high; font B: 1/42 or 1/64, 17 dots
// high); text goes where ESC $ puts it and wraps at the right edge as a printer does. Needs a
// QGuiApplication for its font. ESC p, the cash drawer's pulse, is taken too and draws nothing.
Expected<QImage> renderReceipt(const QByteArray &bytes, TicketSize paper);

} // namespace Tillbook
