/*
 * Draws the modal search panel over a dimmed window and runs the searches that fill it.
 * SearchPanelDialog owns the frame, the field and the rows column; SearchAlertDialog turns each
 * text change into a numbered request and leaves fetching, reading and row building to its
 * subclass. Control goes from search() to runSearch(), which awaits fetch(), drops the reply if a
 * newer search has begun, then calls readPage() and showRows(). A tapped row stores its choice
 * before accepting the dialog, because openPicker reads the choice when the dialog finishes. Rows
 * refer to records by index, so rows and records have to be replaced together.
 */
#include "widget/pickers/search_alert_dialog.h"

#include "model/json_value.h"
#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/controls/responsive_helper.h"
#include "widget/network_image.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <exception>

Q_LOGGING_CATEGORY(lcPicker, "pos.widgets.picker")

namespace pos {

namespace {

constexpr int kAvatarSize = 40;

// A magnifier drawn in grey: the field's trailing search icon.
QIcon searchIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x61, 0x61, 0x61), 2));
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    painter.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    return QIcon(pixmap);
}

// Falls back from the context's window to the primary screen's available area, and to 1280 x 720
// when there is no screen either, so panelSize() has a usable size to work from. placeOverWindow()
// follows the same order.
QSize windowSizeOf(const QWidget *context)
{
    if (context && context->window())
        return context->window()->size();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return {1280, 720};
}

} // namespace

