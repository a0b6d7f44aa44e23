/*
 * Serialises values into a QByteArray and decodes them back, always in little-endian order, so the
 * bytes do not depend on the host. ByteWriter appends to a buffer it holds by reference. With
 * patchU32 a caller can write a placeholder, append more, then fill in a count or length at an
 * earlier size(). ByteReader moves a cursor over a view. Its first short read moves the cursor to
 * the end and sets failure, so every later read returns zero or an empty view.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstring>

namespace Tillbook {

// Little-endian writing into a growing buffer.
class ByteWriter
{
public:
    // The buffer is referenced, not owned: it must outlive the writer, and bytes already in it
    // stay, so size() counts them too.
    explicit ByteWriter(QByteArray &out)
        : m_out(out)
    { }

    void u8(quint8 value) { m_out.append(char(value)); }
    void u32(quint32 value)
    {
        const quint32 little = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char *>(&little), 4);
    }
    void f64(double value)
    {
        quint64 bits;
        // memcpy moves the IEEE bit pattern into an integer without breaking aliasing rules; the
        // integer is then byte-swapped like u32.
        std::memcpy(&bits, &value, 8);
        bits = qToLittleEndian(bits);
        m_out.append(reinterpret_cast<const char *>(&bits), 8);
    }
    void bytes(QByteArrayView bytes) { m_out.append(bytes.data(), bytes.size()); }
    qsizetype size() const { return m_out.size(); }
    // Writes a 32-bit value over bytes already written, at `offset`.
    void patchU32(qsizetype offset, quint32 value)
    {
        // The range offset to offset + 4 must already lie within the buffer; nothing here checks
        // it.
        const quint32 little = qToLittleEndian(value);
        std::memcpy(m_out.data() + offset, &little, 4);
    }

private:
    QByteArray &m_out;
};

// Little-endian reading of a byte range. Reading past the end sets failed() and returns zeros,
// so a decoder checks once at the end instead of after every field.
class ByteReader
{
public:
    // The reader keeps raw pointers into the view, so the viewed bytes must outlive it.
    explicit ByteReader(QByteArrayView bytes)
        : m_position(reinterpret_cast<const uchar *>(bytes.data()))
        , m_end(m_position + bytes.size())
    { }

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_position == m_end; }
    qsizetype remaining() const { return m_end - m_position; }
    void fail()
    {
        m_failed = true;
        // Jumping to the end makes atEnd() true and remaining() zero after any failure.
        m_position = m_end;
    }

    quint8 u8()
    {
        if (!take(1))
            return 0;
        return m_position[-1];
    }
    quint32 u32()
    {
        if (!take(4))
            return 0;
        return qFromLittleEndian<quint32>(m_position - 4);
    }
    double f64()
    {
        if (!take(8))
            return 0.0;
        const quint64 bits = qFromLittleEndian<quint64>(m_position - 8);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    QByteArrayView bytes(qsizetype count)
    {
        // A negative count fails the reader rather than being ignored.
        if (count < 0 || !take(count))
            return {};
        return QByteArrayView(reinterpret_cast<const char *>(m_position - count), count);
    }

private:
    bool take(qsizetype count)
    {
        // Once failed, even a zero-byte take fails: bytes(0) after a short u32 returns an empty
        // view.
        if (m_failed || m_end - m_position < count) {
            fail();
            return false;
        }
        m_position += count;
        return true;
    }

    const uchar *m_position;
    const uchar *m_end;
    bool m_failed = false;
};

} // namespace Tillbook
