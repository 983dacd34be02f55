#include "widget/toast_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

namespace {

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
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Kept at least 50 logical pixels inside the window's edges.
    m_stack->setContentsMargins(50, 50, 50, 50);
    m_stack->setSpacing(12);
    m_stack->setAlignment(Qt::AlignCenter);
    host->installEventFilter(this);
    followHost();
    raise();
    show();
    setToastSink(this);
}

ToastOverlay::~ToastOverlay()
{
    if (toastSink() == this)
        setToastSink(nullptr);
}

void ToastOverlay::showToast(const CustomToast &toast, std::chrono::milliseconds duration)
{
    QWidget *box = makeBox(toast, this);
    // As wide as the message needs, at most the window less its margins; as high as the wrapped text needs.
    auto *text = box->findChild<QLabel *>(QStringLiteral("toastMessage"));
    box->ensurePolished();
    text->ensurePolished();
    const QMargins margins = box->layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + 40 + box->layout()->spacing() + 8;
    const int widest = qMax(200, width() - 100);
    const int boxWidth = qMin(widest, text->fontMetrics().horizontalAdvance(toast.message) + chrome);
    box->setFixedWidth(boxWidth);
    const int fitted =
        box->layout()->hasHeightForWidth() ? box->layout()->totalHeightForWidth(boxWidth) : box->sizeHint().height();
    box->setFixedHeight(qMax(fitted, box->sizeHint().height()));
    m_stack->addWidget(box, 0, Qt::AlignHCenter);
    raise();

    auto *timer = new QTimer(box);
    timer->setObjectName(QStringLiteral("toastTimer"));
    timer->setSingleShot(true);
    timer->setInterval(int(duration.count()));
    connect(timer, &QTimer::timeout, box, &QObject::deleteLater);
    timer->start();
}

QList<QWidget *> ToastOverlay::visibleToasts() const
{
    QList<QWidget *> boxes;
    for (int i = 0; i < m_stack->count(); ++i) {
        if (QWidget *w = m_stack->itemAt(i)->widget())
            boxes.append(w);
    }
    return boxes;
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
                              event->type() == QEvent::Move || event->type() == QEvent::Show))
        followHost();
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

void ToastOverlay::followHost()
{
    setGeometry(visibleArea(m_host));
    // Stay above screens added after the overlay.
    raise();
}

} // namespace pos
