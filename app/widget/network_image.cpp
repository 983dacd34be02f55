/*
 * Fetches pictures over the web for the whole application and paints them in widgets. A request
 * for an address is answered from memory if possible, else joins a download already running for
 * it, else starts one; finish() then decodes the bytes, stores the picture and answers the waiting
 * callbacks. A widget asks the shared loader on setAddress, moves from loading to loaded or failed
 * in the callback, and paints according to that state. Failures of any kind reach the caller as an
 * empty optional, with the reason going to the debug log.
 */
#include "widget/network_image.h"

#include "util/reply_size_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QStyle>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

Q_LOGGING_CATEGORY(lcNetworkImage, "pos.ui.networkimage")

namespace pos {

namespace {

// A guarded pointer, so it turns null by itself when the loader is deleted.
QPointer<NetworkImageCache> g_instance;

// Decoded pictures kept in memory, in KiB.
constexpr int kMemoryBudgetKiB = 64 * 1024;
constexpr qint64 kDiskBudgetBytes = 200LL * 1024 * 1024;
// A picture server that accepts the connection and then says nothing must not leave the placeholder forever.
constexpr int kTransferTimeoutMs = 30000;

QString defaultCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/network_images");
}

} // namespace

NetworkImageCache::NetworkImageCache(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_memory(kMemoryBudgetKiB)
{
    // The network manager must exist by now, since this call hands the disk cache to it.
    setDiskCacheDirectory(defaultCacheDirectory());
}

NetworkImageCache &NetworkImageCache::instance()
{
    if (!g_instance) {
        // No parent: the application's end deletes it first thing, while its manager's network thread and Qt's
        // network state are still whole, rather than among the application object's children after them.
        g_instance = new NetworkImageCache(nullptr);
        // Post routines run as the application object is destroyed. They are plain function
        // pointers, so the lambda captures nothing and reaches the loader through the global.
        qAddPostRoutine([] { delete g_instance.data(); });
    }
    return *g_instance;
}

bool NetworkImageCache::isLoadableAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool NetworkImageCache::isLoadableAddress(const QString &address)
{
    return isLoadableAddress(QUrl(address.trimmed(), QUrl::StrictMode));
}

std::optional<QImage> NetworkImageCache::cached(const QString &address) const
{
    // The cache keeps ownership of the object, so a copy is returned; QImage shares its pixels,
    // which makes that cheap. The lookup also marks the picture as recently used.
    if (const QImage *image = m_memory.object(address))
        return *image;
    return std::nullopt;
}

// The callback may run before load() returns: this happens for a refused address, a picture in
// memory and an ending application. Callers must have their own state ready before the call.
// Memory and pending entries are keyed by the address exactly as given, while the request uses it
// trimmed.
void NetworkImageCache::load(const QString &address, QObject *context, Callback callback)
{
    // Nothing is fetched once the application is ending: a new download would outlive it.
    if (QCoreApplication::closingDown()) {
        callback(std::nullopt);
        return;
    }
    if (!isLoadableAddress(address)) {
        if (!address.isEmpty())
            qCDebug(lcNetworkImage) << "not a web address, not loaded:" << address;
        callback(std::nullopt);
        return;
    }
    if (const QImage *image = m_memory.object(address)) {
        callback(*image);
        return;
    }
    auto pending = m_pending.find(address);
    // A download for this address is under way, so the caller is added to its waiters and finish()
    // answers them together.
    if (pending != m_pending.end()) {
        pending->append({context, std::move(callback)});
        return;
    }
    m_pending.insert(address, {{context, std::move(callback)}});

    QNetworkRequest request(QUrl(address.trimmed(), QUrl::StrictMode));
    prepareForReplyLimit(request);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Redirects are followed except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    // A picture server sending without end would otherwise fill memory (the transfer time-out never comes while
    // bytes keep arriving).
    const std::shared_ptr<ReplyBody> body = readBodyWithinLimit(reply);
    // The lambda holds a share of the body, which keeps the collected bytes alive until the reply
    // has finished.
    connect(reply, &QNetworkReply::finished, this, [this, address, reply, body] { finish(address, reply, *body); });
}

void NetworkImageCache::finish(const QString &address, QNetworkReply *reply, const ReplyBody &body)
{
    // This runs inside the reply's own signal and still reads the reply below, so deletion is left
    // to the event loop.
    reply->deleteLater();
    std::optional<QImage> result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first, so that an oversized body is logged with its own message whatever error the
    // reply carries.
    if (body.tooLarge) {
        qCDebug(lcNetworkImage) << "picture not loaded:" << address << replyTooLargeMessage();
    } else if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        QImage image;
        if (image.loadFromData(body.bytes) && !image.isNull())
            result = image;
        else
            qCDebug(lcNetworkImage) << "not a picture:" << address;
    } else {
        qCDebug(lcNetworkImage) << "picture not loaded:" << address << status << reply->errorString();
    }
    // The cost is in KiB, like the budget: a 512 by 512 picture at 4 bytes a pixel takes 1,048,576
    // bytes and costs 1024, so 64 of them fit. A 10 by 10 one has 400 bytes, which divides to 0
    // and is counted as 1. A picture above the whole budget is not kept, but the waiters still get
    // it from `result`.
    if (result)
        m_memory.insert(address, new QImage(*result), std::max<qsizetype>(1, result->sizeInBytes() / 1024));

    // The list is taken out before any callback runs, so a callback that loads the same address
    // again cannot alter the list being walked.
    const QList<Waiter> waiters = m_pending.take(address);
    for (const Waiter &waiter : waiters) {
        if (waiter.context)
            waiter.callback(result);
    }
}

