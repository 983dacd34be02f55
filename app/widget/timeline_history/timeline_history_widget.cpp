/*
 * Draws a product batch's history as a vertical line of dots, with a card beside each dot for the
 * whole batch or a compact row for one serial number, and sends new notes for the batch. Each
 * constructor merges the history into m_entries first and then builds its view from that list. The
 * batch view builds its cards in portions, so scrolling, resizing and showing all lead back to
 * appendCards, with m_builtCards marking how far it has come. A note goes from the panel's field
 * through addNote to the TimelineNoteSender, whose addingChanged signal sets the button's text and
 * whose noteAdded signal reports success.
 */
#include "widget/timeline_history/timeline_history_widget.h"

#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/api_core.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/controls/image_picking.h"
#include "widget/drawn_icon.h"
#include "widget/network_image.h"
#include "widget/openers/screen_openers.h"
#include "widget/timeline_history/timeline_entries.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Distance of the dot's centre from the top of its row. The upper piece of line ends here and the
// lower one starts here, so with a radius of 6 the dot covers 8 to 20 pixels down, about level
// with the entry's title.
constexpr int kDotY = 14;

// The dot of one entry and its share of the line joining it to its neighbours.
class TimelineNode : public QWidget
{
public:
    TimelineNode(bool first, bool last, int lineWidth, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_last(last)
        , m_lineWidth(lineWidth)
    {
        setFixedWidth(24);
        // The node has to take the full height of its row: its lower line runs to height(), and a
        // shorter node would leave a gap before the next dot.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = getPrimaryColor();
        const int x = width() / 2;
        painter.setPen(QPen(colour, m_lineWidth));
        // The first entry has nothing above it and the last nothing below. A lone entry is both,
        // so it shows a bare dot.
        if (!m_first)
            painter.drawLine(x, 0, x, kDotY);
        if (!m_last)
            painter.drawLine(x, kDotY, x, height());
        // The dot comes after the lines so that it covers their ends, and without a pen so that
        // the line width does not add to its radius.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x, kDotY), 6, 6);
    }

private:
    bool m_first;
    bool m_last;
    int m_lineWidth;
};

// Gives the colour as #rrggbb, which drops any alpha; translucent() is the one to use where alpha
// matters.
QString colourCss(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

// Takes alpha from 0 to 1: the balance chip's colour (0xe6, 0x51, 0x00) with 0.1 becomes
// rgba(230,81,0,0.1).
QString translucent(const QColor &colour, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

// One chip as rich text: the text in the colour over a pale wash of it.
QString chipHtml(const QString &text, const QColor &colour, bool italic = false)
{
    // Escaped before the italic tags are added; the other way round the tags would show up as
    // text.
    QString escaped = text.toHtmlEscaped();
    if (italic)
        escaped = QStringLiteral("<i>") + escaped + QStringLiteral("</i>");
    // One arg() call with three values fills the places in a single pass, so a "%1" inside the
    // chip's own text is left as it is. Chained calls would replace it.
    return QStringLiteral("<span style=\"color:%1;background-color:%2;font-size:12px\">&nbsp;%3&nbsp;</span>")
        .arg(colourCss(colour), translucent(colour, 0.1), escaped);
}

// The plain space between two chips is where the label may wrap the row. An empty list gives an
// empty string, so callers test for that first and avoid a blank line.
QString chipRow(const QStringList &chips, const QColor &colour, bool italic = false)
{
    QStringList parts;
    for (const QString &chip : chips)
        parts << chipHtml(chip, colour, italic);
    return parts.join(QStringLiteral(" "));
}

// Collects the card's body line by line and joins the lines with <br>, so the order of the tests
// below is the order on the card. Fields without content add no line, while the time is always
// there. Each value from the entry is escaped on its way in, here or in chipHtml, because the
// result is shown as rich text.
QString cardBodyHtml(const TimelineCardContent &card)
{
    const QColor primary = getPrimaryColor();
    const QColor darkGrey(0x42, 0x42, 0x42);
    QStringList lines;
    QString people = QStringLiteral("<b>%1</b>").arg(card.staffName.toHtmlEscaped());
    if (card.terminalName)
        people += QStringLiteral(" &nbsp;&middot;&nbsp; %1").arg(card.terminalName->toHtmlEscaped());
    // A document that came without its staff and terminal records leaves the line out.
    if (!card.staffName.isEmpty() || (card.terminalName && !card.terminalName->isEmpty()))
        lines << people;
    lines << QStringLiteral("<span style=\"color:#616161\">%1</span>").arg(card.timeText.toHtmlEscaped());
    const auto labelled = [](const QString &label, const QString &value) {
        return QStringLiteral("<span style=\"color:#757575\">%1</span><span style=\"color:#212121\">%2</span>")
            .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    if (card.customerName)
        lines << labelled(QStringLiteral("Customer: "), *card.customerName);
    if (card.supplierName)
        lines << labelled(QStringLiteral("Supplier: "), *card.supplierName);
    if (!card.figureChips.isEmpty())
        lines << chipRow(card.figureChips, primary);
    if (!card.balanceChip.isEmpty())
        lines << chipHtml(card.balanceChip, QColor(0xe6, 0x51, 0x00));
    if (!card.invoiceNoteChips.isEmpty())
        lines << QStringLiteral("<span style=\"font-size:11px\">%1</span>")
                     .arg(chipRow(card.invoiceNoteChips, darkGrey, true));
    if (!card.reason.isEmpty())
        lines << chipHtml(card.reason, QColor(Qt::red));
    for (const QString &line : card.reconciliationLines) {
        // Escape first, then turn line feeds into <br>: in the reverse order the breaks themselves
        // would be escaped and shown as text.
        QString escaped = line.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        lines << QStringLiteral("<span style=\"color:#616161;font-size:12px\">%1</span>").arg(escaped);
    }
    if (!card.purchaseNoteChips.isEmpty())
        lines << QStringLiteral("<span style=\"font-size:11px\">%1</span>")
                     .arg(chipRow(card.purchaseNoteChips, darkGrey, true));
    if (!card.productChips.isEmpty())
        lines << chipRow(card.productChips, darkGrey);
    if (!card.description.isEmpty())
        lines << QStringLiteral("<span style=\"font-size:11px;color:#424242\">%1</span>")
                     .arg(card.description.toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}

// Expects finished HTML: the format is fixed to rich text, so callers must have escaped plain
// values already.
QLabel *selectableLabel(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Keeps a pointer to the services, not a copy, so the context must outlive the widget. The history
// is only read here, to be merged into m_entries; a changed history needs a new widget.
TimelineHistoryWidget::TimelineHistoryWidget(const ScreenContext &services, ProductBatchModel productBatch,
                                             const ProductBatchTimeLineHistoryModel &history, StoreModel store,
                                             TimelineNoteForm noteForm, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_productBatch(std::move(productBatch))
    , m_store(std::move(store))
    , m_isBatchTimeline(true)
    , m_noteForm(std::move(noteForm))
    , m_entries(mergeTimelineEntries(history))
{
    setObjectName(QStringLiteral("batchTimeline"));
    buildBatchTimeline();
}

// The initialiser of m_entries reads m_serialNumber, which works because the header declares
// m_serialNumber before m_entries. Members are initialised in declaration order, so swapping the
// two there would read a string not yet constructed.
TimelineHistoryWidget::TimelineHistoryWidget(const ScreenContext &services, ProductBatchModel productBatch,
                                             const ProductBatchTimeLineHistoryModel &history, StoreModel store,
                                             QString serialNumber, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_productBatch(std::move(productBatch))
    , m_store(std::move(store))
    , m_isBatchTimeline(false)
    , m_serialNumber(std::move(serialNumber))
    , m_entries(singleUnitEntries(mergeTimelineEntries(history, m_serialNumber)))
{
    setObjectName(QStringLiteral("unitTimeline"));
    buildSingleItemTimeline();
}

TimelineHistoryWidget::~TimelineHistoryWidget() = default;

// Serves two kinds of watched objects: the scroll area's viewport, whose events are passed on
// after the cards are filled up, and the note pictures, whose mouse release is consumed.
bool TimelineHistoryWidget::eventFilter(QObject *watched, QEvent *event)
{
    // m_list is set in the batch view alone and after m_scroll, so testing it first both skips the
    // serial number view and guards the use of m_scroll.
    if (m_list && watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillViewport();
    // A tap on a note's picture opens it in the browser.
    if (event->type() == QEvent::MouseButtonRelease) {
        // Set by buildModernTimelineCard on note pictures. An object without the property, such as
        // the viewport, yields an empty string and its release goes on as usual.
        const QString address = watched->property("openAddress").toString();
        if (!address.isEmpty()) {
            openUrl(address);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With a resizable widget the list takes the viewport's width, so long texts wrap; that is why the
// horizontal scroll bar can stay off.
QScrollArea *TimelineHistoryWidget::timelineScroll()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("timelineScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Puts the dot to the left of the content and gives the content the remaining width. The content
// arrives without a parent and is owned by the node from here on. The zero margins let the lines
// of neighbouring nodes touch.
QWidget *TimelineHistoryWidget::timelineNode(QWidget *content, bool first, bool last, int lineWidth, QWidget *list)
{
    auto *node = new QWidget(list);
    auto *row = new QHBoxLayout(node);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TimelineNode(first, last, lineWidth, node));
    content->setParent(node);
    row->addWidget(content, 1);
    return node;
}

// Returns a list without a parent; the caller hands it to a scroll area, which takes ownership.
// The spacing must stay 0 or the line would break between rows. The closing stretch keeps a short
// list at the top, and appendCards counts on it being the last item.
QWidget *TimelineHistoryWidget::timelineList(const QList<QWidget *> &rows, int lineWidth)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("timelineList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i)
        column->addWidget(timelineNode(rows[i], i == 0, i == rows.size() - 1, lineWidth, list));
    column->addStretch(1);
    return list;
}

// The order matters: appendCards needs m_list with its layout in place, and the scroll and resize
// handlers are attached once the first cards exist.
void TimelineHistoryWidget::buildBatchTimeline()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Batch Timeline").toUpper(), this);
    title->setObjectName(QStringLiteral("batchTimelineTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    title->setFont(bold);
    header->addWidget(title);
    header->addWidget(buildAddNoteOnTimeline(), 1);
    m_column->addLayout(header);

    m_scroll = timelineScroll();
    m_list = timelineList({}, 2);
    // Matches by object name, so cards inserted later get the frame too without a sheet of their
    // own.
    m_list->setStyleSheet(
        QStringLiteral("#timelineCard{border:1px solid #e0e0e0;border-radius:10px;background:white;}"));
    m_scroll->setWidget(m_list);
    m_scroll->setMinimumHeight(m_entries.isEmpty() ? 0 : 240);
    m_column->addWidget(m_scroll, 1);
    // Cards are built as they come into view: a long history would otherwise take seconds to open.
    appendCards(kFirstCards);
    // More cards are added once less than one viewport height is left to scroll. With a maximum of
    // 1000 and a viewport 400 high that is from value 600 on, before the user reaches the end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->viewport()->height())
            appendCards(kMoreCards);
    });
    // Scrolling alone is not enough: if the first cards all fit into a tall viewport there is no
    // scroll range, valueChanged never comes and the remaining entries would stay unbuilt. Resize
    // and show events therefore run fillViewport.
    m_scroll->viewport()->installEventFilter(this);
}

// Builds the next cards, m_builtCards being both the number built and the index of the next entry.
// With 30 entries the calls bring it to 12, 24 and 30, and further calls return at once, as they
// do for an empty history.
void TimelineHistoryWidget::appendCards(int count)
{
    const qsizetype total = m_entries.size();
    const qsizetype end = qMin(total, qsizetype(m_builtCards) + count);
    if (end <= m_builtCards)
        return;
    // The cast relies on timelineList giving the list a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_list->layout());
    // The nodes go above the list's closing stretch.
    int at = column->count() - 1;
    // "Last" is judged by the whole history, not by this portion. The line thus runs on below the
    // last card built so far, and no card has to be redrawn when the next ones arrive.
    for (qsizetype i = m_builtCards; i < end; ++i)
        column->insertWidget(
            at++, timelineNode(buildModernTimelineCard(m_entries[i], nullptr), i == 0, i == total - 1, 2, m_list));
    m_builtCards = int(end);
}

void TimelineHistoryWidget::fillViewport()
{
    // Enough cards to fill what shows, and one page beyond it for the scroll bar to lead on.
    while (m_builtCards < m_entries.size()) {
        // Brings the layout up to date, so that the size hint counts the cards added in the
        // previous round.
        m_list->layout()->activate();
        // Stops once the list is higher than one and a half viewports: above 600 for a viewport of
        // 400. Otherwise each round adds at least one card, so the loop ends at the last entry at
        // the latest.
        if (m_list->sizeHint().height() > m_scroll->viewport()->height() + m_scroll->viewport()->height() / 2)
            break;
        appendCards(kMoreCards);
    }
}

// Builds all rows at once. m_list and m_builtCards keep their initial values here, which keeps the
// portioned loading out of this view.
void TimelineHistoryWidget::buildSingleItemTimeline()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    QList<QWidget *> rows;
    for (const auto &entry : std::as_const(m_entries))
        rows << buildSingleItemRow(entry, nullptr);
    m_scroll = timelineScroll();
    m_scroll->setWidget(timelineList(rows, 1));
    // Allows 56 pixels an entry up to 300: three entries ask for 168, six would ask for 336 and
    // get 300, and none ask for nothing.
    m_scroll->setMinimumHeight(qMin(300, int(m_entries.size()) * 56));
    m_column->addWidget(m_scroll);
}

// Reads the form once, while building. A picture chosen later does not replace the camera button
// in this panel; that takes a new widget with a new form.
QWidget *TimelineHistoryWidget::buildAddNoteOnTimeline()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("addNotePanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    if (m_noteForm.pickedImage) {
        auto *thumbnail = new QLabel(panel);
        thumbnail->setObjectName(QStringLiteral("notePicture"));
        thumbnail->setFixedSize(40, 40);
        thumbnail->setPixmap(pickedPicturePreview(*m_noteForm.pickedImage, QSize(40, 40)));
        row->addWidget(thumbnail);
    } else {
        auto *camera = new QToolButton(panel);
        camera->setObjectName(QStringLiteral("pickNotePicture"));
        camera->setToolTip(QStringLiteral("Pick Image"));
        camera->setIcon(drawnIcon(
            [](QPainter *painter, const QColor &) {
                // A camera: its body, the lens and the shutter's hump.
                painter->drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
                painter->drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
                painter->drawLine(QPointF(8, 7), QPointF(10, 4));
                painter->drawLine(QPointF(10, 4), QPointF(14, 4));
                painter->drawLine(QPointF(14, 4), QPointF(16, 7));
            },
            getPrimaryColor(), DesignBoxFit::centredSquare));
        camera->setAutoRaise(true);
        // The callback is optional, and calling an empty std::function would throw.
        connect(camera, &QToolButton::clicked, this, [this] {
            if (m_noteForm.onPickImage)
                m_noteForm.onPickImage();
        });
        row->addWidget(camera);
    }
    // The stored text goes in through the constructor, before textChanged is connected, so
    // restoring it does not report a change to the owner.
    m_noteField = new QLineEdit(m_noteForm.noteText, panel);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setPlaceholderText(QStringLiteral("Type some notes here..."));
    connect(m_noteField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_noteForm.noteText = text;
        if (m_noteForm.onNoteTextChanged)
            m_noteForm.onNoteTextChanged(text);
    });
    row->addWidget(m_noteField, 1);
    m_addNote = new QPushButton(QStringLiteral("Add Note"), panel);
    m_addNote->setObjectName(QStringLiteral("addNote"));
    m_addNote->setFlat(true);
    connect(m_addNote, &QPushButton::clicked, this, [this] { addNote(); });
    // The signal tells of changes only, so the present state is asked for once; this is how a
    // panel built while a note is on its way starts with "Adding...". m_addNote must exist by now,
    // since showAddingNote writes to it.
    if (m_noteForm.sender) {
        showAddingNote(m_noteForm.sender->isAddingNote());
        connect(m_noteForm.sender, &TimelineNoteSender::addingChanged, this, &TimelineHistoryWidget::showAddingNote);
    }
    row->addWidget(m_addNote);
    return panel;
}

// Also false without a sender or after the sender was destroyed, as the QPointer is null then.
bool TimelineHistoryWidget::isAddingNote() const
{
    return m_noteForm.sender && m_noteForm.sender->isAddingNote();
}

// Changes the text alone. The button stays enabled, and it is addNote that turns presses away
// meanwhile.
void TimelineHistoryWidget::showAddingNote(bool adding)
{
    m_addNote->setText(adding ? QStringLiteral("Adding...") : QStringLiteral("Add Note"));
}

void TimelineHistoryWidget::addNote()
{
    // One note per press: presses while one is being added are ignored.
    if (isAddingNote())
        return;
    const QString text = m_noteField->text();
    if (text.isEmpty()) {
        toast(QStringLiteral("Please provide some input."));
        return;
    }
    // The task is not awaited: a QCoro task starts at once and runs on without its handle. The
    // outcome comes back through the sender's signals and toasts, so this panel may be gone by
    // then. The field is not cleared here, which keeps the text if sending fails.
    if (m_noteForm.sender)
        m_noteForm.sender->send(m_productBatch.id, text, m_noteForm.pickedImage, m_noteForm.staff);
}

// Holds a pointer to the services for later uploads, so the context must outlive the sender.
TimelineNoteSender::TimelineNoteSender(const ScreenContext &services, QObject *parent)
    : QObject(parent)
    , m_services(&services)
{
}

// The flag is set before the signal goes out, so a slot that asks isAddingNote() gets the new
// state.
void TimelineNoteSender::setAddingNote(bool adding)
{
    m_isAddingNote = adding;
    emit addingChanged(adding);
}

// Takes its arguments by value because they must survive the suspensions; references could point
// to a form that has been destroyed in the meantime. Each way out after setAddingNote(true) resets
// the flag, unless the sender itself is gone.
QCoro::Task<void> TimelineNoteSender::send(QString batchId, QString text, std::optional<ImageFile> picture,
                                           std::optional<StaffModel> staff)
{
    if (m_isAddingNote)
        co_return;
    // The sender may be destroyed during either wait below. After each co_await this pointer is
    // tested before a member is touched.
    QPointer<TimelineNoteSender> self(this);
    // Set before the first suspension, so a second call made while this one waits returns at the
    // check above.
    setAddingNote(true);
    try {
        std::optional<QString> image;
        if (picture) {
            // The upload comes first because the post carries its result. If it throws, no note is
            // posted and the catch block takes over. Without a picture the image stays empty.
            image = co_await uploadPickedPicture(m_services, *picture);
            if (!self)
                co_return;
        }
        const std::optional<QString> staffId = staff ? std::optional<QString>(staff->id) : std::nullopt;
        const ApiResponse reply = co_await api::postProductBatchLogNotes(image, text, batchId, staffId);
        if (!self)
            co_return;
        // Reset before the reply is looked at, so that success and failure both free the button
        // for the next note.
        setAddingNote(false);
        if (!reply.isSuccess()) {
            // The note and the picture stay for another try.
            toast(api::failureText(reply));
            co_return;
        }
        toast(QStringLiteral("Note Added Successfully"), 3, true);
        // Comes last, with the flag already reset, so the owner can redraw the panel from here and
        // find it ready.
        emit noteAdded();
    } catch (const std::exception &error) {
        // The exception may come out of a wait during which the sender was destroyed. The flag is
        // then left alone, but the error is still handled.
        if (self)
            setAddingNote(false);
        handleError(error);
    }
}

// Returns null for an entry without a link; both callers test for it. The label is clickable for
// every target but a transfer, which only shows its number.
QLabel *TimelineHistoryWidget::invoiceLinkLabel(const ProductBatchTimelineEntryModel &entry, QWidget *parent)
{
    const std::optional<TimelineLink> link = timelineLink(entry);
    if (!link)
        return nullptr;
    const QString primary = colourCss(getPrimaryColor());
    QString html;
    if (link->target == TimelineLinkTarget::transfer) {
        const QString number = entry.transferId ? entry.transferId->toString() : QString();
        html = QStringLiteral("<span style=\"color:%1\">Transfer ID: <u>%2</u></span>")
                   .arg(primary, number.toHtmlEscaped());
    } else {
        // The "open" address is just a marker that makes the text a link: the handler ignores it
        // and works from the entry. The reference stays outside the anchor and so is not
        // clickable.
        html = QStringLiteral("<a href=\"open\" style=\"color:%1\">%2</a>").arg(primary, link->text.toHtmlEscaped());
        if (!link->reference.isEmpty())
            html += QStringLiteral("<span style=\"color:#607d8b\">%1</span>").arg(link->reference.toHtmlEscaped());
    }
    auto *label = new QLabel(html, parent);
    label->setObjectName(QStringLiteral("invoiceLink"));
    label->setTextFormat(Qt::RichText);
    if (link->target != TimelineLinkTarget::transfer) {
        label->setCursor(Qt::PointingHandCursor);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // The entry is captured by copy, so the handler does not depend on the caller's reference
        // staying valid.
        connect(label, &QLabel::linkActivated, this, [this, entry] { openDocument(entry); });
    }
    return label;
}

// Chooses the page by the entry's kind. Sales, purchases, buybacks and salebacks need
// entry.invoice and the two kinds of return need entry.invoiceReturn; where that document is
// absent, or the kind has no page, screen stays null and nothing opens.
void TimelineHistoryWidget::openDocument(const ProductBatchTimelineEntryModel &entry)
{
    QWidget *screen = nullptr;
    switch (entry.kind) {
    case ProductBatchTimelineInvoice::Sale:
        if (entry.invoice)
            screen = salesInvoiceViewPage(*m_services, *entry.invoice, m_store);
        break;
    case ProductBatchTimelineInvoice::Purchase:
    case ProductBatchTimelineInvoice::Customer_Purchase:
        if (entry.invoice)
            screen = purchaseInvoiceViewPage(*m_services, *entry.invoice, m_store);
        break;
    case ProductBatchTimelineInvoice::Sales_Return:
        if (entry.invoiceReturn)
            screen = salesReturnViewPage(*m_services, *entry.invoiceReturn, m_store);
        break;
    case ProductBatchTimelineInvoice::Purchase_Return:
        if (entry.invoiceReturn)
            screen = purchaseReturnViewPage(*m_services, *entry.invoiceReturn, m_store);
        break;
    case ProductBatchTimelineInvoice::Buyback:
        // The pledge's page comes without its document or a terminal: it fetches the document when it needs it.
        if (entry.invoice)
            screen = buyBackPurchaseViewPage(*m_services, *entry.invoice, std::nullopt, m_store);
        break;
    case ProductBatchTimelineInvoice::Saleback:
        if (entry.invoice)
            screen = buyBackSalesViewPage(*m_services, *entry.invoice, m_store);
        break;
    default:
        break;
    }
    // An entry without its document has nothing to open.
    if (screen)
        Navigator::openScreen(this, screen);
}

// Returns a wrapper around the card, not the card itself, so the caller must place the returned
// widget.
QWidget *TimelineHistoryWidget::buildModernTimelineCard(const ProductBatchTimelineEntryModel &entry, QWidget *parent)
{
    // The card's frame comes from the list's one style sheet: a sheet per card costs more than the card.
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("timelineCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    const QColor colour = timelineKindColor(entry.kind);
    auto *title =
        new QLabel(QStringLiteral("<span style=\"color:%1;background-color:%2;font-weight:bold;"
                                  "font-size:12px\">&nbsp;%3&nbsp;</span>")
                       .arg(colourCss(colour), translucent(colour, 0.1), timelineTitle(entry).toHtmlEscaped()),
                   card);
    title->setObjectName(QStringLiteral("timelineTitle"));
    title->setTextFormat(Qt::RichText);
    head->addWidget(title);
    // Either the link or an empty stretch takes the spare width, which keeps the title at the left
    // and a note's picture at the right.
    if (QLabel *link = invoiceLinkLabel(entry, card))
        head->addWidget(link, 1);
    else
        head->addStretch(1);
    const TimelineCardContent content = timelineCardContent(entry, m_store);
    if (!content.noteImage.isEmpty()) {
        auto *picture = new NetworkImage(card);
        picture->setObjectName(QStringLiteral("noteImage"));
        picture->setFixedSize(40, 40);
        picture->setFit(NetworkImage::Fit::cover);
        picture->setAddress(content.noteImage);
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
        // This property is what eventFilter looks for when the picture is released; without it a
        // tap would do nothing.
        picture->setProperty("openAddress", content.noteImage);
        head->addWidget(picture);
    }
    column->addLayout(head);
    // For these two kinds the body is the entry's single text, passed through richText; the other
    // kinds have theirs put together from the separate fields.
    const bool oneText = entry.kind == ProductBatchTimelineInvoice::ProductBatchUpdateLog ||
                         entry.kind == ProductBatchTimelineInvoice::Stock_Transfer;
    auto *body = selectableLabel(oneText ? richText(content.text) : cardBodyHtml(content), card);
    body->setObjectName(QStringLiteral("timelineBody"));
    column->addWidget(body);
    // The gap of 10 below a card lies inside the row, so the node beside it grows by the same
    // amount and its line crosses the gap. Spacing between the rows would cut the line instead.
    auto *spaced = new QWidget(parent);
    auto *spacing = new QVBoxLayout(spaced);
    spacing->setContentsMargins(0, 0, 0, 10);
    card->setParent(spaced);
    spacing->addWidget(card);
    return spaced;
}

// The compact counterpart of the card: title and link on one line, a selectable subtitle below. As
// with the cards, the gap of 8 at the bottom belongs to the row so that the line stays unbroken.
QWidget *TimelineHistoryWidget::buildSingleItemRow(const ProductBatchTimelineEntryModel &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("unitTimelineRow"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    auto *title = new QLabel(timelineTitle(entry), row);
    title->setObjectName(QStringLiteral("timelineTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleLine->addWidget(title);
    if (QLabel *link = invoiceLinkLabel(entry, row))
        titleLine->addWidget(link);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    auto *subtitle = selectableLabel(richText(singleUnitSubtitle(entry, m_store)), row);
    subtitle->setObjectName(QStringLiteral("timelineSubtitle"));
    QFont small = subtitle->font();
    small.setPixelSize(12);
    subtitle->setFont(small);
    column->addWidget(subtitle);
    return row;
}

} // namespace pos
