#include "util/input_validators/stock_transfer_input_validator.h"

namespace pos {

namespace {

// The three checks every quantity field shares; `action` ends the message of a quantity above the bound.
std::optional<QString> quantityWithin(const std::optional<QString> &text, int available, const QString &action)
{
    if (!text || text->isEmpty())
        return QStringLiteral("Please enter quantity.");
    bool ok = false;
    const qlonglong quantity = text->toLongLong(&ok);
    if (ok && quantity == 0)
        return QStringLiteral("Please enter a quantity greater than zero.");
    // A text that is not a whole number cannot pass: it counts as above any bound.
    if (ok && quantity <= available)
        return std::nullopt;
    return QString::number(available) + (available <= 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" available for ") + action + QLatin1Char('.');
}

} // namespace

std::optional<QString> StockTransferInputValidator::destinationStoreValidator(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Please select store");
    return std::nullopt;
}

std::optional<QString> StockTransferInputValidator::availableQtyValidator(const std::optional<QString> &text,
                                                                          int available)
{
    return quantityWithin(text, available, QStringLiteral("transfer"));
}

std::optional<QString>
StockTransferInputValidator::availableQtyValidatorForSentStock(const std::optional<QString> &text, int available)
{
    return quantityWithin(text, available, QStringLiteral("cancel"));
}

std::optional<QString>
StockTransferInputValidator::availableQtyValidatorForReceivedStock(const std::optional<QString> &text, bool accept,
                                                                   int available)
{
    return quantityWithin(text, available, accept ? QStringLiteral("accept") : QStringLiteral("cancel"));
}

} // namespace pos
