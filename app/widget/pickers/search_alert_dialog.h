#pragma once

// The shared design of the record pickers: a modal panel over a dimmed window with a title and a close button, a
// search field, and the rows of the latest reply. Every change of the field sends one request; only the newest
// request's reply is ever shown, so a slow early reply never replaces a later list. A failed request or a reply
// that cannot be read leaves the area empty; an empty list shows the picker's empty text. Tapping a row closes the
// dialog with its record; the close button, Escape or a tap outside the panel close it with nothing.

#include "model/store.h"
#include "util/api/api_response.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pos {

class JsonValue;

// One tappable result row (mouse release inside it, or Enter/Space when it has the focus).
class PickerRow : public QFrame
{
    Q_OBJECT
public:
    explicit PickerRow(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};

class SearchAlertDialog : public QDialog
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
    };

    // `context` is the screen that opens the picker; the panel is sized by its window.
    SearchAlertDialog(StoreModel store, Options options, QWidget *context);
    ~SearchAlertDialog() override;

    const StoreModel &store() const { return m_store; }
    const Options &options() const { return m_options; }
    QString searchText() const { return m_searchText; }
    QString orderField() const { return m_orderField; }
    QString orderDirection() const { return m_orderDirection; }
    // The size the panel takes in the window.
    QSize panelSize() const;
    // How many rows of records are shown (the empty-text row is not counted).
    int rowCount() const { return m_rowCount; }
    bool showsEmptyText() const;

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

    // A row: a round picture when `image` is given, the name, and one line per entry of `lines` under it.
    static PickerRow *recordRow(QWidget *parent, const std::optional<QString> &image, const QString &name,
                                const QStringList &lines);

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onTextChanged(const QString &text);
    void search();
    QCoro::Task<void> runSearch(QString query, quint64 serial);
    void showRows(int count);
    void showNothing();
    void clearArea();
    void placeOverWindow();

    StoreModel m_store;
    Options m_options;
    QPointer<QWidget> m_context;
    QString m_searchText;
    QString m_orderField = QStringLiteral("name");
    QString m_orderDirection = QStringLiteral("asc");
    bool m_started = false;
    // The number of the newest request; replies to any other are dropped.
    quint64 m_serial = 0;
    int m_rowCount = 0;

    QFrame *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_closeButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_addButton = nullptr;
    QScrollArea *m_results = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};

// Emits done() once when the dialog it watches finishes or is destroyed: what a caller awaits, since it outlives
// the dialog.
class PickerCompletion : public QObject
{
    Q_OBJECT
public:
    explicit PickerCompletion(QDialog *dialog);

signals:
    void done();

private:
    bool m_done = false;
};

// Opens a picker of type Dialog (built with `args...` and the context) and completes with its choice: the tapped
// record, or nothing when it is closed without one (or destroyed with its context).
template<class Dialog, class... Args>
QCoro::Task<std::optional<typename Dialog::Record>> openPicker(QWidget *context, Args... args)
{
    auto chosen = std::make_shared<std::optional<typename Dialog::Record>>();
    auto *dialog = new Dialog(std::move(args)..., context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto completion = std::make_unique<PickerCompletion>(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int) { *chosen = dialog->chosenRecord(); });
    dialog->open();
    co_await qCoro(completion.get(), &PickerCompletion::done);
    std::optional<typename Dialog::Record> result = *chosen;
    co_return result;
}

} // namespace pos
