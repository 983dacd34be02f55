/*
 * Keeps a job's comment cards in step with a live query and sends new comments to the backend.
 * Query results and query failures both lead to showEntries(), which picks between a one-line
 * state text and the card list, rebuilding the cards from the query's current documents. Posting
 * never adds a card itself: the new entry appears when the query reports it. Picking, uploading,
 * posting and author lookup are coroutines that can outlast the widget, so each holds a QPointer
 * and tests it after a wait before touching the widget.
 */
#include "screen/services/components/job_timeline_component_service_screen.h"

#include "model/json.h"
#include "model/json_read.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/staff.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/api/job_api.h"
#include "util/toast.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/picture_viewer.h"
#include "widget/job/job_icons.h"
#include "widget/job/job_rules.h"
#include "widget/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QWidget *connector(QWidget *parent)
{
    // The one-pixel line sits in a holder so the layout can centre it while the holder takes the
    // full width. The first card gets a connector above it and each card gets one below, so three
    // cards starting with the first are joined by four lines.
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setObjectName(QStringLiteral("timelineConnector"));
    line->setFixedSize(1, 40);
    line->setStyleSheet(QStringLiteral("background: #9e9e9e;"));
    row->addWidget(line, 0, Qt::AlignHCenter);
    return holder;
}

// A picture that opens the full-screen viewer when tapped.
class TappablePicture : public NetworkImage
{
public:
    // The placeholder is set before the address, so it is in place when loading begins; if the
    // resource cannot be read, the picture is left without one.
    TappablePicture(const QString &address, QWidget *parent)
        : NetworkImage(parent)
    {
        setObjectName(QStringLiteral("timelinePicture"));
        setCursor(Qt::PointingHandCursor);
        QPixmap placeholder(QStringLiteral(":/asset/placeholder.jpg"));
        if (!placeholder.isNull())
            setPlaceholder(placeholder);
        setPlaceholderFit(Fit::cover);
        setAddress(address);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Other buttons do nothing here, and the base class still receives each release
        // afterwards.
        if (event->button() == Qt::LeftButton)
            PictureViewer::open(address(), this);
        NetworkImage::mouseReleaseEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The height follows the width the layout gives, so a picture 400 wide becomes 200 high.
        // Fixing the height can cause one more resize, but the width is unchanged by it, so the
        // value settles.
        NetworkImage::resizeEvent(event);
        // Twice as wide as high.
        setFixedHeight(width() / 2);
    }
};

} // namespace

