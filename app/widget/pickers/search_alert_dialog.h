#pragma once

// The shared design of the search dialogs. SearchPanelDialog is the frame: a modal panel over a dimmed window with
// a title and a close button, a search field and a column of rows; the close button, Escape or a tap outside the
// panel close it with nothing.
//
// SearchAlertDialog is the record pickers on it: every change of the field sends one request; only the newest
// request's reply is ever shown, so a slow early reply never replaces a later list. A failed request or a reply
// that cannot be read leaves the area empty; an empty list shows the picker's empty text. Tapping a row closes the
// dialog with its record.

#include "model/store.h"
#include "platform/dialog_wait.h"
#include "util/api/api_response.h"
#include "widget/controls/tap_frame.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pos {

class JsonValue;

// One tappable result row (a tap, or Enter/Space when it has the focus).
class PickerRow : public TapFrame
{
    Q_OBJECT
public:
    explicit PickerRow(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class SearchPanelDialog : public QDialog
{
    Q_OBJECT
public:
    // `context` is the screen that opens the dialog; the barrier covers its window.
    SearchPanelDialog(const QString &title, QWidget *context);
    ~SearchPanelDialog() override;

    QLineEdit *searchField() const { return m_searchField; }
    // The size the panel takes in the window.
    virtual QSize panelSize() const = 0;
    // Whether the rows area shows the empty text.
    bool showsEmptyText() const;

    // A row: a round picture when `image` is given, the name, and one line per entry of `lines` under it.
    static PickerRow *recordRow(QWidget *parent, const std::optional<QString> &image, const QString &name,
                                const QStringList &lines);

protected:
    // Called once, when the dialog is first shown.
    virtual void opened() {}
    QSize contextWindowSize() const;
    QLabel *titleLabel() const { return m_title; }
    // The parent of the rows.
    QWidget *rowsArea() const { return m_rows; }
    // Removes every row and the empty text.
    void clearRows();
    // Adds `row` after the others.
    void addRow(QWidget *row);
    // Puts `widget` on the search field's right.
    void addBesideSearchField(QWidget *widget);
    void showEmptyText(const QString &text);

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeOverWindow();

    QPointer<QWidget> m_context;
    bool m_started = false;
    QFrame *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_closeButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
    QScrollArea *m_results = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};

class SearchAlertDialog : public SearchPanelDialog
{
    Q_OBJECT
public:
    enum class WidthRule {
        tillConfig,    // ResponsiveHelper::tillConfigAlertDialogWidth
        thirdOfWindow, // 0.3 x the window's width
    };

    struct Options
    {
        QString title;
        QString emptyText;
        WidthRule width = WidthRule::tillConfig;
        // Below this many characters nothing is searched and the area stays empty (0: every text is searched,
        // the empty one included).
        int minimumQueryLength = 0;
        // With an add action: the button beside the search field, and the subtitle that makes the empty text a
        // row tapped like it. Empty: none.
        QString addText;
        QString emptySubtitle;
        // A refused search toasts the reply's message, and it or a failed one keeps the rows shown; otherwise the
        // area empties.
        bool refusalKeepsList = false;
    };

    // `context` is the screen that opens the picker; the panel is sized by its window.
    SearchAlertDialog(StoreModel store, Options options, QWidget *context);
    ~SearchAlertDialog() override;

    const StoreModel &store() const { return m_store; }
    const Options &options() const { return m_options; }
    QString searchText() const { return m_searchText; }
    QString orderField() const { return m_orderField; }
    QString orderDirection() const { return m_orderDirection; }
    QSize panelSize() const override;
    // How many rows of records are shown (the empty-text row is not counted).
    int rowCount() const { return m_rowCount; }

protected:
    // Sends the search for `query` (the whole text of the field).
    virtual QCoro::Task<ApiResponse> fetch(QString query) = 0;
    // Reads a successful reply's data into the picker's records; returns how many there are. May throw.
    virtual int readPage(const JsonValue &data) = 0;
    virtual void clearRecords() = 0;
    // The row of record `index` of the last reply read.
    virtual PickerRow *createRow(int index, QWidget *parent) = 0;
    // Keeps record `index` as the dialog's result.
    virtual void keepChoice(int index) = 0;
    // The add button or the empty row was tapped.
    virtual void addRecord() {}

    void opened() override;

private:
    void onTextChanged(const QString &text);
    void search();
    QCoro::Task<void> runSearch(QString query, quint64 serial);
    void showRows(int count);
    void showNothing();

    StoreModel m_store;
    Options m_options;
    QString m_searchText;
    QString m_orderField = QStringLiteral("name");
    QString m_orderDirection = QStringLiteral("asc");
    // The number of the newest request; replies to any other are dropped.
    quint64 m_serial = 0;
    int m_rowCount = 0;
    QPushButton *m_addButton = nullptr;
};

// Opens a picker of type Dialog (built with `args...` and the context) and completes with its choice: the tapped
// record, or nothing when it is closed without one (or destroyed with its context).
template<class Dialog, class... Args>
QCoro::Task<std::optional<typename Dialog::Record>> openPicker(QWidget *context, Args... args)
{
    auto chosen = std::make_shared<std::optional<typename Dialog::Record>>();
    auto *dialog = new Dialog(std::move(args)..., context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Read as it finishes, while the dialog still holds its choice.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int) { *chosen = dialog->chosenRecord(); });
    co_await openDialogAndWait(dialog);
    std::optional<typename Dialog::Record> result = *chosen;
    co_return result;
}

} // namespace pos
