#pragma once

// The checks of the stock-transfer screens' fields, on the text as typed. Each gives the message to show under the
// field, or none when the value passes. The quantity fields admit digits only, so a quantity text is empty or a
// whole number.

#include <QString>

#include <optional>

namespace pos {

class StockTransferInputValidator
{
public:
    // The destination drop-down of a new transfer: its chosen store id.
    static std::optional<QString> destinationStoreValidator(const std::optional<QString> &value);
    // A quantity to send, at most `available`.
    static std::optional<QString> availableQtyValidator(const std::optional<QString> &text, int available);
    // A quantity of a sent item to cancel.
    static std::optional<QString> availableQtyValidatorForSentStock(const std::optional<QString> &text, int available);
    // A quantity of a received item to accept (`accept`) or to cancel.
    static std::optional<QString> availableQtyValidatorForReceivedStock(const std::optional<QString> &text, bool accept,
                                                                        int available);
};

} // namespace pos
