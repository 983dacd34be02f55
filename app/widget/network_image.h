#pragma once

// Pictures addressed by URL (store logos, avatars, product images): loaded over http or https through one shared
// disk cache, decoded once and kept in memory, and shown by NetworkImage with a placeholder while they load and an
// error picture when they cannot be had. Any other kind of address (a file, a relative path, the empty text) is
// never fetched: it shows the error picture at once.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace pos {

struct ReplyBody;

class NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const std::optional<QImage> &image)>;

    // The application's one loader, created on first use and deleted as the application object ends; its disk cache
    // lives under the per-user cache folder.
    static NetworkImageCache &instance();

    // Only absolute http and https addresses with a host are fetched.
    static bool isLoadableAddress(const QUrl &url);
    static bool isLoadableAddress(const QString &address);

    // The decoded picture when it is already in memory.
    std::optional<QImage> cached(const QString &address) const;

    // Loads the picture and hands it to `callback` (none when the address is not loadable, the request fails or the
    // bytes are no picture). A picture already in memory is handed over at once; concurrent loads of one address
    // share one request. The callback is dropped when `context` is destroyed first.
    void load(const QString &address, QObject *context, Callback callback);

    // Forgets the decoded pictures and, for tests, moves the disk cache to `directory` (emptied first).
    void clearMemory();
    void setDiskCacheDirectory(const QString &directory);
    QString diskCacheDirectory() const;

private:
    explicit NetworkImageCache(QObject *parent);

    struct Waiter
    {
        QPointer<QObject> context;
        Callback callback;
    };

    void finish(const QString &address, QNetworkReply *reply, const ReplyBody &body);

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkDiskCache *m_disk = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_pending;
};

// A picture loaded from an address, drawn into the widget's rectangle.
class NetworkImage : public QWidget
{
    Q_OBJECT
public:
    // empty: no address given yet, nothing drawn.
    enum class State { empty, loading, loaded, failed };
    // cover: fills the box, cropping what overflows; fill: stretched to the box; contain: whole, letterboxed.
    enum class Fit { cover, fill, contain };

    explicit NetworkImage(QWidget *parent = nullptr);
    NetworkImage(const QString &address, QSize size, QWidget *parent = nullptr);

    // Starts loading.
    void setAddress(const QString &address);
    QString address() const { return m_address; }
    State state() const { return m_state; }
    // The loaded picture; null unless State::loaded.
    QImage image() const { return m_image; }

    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    // Clipped to a circle (avatars).
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }
    // What shows while loading; a light grey box when none is set. Drawn with the placeholder fit (cover unless
    // set).
    void setPlaceholder(const QPixmap &placeholder);
    void setPlaceholderFit(Fit fit);
    // What shows when loading failed; a warning sign when none is set.
    void setErrorPixmap(const QPixmap &pixmap);
    // The fixed box the picture is drawn in; also the size hint.
    void setImageSize(QSize size);

    QSize sizeHint() const override;

signals:
    void stateChanged(pos::NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);
    void drawPicture(QPainter &painter, const QImage &picture, Fit fit) const;

    QString m_address;
    State m_state = State::empty;
    QImage m_image;
    Fit m_fit = Fit::cover;
    Fit m_placeholderFit = Fit::cover;
    bool m_circular = false;
    QPixmap m_placeholder;
    QPixmap m_errorPixmap;
    QSize m_size{50, 50};
    // Each setAddress starts a new load; a late answer to an earlier one is dropped.
    quint64 m_loadSerial = 0;
};

} // namespace pos
