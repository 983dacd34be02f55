#pragma once

// The staff PIN login of a linked terminal: the staff member picked on the login grid, the digits entered so far
// and whether a login is under way. The login itself gives the session its empty carts through the cart owner.

#include "model/staff.h"
#include "util/value_stream.h"

#include <QList>

#include <optional>

namespace pos {

class CartBloc;

class TerminalAuthBloc
{
public:
    static constexpr int kPinLength = 4;

    // The cart owner must outlive the bloc.
    explicit TerminalAuthBloc(CartBloc &cartBloc);
    ~TerminalAuthBloc();
    TerminalAuthBloc(const TerminalAuthBloc &) = delete;
    TerminalAuthBloc &operator=(const TerminalAuthBloc &) = delete;

    int pinLength() const { return kPinLength; }
    CartBloc &cartBloc() const { return *m_cartBloc; }

    // None until a staff member is picked.
    ValueStreamView<std::optional<StaffModel>> selectedStaff() const { return m_selectedStaff.view(); }
    // The digits entered, oldest first; empty at first.
    ValueStreamView<QList<int>> pin() const { return m_pin.view(); }
    ValueStreamView<bool> loading() const { return m_loading.view(); }

    // Publishing after dispose() throws StreamClosed.
    void changeSelectedStaff(std::optional<StaffModel> staff);
    void changePin(QList<int> digits);
    void changeLoading(bool loading);

    // Closes the three streams; their last values stay readable. Running it again does nothing.
    void dispose();
    bool isDisposed() const { return m_loading.isClosed(); }

private:
    CartBloc *m_cartBloc;
    ValueStream<std::optional<StaffModel>> m_selectedStaff{std::optional<StaffModel>()};
    ValueStream<QList<int>> m_pin{QList<int>()};
    ValueStream<bool> m_loading{false};
};

} // namespace pos
