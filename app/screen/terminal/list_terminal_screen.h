#pragma once

// The store's terminals, live from the document database, one card each: set a terminal up on this computer,
// unlink it, open or close its till, change its till PIN. And the "Point of Sales" page of the administration home
// that shows the list.

#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <memory>

class QDialog;
class QLabel;
class QVBoxLayout;

class QStackedWidget;

namespace pos {

class DocumentSubscription;

class TerminalCard : public QWidget
{
    Q_OBJECT
public:
    TerminalCard(StoreModel store, TerminalModel terminal, const ScreenContext &services, QWidget *parent = nullptr);

    const TerminalModel &terminal() const { return m_terminal; }
    // The PIN dialog.
    void changePin();

private:
    // Outlives the card: the live list may replace it while the dialog is open.
    static QCoro::Task<void> updateTerminalPin(const ScreenContext *services, QString terminalId, QDialog *dialog,
                                               QString pin);

    StoreModel m_store;
    TerminalModel m_terminal;
    const ScreenContext *m_services = nullptr;
};

class ListTerminalScreen : public QWidget
{
    Q_OBJECT
public:
    ListTerminalScreen(StoreModel store, const ScreenContext &services, QWidget *parent = nullptr);
    ~ListTerminalScreen() override;

    QList<TerminalCard *> cards() const;

private:
    void showTerminals(const QList<TerminalModel> &terminals);
    void clearList();
    void showText(const QString &text);

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHolder = nullptr;
    std::unique_ptr<DocumentSubscription> m_subscription;
};

// The two forms follow the window the page is shown in, chosen when it shows and at every resize: the home builds
// its pages before they have their window.
class TerminalScreen : public QWidget
{
    Q_OBJECT
public:
    TerminalScreen(StoreModel store, const ScreenContext &services, QWidget *parent = nullptr);

    bool isNarrowForm() const { return m_narrow; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseForm();

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    QStackedWidget *m_forms = nullptr;
    QWidget *m_narrowForm = nullptr;
    ListTerminalScreen *m_list = nullptr;
    bool m_narrow = false;
};

} // namespace pos