PickerRow::PickerRow(QWidget *parent)
    : TapFrame(parent)
{
    setObjectName(QStringLiteral("pickerRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // In a style sheet selector Qt writes the namespace separator "::" as "--", so this matches
    // pos::PickerRow. Renaming the class or its namespace means changing these selectors too.
    setStyleSheet(QStringLiteral("pos--PickerRow { border-radius: 5px; background: transparent; }"
                                 "pos--PickerRow:hover, pos--PickerRow:focus { background: #eef2fa; }"));
}

void PickerRow::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call consumes the key. Passed on, Enter could reach QDialog,
    // which uses it to press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    TapFrame::keyPressEvent(event);
}

SearchPanelDialog::SearchPanelDialog(const QString &title, QWidget *context)
    : QDialog(context, Qt::Dialog | Qt::FramelessWindowHint)
    , m_context(context)
{
    // Needed for the half-transparent barrier of paintEvent(): without it the window behind would
    // not show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(title);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pickerPanel"));
    m_panel->setStyleSheet(
        QStringLiteral("#pickerPanel { background: white; border-radius: %1px; }").arg(RoundedCorner::storeCard()));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    panelLayout->setSpacing(12);

    auto *header = new QHBoxLayout;
    m_title = new QLabel(title, m_panel);
    m_title->setObjectName(QStringLiteral("pickerTitle"));
    QFont titleFont = appTextTheme().titleLarge;
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_closeButton = new QToolButton(m_panel);
    m_closeButton->setObjectName(QStringLiteral("pickerCloseButton"));
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAutoRaise(true);
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_title, 1);
    header->addWidget(m_closeButton);
    panelLayout->addLayout(header);

    m_searchField = new QLineEdit(m_panel);
    m_searchField->setObjectName(QStringLiteral("pickerSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search here..."));
    m_searchField->setFixedHeight(40);
    m_searchField->addAction(searchIcon(), QLineEdit::TrailingPosition);
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: %1px; "
                                                "padding: 0 8px; }")
                                     .arg(RoundedCorner::elevatedButton()));
    // A row of its own, so that a picker can put an action beside the field.
    m_searchRow = new QHBoxLayout;
    m_searchRow->addWidget(m_searchField, 1);
    panelLayout->addLayout(m_searchRow);

    m_results = new QScrollArea(m_panel);
    m_results->setObjectName(QStringLiteral("pickerResults"));
    m_results->setWidgetResizable(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("pickerRows"));
    m_rows->setStyleSheet(QStringLiteral("#pickerRows { background: white; }"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    // This stretch stays the last item of the layout. It pushes a short list to the top, and
    // addRow() and clearRows() both count on it being there.
    m_rowsLayout->addStretch(1);
    m_results->setWidget(m_rows);
    panelLayout->addWidget(m_results, 1);

    // The barrier and the panel follow the window when it is moved or resized.
    if (m_context && m_context->window())
        m_context->window()->installEventFilter(this);
}

SearchPanelDialog::~SearchPanelDialog() = default;

QSize SearchPanelDialog::contextWindowSize() const
{
    return windowSizeOf(m_context);
}

// Looks the label up by object name, so both forms of the empty text, the plain label and the
// tappable row, must give their label the name "pickerEmptyText".
bool SearchPanelDialog::showsEmptyText() const
{
    return m_rows->findChild<QLabel *>(QStringLiteral("pickerEmptyText")) != nullptr;
}

void SearchPanelDialog::placeOverWindow()
{
    // The dialog covers the window as a dimmed barrier; the panel sits in its middle.
    QRect area;
    if (m_context && m_context->window())
        area = QRect(m_context->window()->mapToGlobal(QPoint(0, 0)), m_context->window()->size());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        area = QRect(0, 0, 1280, 720);
    setGeometry(area);
    // The panel is a child of the dialog, so its position is relative to the dialog and leaves out
    // the area's own origin. A 384 x 540 panel in a 1280 x 720 area lands at (1280 - 384) / 2 =
    // 448 and (720 - 540) / 2 = 90.
    const QSize size = panelSize();
    m_panel->setFixedSize(size);
    m_panel->move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

void SearchPanelDialog::showEvent(QShowEvent *event)
{
    // Placed on every show, not just the first, because eventFilter() ignores moves and resizes of
    // the window while the dialog is hidden.
    placeOverWindow();
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again keeps its text and rows: the flag stops opened()
    // from running, and so from searching, a second time.
    if (!m_started) {
        m_started = true;
        m_searchField->setFocus();
        opened();
    }
}

bool SearchPanelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // m_context becomes null when the opening widget is destroyed, so it is tested before use. The
    // event is only observed; the base class's result is returned and the window still handles its
    // own move or resize.
    if (isVisible() && m_context && watched == m_context->window() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverWindow();
    return QDialog::eventFilter(watched, event);
}

void SearchPanelDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 138 of 255, about 54 percent opaque. The panel is a child widget and is
    // painted on top of it.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void SearchPanelDialog::mousePressEvent(QMouseEvent *event)
{
    // The dialog covers the whole window, so a press on the dimmed part arrives here as a press
    // outside the panel's rectangle and counts as closing without a choice.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void SearchPanelDialog::clearRows()
{
    // Takes items from the front until just the trailing stretch is left. takeAt() gives up
    // ownership of the item and never deletes its widget, so both are deleted here. The widget
    // goes at once rather than later, so showsEmptyText() cannot find a label that has already
    // been replaced.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem *item = m_rowsLayout->takeAt(0);
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

void SearchPanelDialog::addBesideSearchField(QWidget *widget)
{
    m_searchRow->addWidget(widget);
}

void SearchPanelDialog::addRow(QWidget *row)
{
    // Inserts just before the stretch: with three rows the layout counts 4 items, so the new row
    // goes in at index 3.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
}

void SearchPanelDialog::showEmptyText(const QString &text)
{
    clearRows();
    auto *empty = new QLabel(text, m_rows);
    empty->setObjectName(QStringLiteral("pickerEmptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 16, 0, 16);
    addRow(empty);
}

// The base class is built first and reads options.title before options is moved into m_options.
// The body must therefore use m_options, as the parameter has been moved from by then.
SearchAlertDialog::SearchAlertDialog(StoreModel store, Options options, QWidget *context)
    : SearchPanelDialog(options.title, context)
    , m_store(std::move(store))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("searchAlertDialog"));
    connect(searchField(), &QLineEdit::textChanged, this, &SearchAlertDialog::onTextChanged);
    if (!m_options.addText.isEmpty()) {
        m_addButton = new QPushButton(searchField()->parentWidget());
        m_addButton->setObjectName(QStringLiteral("pickerAddButton"));
        m_addButton->setFlat(true);
        m_addButton->setCursor(Qt::PointingHandCursor);
        m_addButton->setText(QStringLiteral("+  ") + m_options.addText);
        // The call goes through a lambda so that the subclass's addRecord() is found at the time
        // of the click.
        connect(m_addButton, &QPushButton::clicked, this, [this] { addRecord(); });
        addBesideSearchField(m_addButton);
    }
}

SearchAlertDialog::~SearchAlertDialog() = default;

QSize SearchAlertDialog::panelSize() const
{
    // The size follows the window, not the content. With thirdOfWindow, a 1000 x 800 window gives
    // 300 x 600 before toPixels().
    const QSize window = contextWindowSize();
    const double width = m_options.width == WidthRule::tillConfig
                             ? ResponsiveHelper::tillConfigAlertDialogWidth(window.width())
                             : 0.3 * window.width();
    return {ResponsiveHelper::toPixels(width), ResponsiveHelper::toPixels(0.75 * window.height())};
}

void SearchAlertDialog::opened()
{
    search();
}

void SearchAlertDialog::onTextChanged(const QString &text)
{
    m_searchText = text;
    search();
}

void SearchAlertDialog::search()
{
    // The number goes up even when the text is too short to search. With a minimum of 3, "ann"
    // sends request 1; deleting a letter makes the number 2 and empties the area, and the late
    // reply to request 1 is then dropped instead of filling it again.
    const quint64 serial = ++m_serial;
    if (m_searchText.size() < m_options.minimumQueryLength) {
        showNothing();
        return;
    }
    runSearch(m_searchText, serial);
}

// Query and serial are taken by value because they must last across the wait, while m_searchText
// and m_serial may move on. search() drops the task, so failures have to be caught in here: no
// caller would see them.
QCoro::Task<void> SearchAlertDialog::runSearch(QString query, quint64 serial)
{
    QPointer<SearchAlertDialog> self(this);
    std::optional<ApiResponse> response;
    try {
        response = co_await fetch(query);
    } catch (const std::exception &error) {
        posDebug(lcPicker) << "search failed:" << error.what();
    } catch (...) {
        posDebug(lcPicker) << "search failed";
    }
    // Comes before any use of the dialog, which may have been destroyed during the wait. It covers
    // failures too, so an outdated request that failed cannot clear a newer list.
    if (!self || serial != self->m_serial)
        co_return;
    // An empty response means fetch() threw; a present one without success was refused by the
    // server. With refusalKeepsList both leave the rows alone, but only the refusal has a message
    // to toast.
    if (!response || !response->isSuccess()) {
        if (!self->m_options.refusalKeepsList)
            self->showNothing();
        else if (response)
            toast(response->message);
        co_return;
    }
    int count = 0;
    try {
        // No wait lies between reading the records and showRows(), so no tap can arrive while old
        // rows stand over new records.
        count = self->readPage(response->data);
    } catch (const std::exception &error) {
        posDebug(lcPicker) << "reply not read:" << error.what();
        if (!self->m_options.refusalKeepsList)
            self->showNothing();
        co_return;
    }
    self->showRows(count);
}

void SearchAlertDialog::showNothing()
{
    clearRows();
    m_rowCount = 0;
    clearRecords();
}

void SearchAlertDialog::showRows(int count)
{
    // Reset first because both empty cases return early and must report no record rows.
    m_rowCount = 0;
    if (count == 0 && !m_options.emptySubtitle.isEmpty()) {
        // The empty text is a row with the add action.
        clearRows();
        PickerRow *row = recordRow(rowsArea(), std::nullopt, m_options.emptyText, {m_options.emptySubtitle});
        row->setObjectName(QStringLiteral("pickerEmptyRow"));
        // Renamed from "rowName" so that showsEmptyText() recognises this row as the empty text as
        // well.
        row->findChild<QLabel *>(QStringLiteral("rowName"))->setObjectName(QStringLiteral("pickerEmptyText"));
        connect(row, &PickerRow::tapped, this, [this] { addRecord(); });
        addRow(row);
        return;
    }
    if (count == 0) {
        showEmptyText(m_options.emptyText);
        return;
    }
    clearRows();
    for (int index = 0; index < count; ++index) {
        PickerRow *row = createRow(index, rowsArea());
        row->setProperty("rowIndex", index);
        // keepChoice() must come before accept(): accept() emits finished, and openPicker copies
        // chosenRecord() at that moment. In the other order the caller would receive nothing. The
        // index is captured by value, as the loop variable is gone by the time of a tap.
        connect(row, &PickerRow::tapped, this, [this, index] {
            keepChoice(index);
            accept();
        });
        addRow(row);
    }
    m_rowCount = count;
}

PickerRow *SearchPanelDialog::recordRow(QWidget *parent, const std::optional<QString> &image, const QString &name,
                                        const QStringList &lines)
{
    auto *row = new PickerRow(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(12);
    // Tests only whether a value is present: an empty address still makes a picture widget, while
    // nullopt makes none and the texts start at the left edge.
    if (image) {
        auto *avatar = new NetworkImage(row);
        avatar->setObjectName(QStringLiteral("rowImage"));
        avatar->setCircular(true);
        avatar->setImageSize(QSize(kAvatarSize, kAvatarSize));
        avatar->setAddress(*image);
        layout->addWidget(avatar, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLabel = new QLabel(name, row);
    nameLabel->setObjectName(QStringLiteral("rowName"));
    QFont nameFont = appTextTheme().titleSmall;
    nameFont.setBold(true);
    nameLabel->setFont(nameFont);
    texts->addWidget(nameLabel);
    for (const QString &line : lines) {
        auto *label = new QLabel(line, row);
        label->setObjectName(QStringLiteral("rowLine"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFont(appTextTheme().bodySmall);
        label->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    return row;
}

} // namespace pos
