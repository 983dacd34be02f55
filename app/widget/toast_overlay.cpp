#include "widget/toast_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace pos {

namespace {

// Toasts stay this far inside the window's edges, and this far apart.
constexpr int kToastMargin = 50;
constexpr int kToastSpacing = 12;

struct Shades
{
    const char *fill;    // shade 100
    const char *outline; // shade 300
    const char *ink;     // shade 900
};

constexpr Shades kGreen{"#C8E6C9", "#81C784", "#1B5E20"};
constexpr Shades kRed{"#FFCDD2", "#E57373", "#B71C1C"};

QWidget *makeBox(const CustomToast &toast, QWidget *parent)
{
    const Shades &shades = toast.type == CustomToastType::success ? kGreen : kRed;

    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("toast"));
    box->setProperty("toastType", enumName(toast.type));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setStyleSheet(QStringLiteral("QFrame#toast { background: %1; border: 2px solid %2; border-radius: 12px; }")
                           .arg(QLatin1String(shades.fill), QLatin1String(shades.outline)));

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 20, 12);
    row->setSpacing(14);

    auto *badge = new QLabel(box);
    badge->setObjectName(QStringLiteral("toastIcon"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    // A tick for success, an outlined mark for errors.
    badge->setText(toast.type == CustomToastType::success ? QStringLiteral("\u2714") : QStringLiteral("!"));
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-size: 20px; "
                                        "font-weight: 700;")
                             .arg(QLatin1String(shades.outline), QLatin1String(shades.ink)));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto *text = new QLabel(toast.message, box);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 21pt; font-weight: 700; background: transparent; "
                                       "border: none;")
                            .arg(QLatin1String(shades.ink)));
    row->addWidget(text, 1);
    return box;
}

} // namespace

ToastOverlay::ToastOverlay(QWidget *host)
    : QWidget(host)
    , m_host(host)
{
    setObjectName(QStringLiteral("toastOverlay"));
    // Only the owner of the boxes: each box is a window of its own above every other, so that a dialog opened
    // over the main window never hides it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(0, 0);
    host->installEventFilter(this);
    show();
    setToastSink(this);
}

ToastOverlay::~ToastOverlay()
{
    if (toastSink() == this)
        setToastSink(nullptr);
    // Every box goes before the overlay's own members, the shown ones and those dropped from the stack and still
    // waiting for their deferred delete: a box that went with the overlay's children would call back into an
    // overlay already half destroyed.
    m_boxes.clear();
    const QList<QWidget *> boxes = findChildren<QWidget *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly);
    for (QWidget *box : boxes) {
        disconnect(box, &QObject::destroyed, this, nullptr);
        delete box;
    }
}

void ToastOverlay::showToast(const CustomToast &toast, std::chrono::milliseconds duration)
{
    // The same words shown again (a scanner reading one unknown code after another) stay one box, shown anew.
    for (QWidget *shown : visibleToasts()) {
        auto *text = shown->findChild<QLabel *>(QStringLiteral("toastMessage"));
        auto *timer = shown->findChild<QTimer *>(QStringLiteral("toastTimer"));
        if (text && timer && text->text() == toast.message &&
            shown->property("toastType").toString() == enumName(toast.type)) {
            timer->start(int(duration.count()));
            return;
        }
    }
    QWidget *box = makeBox(toast, this);
    // A frameless window that stays above the application's windows, takes no focus and lets input through.
    box->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_StyledBackground);
    // As wide as the message needs, at most the window less its margins; as high as the wrapped text needs.
    auto *text = box->findChild<QLabel *>(QStringLiteral("toastMessage"));
    box->ensurePolished();
    text->ensurePolished();
    const QMargins margins = box->layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + 40 + box->layout()->spacing() + 8;
    const int widest = qMax(200, targetArea().width() - 2 * kToastMargin);
    const int boxWidth = qMin(widest, text->fontMetrics().horizontalAdvance(toast.message) + chrome);
    box->setFixedWidth(boxWidth);
    const int fitted =
        box->layout()->hasHeightForWidth() ? box->layout()->totalHeightForWidth(boxWidth) : box->sizeHint().height();
    box->setFixedHeight(qMax(fitted, box->sizeHint().height()));
    // Rounded like its outline: a window system without a compositor would otherwise draw square corners.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, boxWidth, box->height()), 12, 12);
    box->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    m_boxes.append(box);
    connect(box, &QObject::destroyed, this, [this] {
        // The box's pointer is already null here.
        m_boxes.removeIf([](const QPointer<QWidget> &shown) { return shown.isNull(); });
        placeBoxes();
    });

    auto *timer = new QTimer(box);
    timer->setObjectName(QStringLiteral("toastTimer"));
    timer->setSingleShot(true);
    timer->setInterval(int(duration.count()));
    connect(timer, &QTimer::timeout, box, &QObject::deleteLater);
    timer->start();
    placeBoxes();
    box->show();
    box->raise();
}

QList<QWidget *> ToastOverlay::visibleToasts() const
{
    QList<QWidget *> boxes;
    for (const QPointer<QWidget> &box : m_boxes) {
        if (box)
            boxes.append(box);
    }
    return boxes;
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        placeBoxes();
    return QWidget::eventFilter(watched, event);
}

QRect ToastOverlay::visibleArea(const QWidget *host)
{
    const QRect area = host->rect();
    const QScreen *screen = host->screen();
    if (!screen)
        return area;
    // The part of the window on its screen: a window taller than the screen has its middle out of sight.
    const QRect available = screen->availableGeometry();
    const QRect onScreen(host->mapFromGlobal(available.topLeft()), available.size());
    const QRect shown = area.intersected(onScreen);
    return shown.isEmpty() ? area : shown;
}

QWidget *ToastOverlay::targetWindow() const
{
    // The window the person is looking at: an open modal dialog, else the active window of the application, else
    // the window the overlay was installed on.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible() && !isToastBox(active))
        return active;
    return m_host->window();
}

QRect ToastOverlay::targetArea() const
{
    const QWidget *target = targetWindow();
    const QRect area = visibleArea(target);
    return QRect(target->mapToGlobal(area.topLeft()), area.size());
}

bool ToastOverlay::isToastBox(const QWidget *widget) const
{
    for (const QPointer<QWidget> &box : m_boxes) {
        if (box == widget)
            return true;
    }
    return false;
}

void ToastOverlay::placeBoxes()
{
    const QList<QWidget *> boxes = visibleToasts();
    if (boxes.isEmpty())
        return;
    // Stacked one under the other, the newest last, the whole stack centred over the window and kept inside its
    // margins where it fits.
    const QRect area = targetArea().marginsRemoved(QMargins(kToastMargin, kToastMargin, kToastMargin, kToastMargin));
    int height = 0;
    for (QWidget *box : boxes)
        height += box->height();
    height += kToastSpacing * (boxes.size() - 1);
    // More than the window holds: the oldest go first, the newest is always shown.
    if (height > area.height() && boxes.size() > 1) {
        QWidget *oldest = boxes.constFirst();
        m_boxes.removeOne(QPointer<QWidget>(oldest));
        oldest->hide();
        oldest->deleteLater();
        placeBoxes();
        return;
    }
    int y = area.top() + qMax(0, (area.height() - height) / 2);
    for (QWidget *box : boxes) {
        box->move(area.left() + (area.width() - box->width()) / 2, y);
        y += box->height() + kToastSpacing;
    }
}

} // namespace pos