JobTimelineComponentServiceScreen::JobTimelineComponentServiceScreen(JobModel job, StaffModel staff,
                                                                     TerminalModel terminal,
                                                                     const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_job(std::move(job))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_context(&context)
{
    // The context is kept by address, not copied, so it must outlive this widget and its running
    // coroutines.
    setObjectName(QStringLiteral("jobTimelineComponentServiceScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The composer.
    auto *composer = new QHBoxLayout;
    m_camera = new QToolButton(this);
    m_camera->setObjectName(QStringLiteral("timelineCamera"));
    m_camera->setIcon(jobIcon(JobIcon::camera, QColor(0x21, 0x96, 0xF3)));
    m_camera->setIconSize(QSize(26, 26));
    m_camera->setAutoRaise(true);
    connect(m_camera, &QToolButton::clicked, this, [this] { pickPicture(); });
    composer->addWidget(m_camera);
    // The preview starts hidden; showPicked() swaps it with the camera button, so one of the two
    // is visible at a time.
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("timelinePickedPreview"));
    m_preview->setFixedSize(40, 40);
    m_preview->hide();
    composer->addWidget(m_preview);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("timelineComment"));
    m_comment->setPlaceholderText(QStringLiteral("Add your comment ..."));
    m_comment->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #bdbdbd; padding: 4px 6px; }"));
    composer->addWidget(m_comment, 1);
    m_post = new QPushButton(QStringLiteral("Post"), this);
    m_post->setObjectName(QStringLiteral("timelinePost"));
    m_post->setFlat(true);
    m_post->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; color: #2196f3; }"));
    connect(m_post, &QPushButton::clicked, this, &JobTimelineComponentServiceScreen::post);
    composer->addWidget(m_post);
    column->addLayout(composer);
    column->addSpacing(10);

    // The order of the pages matters: index 0 is the state label and index 1 the scrolling list.
    // showEntries(), shownComments() and stateText() all use these bare numbers.
    m_body = new QStackedWidget(this);
    m_state = new QLabel(QStringLiteral("Timeline not found"), m_body);
    m_state->setObjectName(QStringLiteral("timelineState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_state);
    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(4, 0, 4, 0);
    m_listLayout->setSpacing(0);
    // This stretch must stay the last item of the layout. It pushes the cards to the top, and
    // showEntries() inserts before it and spares it when clearing.
    m_listLayout->addStretch();
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
    column->addSpacing(10);

    // Without a listener there is no query, and the page keeps the "Timeline not found" text it
    // was built with.
    if (m_context->queryListener) {
        // The job's id is read once, here, and setJob() does not rebuild the query, so a widget
        // follows one job for its whole life. Deleted and blocked entries are filtered out by the
        // query, not by the card code.
        DocumentQuery query(QStringLiteral("JobTimeline"));
        query.where(QStringLiteral("job"), FieldOperator::equal, Json(m_job.id.toStdString()))
            .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
            .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
            .orderedBy(QStringLiteral("createdOn"), SortDirection::descending);
        m_query = new LiveQuery(m_context->queryListener, std::move(query), this, this);
        // Both signals share one slot because showEntries() reads the result and the error from
        // the query itself.
        connect(m_query, &LiveQuery::resultChanged, this, &JobTimelineComponentServiceScreen::showEntries);
        connect(m_query, &LiveQuery::failed, this, &JobTimelineComponentServiceScreen::showEntries);
    }
}

JobTimelineComponentServiceScreen::~JobTimelineComponentServiceScreen() = default;

QStringList JobTimelineComponentServiceScreen::shownComments() const
{
    QStringList comments;
    // Old cards stay in the list while the state text is shown, so the page has to be checked
    // before the labels are collected.
    if (m_body->currentIndex() != 1)
        return comments;
    // Labels come back in the order the cards were created, which is top to bottom. The input
    // field has the same object name but is neither a QLabel nor a child of the list.
    for (const QLabel *label : m_list->findChildren<QLabel *>(QStringLiteral("timelineComment")))
        comments.append(label->text());
    return comments;
}

QString JobTimelineComponentServiceScreen::stateText() const
{
    return m_body->currentIndex() == 0 ? m_state->text() : QString();
}

void JobTimelineComponentServiceScreen::showEntries()
{
    // An error wins over earlier results: cards already shown give way to the state text until a
    // good result arrives.
    if (!m_query || !m_query->hasResult() || !m_query->error().isEmpty()) {
        m_state->setText(QStringLiteral("Timeline not found"));
        m_body->setCurrentIndex(0);
        return;
    }
    const QList<DocumentSnapshot> &documents = m_query->documents();
    if (documents.isEmpty()) {
        m_state->setText(QStringLiteral("Empty Timeline"));
        m_body->setCurrentIndex(0);
        return;
    }
    // The whole list is rebuilt on each result. Taking an item out of the layout frees neither it
    // nor its widget, so both are deleted here. With three cards and the stretch the count is 4,
    // and the loop runs three times, stopping at 1. Author lookups still running for these cards
    // find their label pointer null.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const DocumentSnapshot &document : documents) {
        // New cards go just before the stretch: with two cards placed the count is 3, so the next
        // goes in at index 2 and the query's order is kept.
        if (QWidget *entry = buildTimeLineWidget(document.data(), index == 0, m_list))
            m_listLayout->insertWidget(m_listLayout->count() - 1, entry);
        ++index;
    }
    m_body->setCurrentIndex(1);
}

QWidget *JobTimelineComponentServiceScreen::buildTimeLineWidget(const Json &entry, bool first, QWidget *parent)
{
    // An entry without its required fields is left out rather than shown half.
    if (!entry.contains("comment") || !entry["comment"].is_string() || !entry.contains("createdOn") ||
        !entry["createdOn"].is_number_integer())
        return nullptr;
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("timelineEntry"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (first)
        column->addWidget(connector(holder));
    auto *card = new QFrame(holder);
    card->setObjectName(QStringLiteral("timelineCard"));
    card->setStyleSheet(QStringLiteral("QFrame#timelineCard { background: white; border: 1px solid #e0e0e0; "
                                       "border-radius: 6px; }"));
    auto *cardColumn = new QVBoxLayout(card);
    if (entry.contains("image") && entry["image"].is_string())
        cardColumn->addWidget(new TappablePicture(QString::fromStdString(entry["image"].get<std::string>()), card));
    auto *comment = new QLabel(QString::fromStdString(entry["comment"].get<std::string>()), card);
    comment->setObjectName(QStringLiteral("timelineComment"));
    comment->setWordWrap(true);
    QFont font = comment->font();
    font.setPixelSize(15);
    comment->setFont(font);
    cardColumn->addWidget(comment);
    // The check at the top has already made sure this field exists and is an integer.
    const qint64 createdOn = read::whole(read::required<Number>(entry, "createdOn"), "createdOn");
    // The line starts with the date alone, so the card is complete at once; loadAuthor() later
    // puts the name in front of it.
    auto *author = new QLabel(jobDateTimeText(createdOn), card);
    author->setObjectName(QStringLiteral("timelineAuthor"));
    author->setStyleSheet(QStringLiteral("color: #757575;"));
    cardColumn->addWidget(author);
    column->addWidget(card);
    column->addWidget(connector(holder));
    // The lookup is started and not awaited, so a slow answer does not hold up the other cards. An
    // entry without a staff id keeps its date.
    if (entry.contains("staff") && entry["staff"].is_string())
        loadAuthor(QString::fromStdString(entry["staff"].get<std::string>()), author, createdOn);
    return holder;
}

QCoro::Task<void> JobTimelineComponentServiceScreen::loadAuthor(QString staffId, QPointer<QLabel> line,
                                                                qint64 createdOn)
{
    try {
        // The id and the label pointer are taken by value because they must live in the coroutine
        // while it waits; references could dangle by then.
        const ApiResponse response = co_await api::getStaffByID(staffId);
        // A rebuild during the wait deletes the label, and a refused lookup has no name to show.
        // Either way the line is left as it is.
        if (!line || !response.isSuccess())
            co_return;
        const StaffModel author = StaffModel::fromJson(response.data.get());
        line->setText(author.name + QStringLiteral(" on ") + jobDateTimeText(createdOn));
    } catch (const std::exception &) {
        // The date alone stays.
    }
}

QCoro::Task<void> JobTimelineComponentServiceScreen::pickPicture()
{
    QPointer<JobTimelineComponentServiceScreen> self(this);
    // The result is an optional inside an optional. Here an empty outer or inner value changes
    // nothing, so an earlier picture is kept; AddJobScreen::pickPhoto() instead clears its photo
    // on an empty inner value.
    const std::optional<std::optional<ImageFile>> picked = co_await pickImageOver(m_context, this);
    if (!self || !picked || !picked->has_value())
        co_return;
    self->m_picked = *picked;
    self->showPicked();
}

void JobTimelineComponentServiceScreen::showPicked()
{
    // Called after each change of m_picked, so the camera button, the preview and the held picture
    // agree.
    m_camera->setVisible(!m_picked);
    m_preview->setVisible(m_picked.has_value());
    if (m_picked)
        m_preview->setPixmap(pickedPicturePreview(*m_picked, m_preview->size()));
    else
        m_preview->clear();
}

void JobTimelineComponentServiceScreen::setPosting(bool posting)
{
    // The button is not disabled while posting; post() relies on this flag to ignore further
    // presses.
    m_posting = posting;
    m_post->setText(posting ? QStringLiteral("Posting...") : QStringLiteral("Post"));
}

void JobTimelineComponentServiceScreen::post()
{
    // One comment at a time: a second press while posting would send it twice.
    if (m_posting)
        return;
    const QString comment = m_comment->text();
    // The text is required even when a picture has been picked.
    if (comment.isEmpty()) {
        toast(QStringLiteral("Please provide some input."));
        return;
    }
    // The task runs at once up to its first wait, so the posting flag is already set when this
    // call returns and the next press is stopped.
    postComment(comment);
}

QCoro::Task<void> JobTimelineComponentServiceScreen::postComment(QString comment)
{
    QPointer<JobTimelineComponentServiceScreen> self(this);
    setPosting(true);
    try {
        std::optional<QString> image;
        // The upload comes first because the post carries the result. Without a picture, image
        // stays empty and the backend is called straight away.
        if (m_picked)
            image = co_await uploadPickedPicture(m_context, *m_picked);
        // The widget may have been closed during the upload. Nothing is posted then, and this test
        // must come before the job, staff and terminal ids are read from it.
        if (!self)
            co_return;
        const ApiResponse response =
            co_await api::postJobsTimeLine(comment, image, m_job.id, m_staff.id, m_terminal.id);
        if (!self)
            co_return;
        // Cleared before the answer is examined, so the user can post again after a refusal as
        // well as after a success.
        self->setPosting(false);
        // Only a success empties the composer; a refusal shows the backend's message and keeps the
        // text and the picture.
        if (response.isSuccess()) {
            toast(QStringLiteral("Log Posted Successfully"), 3, true);
            self->m_comment->clear();
            self->m_picked.reset();
            self->showPicked();
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        // The comment and the picture stay for another try.
        handleError(error);
        // The error is reported even when the widget is gone; only the button reset needs it
        // alive.
        if (self)
            self->setPosting(false);
    }
}

} // namespace pos
