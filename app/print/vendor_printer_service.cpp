/*
 * Keeps one printer service for the whole process, starting with a default that refuses each print
 * until setVendorPrinterService replaces it.
 */
#include "print/vendor_printer_service.h"

#include "print/escpos.h"

namespace pos {

VendorPrinterService::~VendorPrinterService() = default;

namespace {

class UnavailableVendorPrinterService : public VendorPrinterService
{
public:
    QCoro::Task<void> printEscPosBytes(QByteArray) override
    {
        throw PrintError(QStringLiteral("The Sunmi printer service is not available on this device"));
        // Never reached, but it makes this a coroutine: the exception then arrives when the task
        // is awaited, not from the call itself.
        co_return;
    }
};

std::shared_ptr<VendorPrinterService> &current()
{
    static std::shared_ptr<VendorPrinterService> service = std::make_shared<UnavailableVendorPrinterService>();
    return service;
}

} // namespace

VendorPrinterService &vendorPrinterService()
{
    return *current();
}

void setVendorPrinterService(std::shared_ptr<VendorPrinterService> service)
{
    // Null brings the default back, so current() is never empty. References from
    // vendorPrinterService() do not keep the replaced service alive.
    current() = service ? std::move(service) : std::make_shared<UnavailableVendorPrinterService>();
}

} // namespace pos
