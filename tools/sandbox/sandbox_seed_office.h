#pragma once

// The back office's first state beside the till's: a self-checkout kiosk account, suppliers, a customer and a
// supplier with a ledger history, a few days of till history and unread store notifications. Written with the records'
// own writers where the record has one.

#include <QString>

namespace pos::sandbox {

class SandboxStore;

inline const QString kKioskStaffId = QStringLiteral("st-kiosk");
inline const QString kKioskPin = QStringLiteral("5555");

// Adds the back office's records to a store that `seed` has just filled, in the same transaction.
void seedBackOffice(SandboxStore &store, qint64 nowMs);

} // namespace pos::sandbox
