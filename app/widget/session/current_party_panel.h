#pragma once

// What the pages under a billing column's party tab share: the session's current customer or supplier in a box,
// with the party's counts at this store since 1 January 2020, and "Change User" to drop the party and pick another
// one; empty while the session has none. The page follows only the party and the session's store: the session's
// other changes (the terminal's document, the staff member, the remaining time) leave it, and its counts, alone.

#include "model/store.h"
#include "util/date_presets.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class CurrentPartyPanel : public QWidget
{
    Q_OBJECT
public:
    // The object names of the box, the avatar, the name and the counts, and the box's border colour.
    struct Look
    {
        QString box;
        QString avatar;
        QString name;
        QString insights;
        QString border;
    };
    // "customerBox", "customerAvatar", "customerName", "customerQuickInsights" for `kind` "customer".
    static Look lookOf(const QString &kind, const QString &border);

    // The party's name as shown; empty while there is none.
    QString shownName() const { return m_shownName; }

protected:
    // `session` may be null (an empty page). The subclass calls sessionChanged() once it is built.
    CurrentPartyPanel(Look look, StoreModel store, AuthenticationProvider *session, QWidget *parent);

    // Reads the session's party; true when it is another than the one kept, which it then keeps.
    virtual bool takeParty() = 0;
    virtual bool hasParty() const = 0;
    virtual QString partyName() const = 0;
    virtual QString partyImage() const = 0;
    virtual QWidget *partyInsights(const DateRange &period, const StoreModel &store, QWidget *parent) const = 0;

    void sessionChanged();

    AuthenticationProvider *m_session;

private:
    void draw();

    Look m_look;
    StoreModel m_store;
    QVBoxLayout *m_layout = nullptr;
    QString m_shownStoreId;
    QString m_shownName;
    bool m_drawn = false;
};

} // namespace pos
