#pragma once

// Small image files and tickets shared by the receipt tests.

#include "records/ticket.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>

namespace Tillbook::ReceiptTest {

inline QByteArray imageFile(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A GIF file written by hand (Qt reads GIF but cannot write it). Up to four palette colours.
// The LZW stream sends a clear code before every second pixel, so the code table never grows
// past 3-bit codes and no compression logic is needed.
inline QByteArray gifFile(int width, int height, const QList<QRgb> &palette,
                          const QList<int> &indices)
{
    const auto uint16 = [](QByteArray &bytes, int value) {
        bytes.append(char(value & 0xff));
        bytes.append(char(value >> 8));
    };
    QByteArray gif("GIF89a");
    uint16(gif, width);
    uint16(gif, height);
    gif.append(char(0x91)); // global table of 4 colours, 2-bit colour resolution
    gif.append(char(0));
    gif.append(char(0));
    for (int index = 0; index < 4; ++index) {
        const QRgb colour = palette.value(index, qRgb(0, 0, 0));
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append(char(0x2c));
    uint16(gif, 0);
    uint16(gif, 0);
    uint16(gif, width);
    uint16(gif, height);
    gif.append(char(0));
    gif.append(char(2)); // minimum code size: clear = 4, end = 5, 3-bit codes

    QList<int> codes;
    for (qsizetype pixel = 0; pixel < indices.size(); ++pixel) {
        if (pixel % 2 == 0)
            codes.append(4);
        codes.append(indices.at(pixel));
    }
    codes.append(5);
    QByteArray data;
    int bitCount = 0;
    for (const int code : codes) {
        for (int bit = 0; bit < 3; ++bit, ++bitCount) {
            if (bitCount % 8 == 0)
                data.append('\0');
            if (code & (1 << bit))
                data.back() = char(uchar(data.back()) | (1 << (bitCount % 8)));
        }
    }
    for (qsizetype start = 0; start < data.size(); start += 255) {
        const QByteArray block = data.mid(start, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3b));
    return gif;
}

// A 3 x 1 signature: black, white, black. Its raster is one byte, 1010 0000.
inline QByteArray tinySignaturePng()
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(0, 0, 0));
    return imageFile(image, "PNG");
}

inline TicketItem ticketItem(const QString &title, double quantity, double unitPrice)
{
    TicketItem item;
    item.productId = QStringLiteral("P-1");
    item.unite = QStringLiteral("piece");
    item.title = title;
    item.unitPrice = unitPrice;
    item.quantity = quantity;
    return item;
}

// A local date-time prints the same in every time zone.
inline Ticket ticketWith(const QList<TicketItem> &items, double totalPrice)
{
    Ticket ticket;
    ticket.id = QStringLiteral("T-1");
    ticket.dateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    ticket.items = items;
    ticket.totalPrice = totalPrice;
    ticket.updatedAt = ticket.dateTime;
    return ticket;
}

} // namespace Tillbook::ReceiptTest
