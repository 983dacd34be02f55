/*
 * Works out the prefix text from a store once, at construction, and collapses the label when that
 * text is empty.
 */
#include "widget/controls/text_field_price_prefix.h"

#include "model/currency_symbol.h"
#include "model/store.h"
#include "provider/authentication.h"

namespace pos {

QString TextFieldPricePrefix::prefixFor(const std::optional<StoreModel> &store)
{
    if (!store)
        return {};
    // The store's own symbol wins; the currency code is looked up only when that symbol is empty.
    if (!store->currencySymbol.isEmpty())
        return store->currencySymbol;
    return currencySymbolOrCode(store->currencyCode);
}

TextFieldPricePrefix::TextFieldPricePrefix(const std::optional<StoreModel> &store, QWidget *parent)
    : QLabel(prefixFor(store), parent)
{
    setObjectName(QStringLiteral("textFieldPricePrefix"));
    setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    setAlignment(Qt::AlignCenter);
    if (text().isEmpty()) {
        setVisible(false);
        // Layouts already skip a hidden widget; the ignored policy also keeps its size hint from
        // counting.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
}

// A null session becomes an empty optional, so both constructors share the same empty case.
TextFieldPricePrefix::TextFieldPricePrefix(const AuthenticationProvider *session, QWidget *parent)
    : TextFieldPricePrefix(session ? session->store() : std::optional<StoreModel>(), parent)
{
}

} // namespace pos
