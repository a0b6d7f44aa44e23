#pragma once

#include "records/expected.h"
#include "records/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace Tillbook {

// A paired Bluetooth receipt printer as the service reports it.
struct BluetoothDevice
{
    QString name;
    QString address;
};

// A Bluetooth serial printer service: paired devices, connection, printing an image file and
// cutting the paper. Every request can fail.
class BluetoothPrinterService
{
public:
    virtual ~BluetoothPrinterService() = default;
    virtual QCoro::Task<Expected<QList<BluetoothDevice>>> pairedDevices() = 0;
    virtual QCoro::Task<Result> connect(BluetoothDevice device) = 0;
    virtual QCoro::Task<Result> disconnect() = 0;
    virtual QCoro::Task<Result> printImageFile(QByteArray imageFile) = 0;
    virtual QCoro::Task<Result> cutPaper() = 0;
};

// The desktop has no such service: every request fails and says so.
class UnsupportedBluetoothPrinterService final : public BluetoothPrinterService
{
public:
    QCoro::Task<Expected<QList<BluetoothDevice>>> pairedDevices() override;
    QCoro::Task<Result> connect(BluetoothDevice device) override;
    QCoro::Task<Result> disconnect() override;
    QCoro::Task<Result> printImageFile(QByteArray imageFile) override;
    QCoro::Task<Result> cutPaper() override;
};

} // namespace Tillbook
