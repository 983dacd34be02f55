#pragma once

// The printer service of all-in-one terminals that print through the maker's own system service.

#include <QByteArray>

#include <QCoroTask>

#include <memory>

namespace pos {

class VendorPrinterService
{
public:
    virtual ~VendorPrinterService();
    // Prints ESC/POS bytes; throws with the text to show when it cannot.
    virtual QCoro::Task<void> printEscPosBytes(QByteArray bytes) = 0;
};

// The service this machine offers. Desktop computers have none: the default reports that it is not available.
VendorPrinterService &vendorPrinterService();
void setVendorPrinterService(std::shared_ptr<VendorPrinterService> service);

} // namespace pos
