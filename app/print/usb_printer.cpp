/*
 * Finds USB printers through libusb and writes whole documents to one of them, picked by name.
 * Both coroutines hand a blocking worker to QtConcurrent, so the bus walk and the transfers stay
 * off the calling thread. Each worker opens its own libusb context, walks the devices with
 * forEachPrinter and closes the context last; what they share is the function table that usb()
 * fills once. Listing and sending build the name with the same code, so a listed name finds its
 * device again as long as its strings read the same.
 */
#include "print/usb_printer.h"

#include "platform/on_demand_library.h"
#include "print/escpos.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "util/logging.h"
#include <libusb.h>

// libusb-1.0.so.0 is what is loaded: the headers must be libusb 1.0's.
static_assert((LIBUSB_API_VERSION >> 16) == 0x0100, "libusb is loaded as libusb-1.0.so.0");

namespace pos {

Q_LOGGING_CATEGORY(lcUsbPrinter, "pos.print.usb")

namespace {

// Looked for on the interfaces, not the device descriptor, because one device can carry a printer
// beside other functions.
constexpr quint8 kPrinterClass = 7;
// Holds for one bulk transfer, not for the document: 200 KiB goes out as four transfers, so a slow
// printer can keep the worker for close to 40 seconds.
constexpr unsigned kWriteTimeoutMs = 10000;

// libusb is loaded the first time printers are listed or a receipt goes to one (platform/on_demand_library.h): most
// tills print over the network.
struct Usb
{
    // Each member bears the name of its libusb function, and decltype takes the signature from the
    // header. A member added here must also join the chain in usb(), or it stays null and the
    // first call through it crashes.
    decltype(&::libusb_bulk_transfer) libusb_bulk_transfer = nullptr;
    decltype(&::libusb_claim_interface) libusb_claim_interface = nullptr;
    decltype(&::libusb_close) libusb_close = nullptr;
    decltype(&::libusb_error_name) libusb_error_name = nullptr;
    decltype(&::libusb_exit) libusb_exit = nullptr;
    decltype(&::libusb_free_config_descriptor) libusb_free_config_descriptor = nullptr;
    decltype(&::libusb_free_device_list) libusb_free_device_list = nullptr;
    decltype(&::libusb_get_active_config_descriptor) libusb_get_active_config_descriptor = nullptr;
    decltype(&::libusb_get_device_descriptor) libusb_get_device_descriptor = nullptr;
    decltype(&::libusb_get_device_list) libusb_get_device_list = nullptr;
    decltype(&::libusb_get_string_descriptor_ascii) libusb_get_string_descriptor_ascii = nullptr;
    decltype(&::libusb_init) libusb_init = nullptr;
    decltype(&::libusb_open) libusb_open = nullptr;
    decltype(&::libusb_release_interface) libusb_release_interface = nullptr;
    decltype(&::libusb_set_auto_detach_kernel_driver) libusb_set_auto_detach_kernel_driver = nullptr;
    decltype(&::libusb_set_interface_alt_setting) libusb_set_interface_alt_setting = nullptr;
};

// Null when libusb cannot be loaded: USB is then not available, as on a computer without it.
const Usb *usb()
{
    // Runs once, even when two workers arrive together. A failure is kept as well: libusb
    // installed later is not noticed until the program restarts.
    static const std::optional<Usb> loaded = []() -> std::optional<Usb> {
        static OnDemandLibrary library("usb-1.0", 0);
        Usb api;
        // All or nothing: one missing function makes USB unavailable, so callers test only the
        // table and not its members.
        if (POS_RESOLVE(library, api, libusb_bulk_transfer) && POS_RESOLVE(library, api, libusb_claim_interface) &&
            POS_RESOLVE(library, api, libusb_close) && POS_RESOLVE(library, api, libusb_error_name) &&
            POS_RESOLVE(library, api, libusb_exit) && POS_RESOLVE(library, api, libusb_free_config_descriptor) &&
            POS_RESOLVE(library, api, libusb_free_device_list) &&
            POS_RESOLVE(library, api, libusb_get_active_config_descriptor) &&
            POS_RESOLVE(library, api, libusb_get_device_descriptor) &&
            POS_RESOLVE(library, api, libusb_get_device_list) &&
            POS_RESOLVE(library, api, libusb_get_string_descriptor_ascii) && POS_RESOLVE(library, api, libusb_init) &&
            POS_RESOLVE(library, api, libusb_open) && POS_RESOLVE(library, api, libusb_release_interface) &&
            POS_RESOLVE(library, api, libusb_set_auto_detach_kernel_driver) &&
            POS_RESOLVE(library, api, libusb_set_interface_alt_setting))
            return api;
        posWarning(lcUsbPrinter).noquote() << "USB printers are not available:" << library.errorString();
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

QString descriptorString(libusb_device_handle *handle, quint8 index)
{
    // Index 0 is how a USB descriptor says that it has no such string.
    if (!handle || index == 0)
        return {};
    // A string descriptor's length is a single byte, so its text always fits.
    unsigned char buffer[256] = {};
    const int length = usb()->libusb_get_string_descriptor_ascii(handle, index, buffer, sizeof(buffer));
    // Negative is a libusb error and zero is no text; both give an empty string, which
    // usbPrinterName leaves out of the name.
    if (length <= 0)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(buffer), length).trimmed();
}

// Copies what matching needs into plain values, so usbPrinterOf can work without libusb or an open
// device.
UsbDeviceInfo readDevice(libusb_device *device, libusb_device_handle *handle,
                         const libusb_device_descriptor &descriptor)
{
    UsbDeviceInfo info;
    info.vendorId = descriptor.idVendor;
    info.productId = descriptor.idProduct;
    info.manufacturer = descriptorString(handle, descriptor.iManufacturer);
    info.product = descriptorString(handle, descriptor.iProduct);
    libusb_config_descriptor *config = nullptr;
    // A device that is not configured ends here without interfaces, and usbPrinterOf then finds no
    // printer in it.
    if (usb()->libusb_get_active_config_descriptor(device, &config) != 0 || !config)
        return info;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &interface = config->interface[i];
        // Each alternate setting becomes its own entry, since settings of one interface can differ
        // in endpoints. sendBlocking selects the one that was matched.
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor &alt = interface.altsetting[a];
            UsbInterfaceInfo entry;
            entry.number = alt.bInterfaceNumber;
            entry.alternate = alt.bAlternateSetting;
            entry.interfaceClass = alt.bInterfaceClass;
            entry.subClass = alt.bInterfaceSubClass;
            entry.protocol = alt.bInterfaceProtocol;
            for (int e = 0; e < alt.bNumEndpoints; ++e)
                entry.endpoints.append({alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes});
            info.interfaces.append(entry);
        }
    }
    // `interface` and `alt` point into this memory, so everything needed has to be copied before
    // it is freed.
    usb()->libusb_free_config_descriptor(config);
    return info;
}

// Walks the buses; `visit` sees each printer with its device and returns true to stop.
template<typename Visit>
void forEachPrinter(libusb_context *context, Visit visit)
{
    libusb_device **devices = nullptr;
    const ssize_t count = usb()->libusb_get_device_list(context, &devices);
    // No list was allocated on failure, so there is nothing to free.
    if (count < 0) {
        posDebug(lcUsbPrinter) << "USB devices could not be listed:" << usb()->libusb_error_name(int(count));
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (usb()->libusb_get_device_descriptor(devices[i], &descriptor) != 0)
            continue;
        libusb_device_handle *handle = nullptr;
        // Without access the device is still matched on its ids; its strings stay unread.
        if (usb()->libusb_open(devices[i], &handle) != 0)
            handle = nullptr;
        const UsbDeviceInfo info = readDevice(devices[i], handle, descriptor);
        // Closed before `visit` runs; this handle only served to read the strings, and
        // sendBlocking opens its own.
        if (handle)
            usb()->libusb_close(handle);
        const std::optional<UsbPrinter> printer = usbPrinterOf(info);
        if (printer && visit(devices[i], *printer))
            break;
    }
    // The 1 also drops the references to the devices, so a device pointer is good only during its
    // `visit`. Stopping uses break rather than return to get here.
    usb()->libusb_free_device_list(devices, 1);
}

QList<UsbPrinter> listBlocking()
{
    QList<UsbPrinter> printers;
    libusb_context *context = nullptr;
    // The order matters: libusb_init can be called only once the table is known to exist. After a
    // failed init there is no context to close.
    if (usb() == nullptr || usb()->libusb_init(&context) != 0) {
        posDebug(lcUsbPrinter) << "USB is not available on this computer";
        return printers;
    }
    forEachPrinter(context, [&printers](libusb_device *, const UsbPrinter &printer) {
        printers.append(printer);
        return false;
    });
    usb()->libusb_exit(context);
    return printers;
}

// Empty on success, else the failure's text.
QString sendBlocking(const QString &deviceName, const QByteArray &bytes)
{
    libusb_context *context = nullptr;
    if (usb() == nullptr || usb()->libusb_init(&context) != 0)
        return QStringLiteral("USB is not available on this computer");
    // Stands as the result unless the walk below reaches a matching printer and replaces or clears
    // it.
    QString error = QStringLiteral("No USB printer named '%1' is connected").arg(deviceName);
    forEachPrinter(context, [&](libusb_device *device, const UsbPrinter &printer) {
        // A list of one puts the printer through the same comparison as matchUsbPrinter's other
        // callers.
        if (!matchUsbPrinter({printer}, deviceName))
            return false;
        libusb_device_handle *handle = nullptr;
        int rc = usb()->libusb_open(device, &handle);
        if (rc != 0) {
            error = QStringLiteral("The USB printer '%1' could not be opened: %2")
                        .arg(deviceName, QString::fromLatin1(usb()->libusb_error_name(rc)));
            // Stops at the first printer of that name even when it fails; a second one with the
            // same name is not tried.
            return true;
        }
        // Lets libusb take the interface from a kernel driver on claiming and give it back on
        // release. The result is ignored because not every platform supports this; a real conflict
        // shows in the claim.
        usb()->libusb_set_auto_detach_kernel_driver(handle, 1);
        rc = usb()->libusb_claim_interface(handle, printer.interfaceNumber);
        // An alternate setting can be chosen only on a claimed interface. Setting 0 is the default
        // and needs no request.
        if (rc == 0 && printer.alternate != 0)
            rc = usb()->libusb_set_interface_alt_setting(handle, printer.interfaceNumber, printer.alternate);
        if (rc != 0) {
            error = QStringLiteral("The USB printer '%1' is in use: %2")
                        .arg(deviceName, QString::fromLatin1(usb()->libusb_error_name(rc)));
            usb()->libusb_close(handle);
            return true;
        }
        qsizetype sent = 0;
        // From here an empty text means success, so an empty document succeeds without a transfer.
        error.clear();
        while (sent < bytes.size()) {
            int transferred = 0;
            // 150,000 bytes go out as 65,536, 65,536 and 18,928.
            const int chunk = int(std::min<qsizetype>(bytes.size() - sent, 64 * 1024));
            rc = usb()->libusb_bulk_transfer(
                handle, printer.endpoint,
                reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData() + sent)), chunk, &transferred,
                kWriteTimeoutMs);
            // Moves by what was really sent, so after a short transfer the next one starts at the
            // first unsent byte.
            sent += transferred;
            if (rc != 0) {
                error = QStringLiteral("Sending to the USB printer '%1' failed: %2")
                            .arg(deviceName, QString::fromLatin1(usb()->libusb_error_name(rc)));
                // The printer may already have part of the document; sending again starts from the
                // beginning.
                break;
            }
        }
        usb()->libusb_release_interface(handle, printer.interfaceNumber);
        usb()->libusb_close(handle);
        return true;
    });
    usb()->libusb_exit(context);
    return error;
}

} // namespace

