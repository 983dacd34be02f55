#pragma once

// USB receipt and label printers through libusb: the printer-class devices on this computer, found by the name
// the terminal record stores, and a bulk write of a whole document.

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

// What the device matching reads of a device's descriptors.
struct UsbEndpointInfo
{
    quint8 address = 0;
    quint8 attributes = 0;
};

struct UsbInterfaceInfo
{
    quint8 number = 0;
    quint8 alternate = 0;
    quint8 interfaceClass = 0;
    quint8 subClass = 0;
    quint8 protocol = 0;
    QList<UsbEndpointInfo> endpoints;
};

struct UsbDeviceInfo
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturer;
    QString product;
    QList<UsbInterfaceInfo> interfaces;
};

// A printer found on the bus: its name and where its data goes.
struct UsbPrinter
{
    QString name;
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint8 interfaceNumber = 0;
    quint8 alternate = 0;
    quint8 endpoint = 0;
};

// The printer interface (class 7) of a device with a bulk OUT endpoint; none when the device is no printer.
std::optional<UsbPrinter> usbPrinterOf(const UsbDeviceInfo &device);
// The name a printer is listed and stored under: manufacturer and product strings, or "USB Printer VVVV:PPPP"
// when the device gives neither.
QString usbPrinterName(const UsbDeviceInfo &device);
// The first of `printers` whose name is `deviceName` (compared without surrounding spaces).
std::optional<UsbPrinter> matchUsbPrinter(const QList<UsbPrinter> &printers, const QString &deviceName);

// The printers on this computer's USB buses, in bus order; empty when USB can't be read.
QCoro::Task<QList<UsbPrinter>> listUsbPrinters();
// Sends the document to the printer of that name; throws PrintError when it is not connected or the write fails.
QCoro::Task<void> printUsbPrinter(QString deviceName, QByteArray bytes);

} // namespace pos
