#pragma once

// The back office's first state beside the till's: a second store of the business with its own terminal and
// manager (so transfers and the store choice mean something), a self-checkout kiosk account, suppliers, a ledger
// history for customers and suppliers, and unread store notifications. Written with the records' own writers where
// the record has one.

#include <QString>

namespace pos::sandbox {

class SandboxStore;

inline const QString kSecondStoreId = QStringLiteral("s-north");
inline const QString kSecondTerminalId = QStringLiteral("t-north");
inline const QString kKioskStaffId = QStringLiteral("st-kiosk");
inline const QString kKioskPin = QStringLiteral("4444");
inline const QString kSecondStoreManagerId = QStringLiteral("st-drew");
inline const QString kSecondStoreManagerPin = QStringLiteral("5555");

// Adds the back office's records to a store that `seed` has just filled, in the same transaction.
void seedBackOffice(SandboxStore &store, qint64 nowMs);

} // namespace pos::sandbox