// The first match in descriptor order wins, and its interface, alternate setting and endpoint stay
// together because sendBlocking needs all three from the same entry.
std::optional<UsbPrinter> usbPrinterOf(const UsbDeviceInfo &device)
{
    for (const UsbInterfaceInfo &interface : device.interfaces) {
        if (interface.interfaceClass != kPrinterClass)
            continue;
        for (const UsbEndpointInfo &endpoint : interface.endpoints) {
            // The top bit of the address is the direction: 0x01 is OUT, 0x81 is IN.
            const bool out = (endpoint.address & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT;
            const bool bulk = (endpoint.attributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
            if (out && bulk)
                return UsbPrinter{usbPrinterName(device), device.vendorId,     device.productId,
                                  interface.number,       interface.alternate, endpoint.address};
        }
    }
    return std::nullopt;
}

// The result depends on access: a printer whose strings cannot be read gets the name made from its
// ids, and a name stored in one form does not match the other. Two printers of the same model
// share a name.
QString usbPrinterName(const UsbDeviceInfo &device)
{
    QStringList parts;
    if (!device.manufacturer.trimmed().isEmpty())
        parts.append(device.manufacturer.trimmed());
    if (!device.product.trimmed().isEmpty())
        parts.append(device.product.trimmed());
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    // Pads to four digits, so 0x1A becomes "001A".
    const auto hex = [](quint16 id) { return QString::number(id, 16).rightJustified(4, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("USB Printer %1:%2").arg(hex(device.vendorId), hex(device.productId));
}

std::optional<UsbPrinter> matchUsbPrinter(const QList<UsbPrinter> &printers, const QString &deviceName)
{
    const QString wanted = deviceName.trimmed();
    // A blank name matches nothing, rather than whatever printer comes first.
    if (wanted.isEmpty())
        return std::nullopt;
    for (const UsbPrinter &printer : printers)
        if (printer.name.trimmed() == wanted)
            return printer;
    return std::nullopt;
}

QCoro::Task<QList<UsbPrinter>> listUsbPrinters()
{
    co_return co_await QtConcurrent::run(listBlocking);
}

// The parameters are values because the coroutine keeps them in its frame, where a reference could
// outlive the caller's string.
QCoro::Task<void> printUsbPrinter(QString deviceName, QByteArray bytes)
{
    if (deviceName.trimmed().isEmpty())
        throw PrintError(QStringLiteral("No USB printer is selected for this terminal"));
    // The worker returns its failure as text, and the throw happens here once the coroutine has
    // resumed.
    const QString error = co_await QtConcurrent::run(sendBlocking, deviceName, bytes);
    if (!error.isEmpty())
        throw PrintError(error);
}

} // namespace pos
