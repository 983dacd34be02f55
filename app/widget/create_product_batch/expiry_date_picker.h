#pragma once

// The expiry date picker of the batch forms: it opens on the years from today's to a hundred years on, a chosen
// year leads to its calendar (from today to 1 January a hundred years on), "OK" and
// "Cancel". Cancelling keeps the date the form held; the forms offer a clear button of their own beside the row.

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

namespace pos {

// Opens the picker over `parent` without blocking, on `current` (today when none); `picked` runs on "OK" or a
// double-click with the chosen day.
void openExpiryDatePicker(QWidget *parent, QDate today, std::optional<QDate> current,
                          std::function<void(QDate day)> picked);

} // namespace pos
