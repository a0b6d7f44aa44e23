/*
 * Each Bluetooth printer call fails at once with one shared message, without touching any device.
 * Listing paired devices gives a failure instead of a list.
 */
#include "bluetooth_printer_service.h"

namespace Tillbook {

namespace {

QString notSupported()
{
    return QStringLiteral("Bluetooth printers are not supported on this computer");
}

} // namespace

QCoro::Task<Expected<QList<BluetoothDevice>>> UnsupportedBluetoothPrinterService::pairedDevices()
{
    co_return Expected<QList<BluetoothDevice>>::failure(notSupported());
}

// Arguments are ignored; the answer never depends on them.
QCoro::Task<Result> UnsupportedBluetoothPrinterService::connect(BluetoothDevice)
{
    co_return Result::error(notSupported());
}

QCoro::Task<Result> UnsupportedBluetoothPrinterService::disconnect()
{
    co_return Result::error(notSupported());
}

QCoro::Task<Result> UnsupportedBluetoothPrinterService::printImageFile(QByteArray)
{
    co_return Result::error(notSupported());
}

QCoro::Task<Result> UnsupportedBluetoothPrinterService::cutPaper()
{
    co_return Result::error(notSupported());
}

} // namespace Tillbook
