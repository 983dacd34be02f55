// Linked into every test executable that can reach the printer transport (tests/CMakeLists.txt): a connection to
// any address but 127.0.0.1 fails the test before it is attempted.

#include "print/printer_transport.h"
#include "support/loopback_printer.h"

#include <gtest/gtest.h>

namespace {

class PrinterGuardEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { pos::setPrinterConnectGuard(pos::test::loopbackOnlyPrinterGuard); }
    void TearDown() override { pos::setPrinterConnectGuard({}); }
};

const auto *const kGuard = ::testing::AddGlobalTestEnvironment(new PrinterGuardEnvironment);

} // namespace
