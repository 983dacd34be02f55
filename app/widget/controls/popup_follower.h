#pragma once

// Keeps a field's drop-down list (a completer's popup) under the field while it shows: the list is placed when it
// opens and again whenever the field's window moves or resizes, a layout moves the field, or its page scrolls. A
// completer places its list only when it opens, so without this the list stays where the field used to be.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace pos {

class PopupFollower : public QObject
{
    Q_OBJECT
public:
    // Follows `field` with `popup`, which is `height` high and as wide as the field. Both outlive the follower or
    // end it: it is a child of the field.
    PopupFollower(QWidget *field, QWidget *popup, int height);

    // Where the list belongs now: under the field, as wide as it; above it when the field's screen has no room below
    // and has room above.
    static QRect geometryFor(const QWidget *field, int height);

    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void placeLater();

    QPointer<QWidget> m_field;
    QPointer<QWidget> m_popup;
    int m_height;
    bool m_placing = false;
    // The field, its window and every widget between them.
    QList<QPointer<QWidget>> m_followed;
};

} // namespace pos
