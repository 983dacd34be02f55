#pragma once

// The leading part of price fields: the currency symbol of the session's store (its currency code when the code
// has no symbol) in black; nothing at all, taking no space, when the session has no store. The store is read once,
// when the prefix is built.

#include "model/store.h"

#include <QLabel>

#include <optional>

namespace pos {

class AuthenticationProvider;

class TextFieldPricePrefix : public QLabel
{
    Q_OBJECT
public:
    explicit TextFieldPricePrefix(const AuthenticationProvider *session, QWidget *parent = nullptr);
    explicit TextFieldPricePrefix(const std::optional<StoreModel> &store, QWidget *parent = nullptr);

    // What the prefix shows for a store: its symbol, else its currency code; empty without a store.
    static QString prefixFor(const std::optional<StoreModel> &store);
};

} // namespace pos
