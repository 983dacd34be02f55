#pragma once

// The kiosk's touch keyboard under the product listing: every key edits the listing's search text and the visible
// field's text together, at once; the last key searches while the search text is empty and clears both otherwise.
// It owns neither text holder.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

class SearchTextController;

class KioskVirtualKeyboard : public QWidget
{
    Q_OBJECT
public:
    // `fieldController` (the visible field, which also carries the focus) may be null.
    KioskVirtualKeyboard(SearchTextController *searchController, QLineEdit *fieldController,
                         std::function<void()> onSearch, QWidget *parent = nullptr);
    ~KioskVirtualKeyboard() override;

    // Other text holders (the listing handed new ones over): the listener moves to them.
    void setControllers(SearchTextController *searchController, QLineEdit *fieldController);

    bool upperCase() const { return m_upperCase; }
    bool showNumbers() const { return m_showNumbers; }
    // Whether the last key is the clear key (the search text is not empty).
    bool showsClear() const;

    // The label a letter key shows now.
    QString _labelFor(const QString &letter) const;

private:
    void _append(const QString &character);
    void _backspace();
    void _clear();
    void _ensureFocus();
    void _onSearchChanged();
    void connectControllers();
    void disconnectControllers();
    QWidget *buildLetters();
    QWidget *buildNumbers();
    QPushButton *key(const QString &name, const QString &label, const std::function<void()> &action);
    QPushButton *searchOrClearKey(const QString &name);

    QPointer<SearchTextController> m_search;
    QPointer<QLineEdit> m_field;
    std::function<void()> m_onSearch;
    bool m_upperCase = false;
    bool m_showNumbers = false;
    QStackedWidget *m_views = nullptr;
    QList<QPair<QPushButton *, QString>> m_letterKeys;
    QList<QPushButton *> m_searchKeys;
    QList<QPushButton *> m_capsKeys;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pos