void NetworkImageCache::clearMemory()
{
    m_memory.clear();
}

void NetworkImageCache::setDiskCacheDirectory(const QString &directory)
{
    auto *disk = new QNetworkDiskCache(this);
    disk->setCacheDirectory(directory);
    disk->setMaximumCacheSize(kDiskBudgetBytes);
    // The manager owns its cache from here on and deletes the previous one.
    m_manager->setCache(disk);
    m_disk = disk;
}

QString NetworkImageCache::diskCacheDirectory() const
{
    return m_disk ? m_disk->cacheDirectory() : QString();
}

NetworkImage::NetworkImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("networkImage"));
    setAttribute(Qt::WA_TranslucentBackground);
}

NetworkImage::NetworkImage(const QString &address, QSize size, QWidget *parent)
    : NetworkImage(parent)
{
    setImageSize(size);
    setAddress(address);
}

void NetworkImage::setAddress(const QString &address)
{
    m_address = address;
    m_image = QImage();
    // The callback remembers this number. If address A gets 1 and B then gets 2, A's late answer
    // compares 1 with 2 and is dropped.
    const quint64 serial = ++m_loadSerial;
    // This must precede load(), which can answer at once; set afterwards, loading would overwrite
    // the final state.
    setState(State::loading);
    QPointer<NetworkImage> self(this);
    NetworkImageCache::instance().load(address, this, [self, serial](const std::optional<QImage> &image) {
        if (!self || self->m_loadSerial != serial)
            return;
        if (image) {
            self->m_image = *image;
            self->setState(State::loaded);
        } else {
            self->setState(State::failed);
        }
    });
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetworkImage::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void NetworkImage::setPlaceholder(const QPixmap &placeholder)
{
    m_placeholder = placeholder;
    update();
}

void NetworkImage::setPlaceholderFit(Fit fit)
{
    m_placeholderFit = fit;
    update();
}

void NetworkImage::setErrorPixmap(const QPixmap &pixmap)
{
    m_errorPixmap = pixmap;
    update();
}

void NetworkImage::setImageSize(QSize size)
{
    m_size = size;
    setFixedSize(size);
    updateGeometry();
}

QSize NetworkImage::sizeHint() const
{
    return m_size;
}

void NetworkImage::setState(State state)
{
    // Repeating a state repaints without a signal, except for loaded, which is announced again.
    if (m_state == state && state != State::loaded) {
        update();
        return;
    }
    m_state = state;
    update();
    emit stateChanged(state);
}

void NetworkImage::drawPicture(QPainter &painter, const QImage &picture, Fit fit) const
{
    // The picture is sized by the fit and centred on the box. For a 200 by 100 picture in a 50 by
    // 50 box, cover draws 100 by 50, contain 50 by 25 and fill 50 by 50. What cover draws outside
    // the box is cut by the clip set in paintEvent.
    const QRect box = rect();
    if (picture.isNull() || box.isEmpty())
        return;
    QSize drawn = picture.size();
    switch (fit) {
    case Fit::fill:
        drawn = box.size();
        break;
    case Fit::cover:
        drawn.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case Fit::contain:
        drawn.scale(box.size(), Qt::KeepAspectRatio);
        break;
    }
    QRect target(QPoint(0, 0), drawn);
    target.moveCenter(box.center());
    painter.drawImage(target, picture);
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    if (m_state == State::empty)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = rect();
    if (m_circular) {
        QPainterPath clip;
        clip.addEllipse(QRectF(box));
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(box);
    }
    switch (m_state) {
    case State::empty:
        break;
    case State::loading:
        if (m_placeholder.isNull())
            painter.fillRect(box, QColor(0xee, 0xee, 0xee));
        else
            drawPicture(painter, m_placeholder.toImage(), m_placeholderFit);
        break;
    case State::loaded:
        drawPicture(painter, m_image, m_fit);
        break;
    case State::failed:
        if (!m_errorPixmap.isNull()) {
            // The error picture is shown whole, whatever fit was chosen for the loaded one.
            drawPicture(painter, m_errorPixmap.toImage(), Fit::contain);
        } else {
            painter.fillRect(box, QColor(0xee, 0xee, 0xee));
            // Half the shorter side, kept within 8 to 32: a 50 by 50 box gives 25, a 10 by 10 box
            // gives 5 raised to 8, and a 200 by 100 box gives 50 lowered to 32.
            const int side = std::clamp(std::min(box.width(), box.height()) / 2, 8, 32);
            const QPixmap sign = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side);
            QRect target(QPoint(0, 0), QSize(side, side));
            target.moveCenter(box.center());
            painter.drawPixmap(target, sign);
        }
        break;
    }
}

} // namespace pos
