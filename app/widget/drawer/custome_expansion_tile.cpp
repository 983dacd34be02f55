/*
 * A tile whose body slides open and shut below a header row. One number, m_value from 0 (closed)
 * to 1 (open), drives the look: toggle() animates it, and setValue() passes it on to the clip's
 * height, the text colours and the border. The body's widgets exist only while the tile is open or
 * still closing; buildBody() gets them from the children callback and dropBody() deletes them. The
 * open flag is read from the page state store once, in the constructor, and written on every
 * toggle.
 */
#include "widget/drawer/custome_expansion_tile.h"

#include "widget/app_theme.h"
#include "widget/drawer/page_state_store.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// Mixes each channel on its own, alpha included: alpha 0 to 1 at t = 0.25 gives 0.25.
QColor lerp(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// The usual cubic ease-in (0.42, 0, 1, 1) and ease-out (0, 0, 0.58, 1) curves.
QEasingCurve bezier(QPointF c1, QPointF c2)
{
    // The spline starts at (0, 0) by itself; its last segment has to end at (1, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

// Shows its content's top part: the content keeps its natural height, the box is that height times the factor.
class BodyClip : public QWidget
{
public:
    explicit BodyClip(QWidget *parent)
        : QWidget(parent)
    {
        // With a fixed vertical policy the layout gives the box exactly its sizeHint() height,
        // which is how the factor reaches the screen.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Null is allowed and makes the box zero high. The content is not owned here.
    void setContent(QWidget *content)
    {
        m_content = content;
        placeContent();
        updateGeometry();
    }

    void setFactor(double factor)
    {
        m_factor = std::clamp(factor, 0.0, 1.0);
        // Only the box changes: the layout asks for the size hint again while the content keeps
        // its full height and is cut off by its parent's edge.
        updateGeometry();
    }

    // Before the first layout the width can be 0, and then the plain size hint is used even for
    // content whose height depends on its width.
    int naturalHeight(int width) const
    {
        if (!m_content)
            return 0;
        if (m_content->hasHeightForWidth() && width > 0)
            return m_content->heightForWidth(width);
        return m_content->sizeHint().height();
    }

    int visibleHeight() const { return int(std::lround(naturalHeight(width()) * m_factor)); }

    // A natural height of 120 at factor 0.25 gives a box 30 high.
    QSize sizeHint() const override
    {
        const int w = m_content ? m_content->sizeHint().width() : 0;
        return QSize(w, int(std::lround(naturalHeight(width()) * m_factor)));
    }
    // The height equals the hint, so a tight layout cannot squeeze the body further; width 0 keeps
    // the content from forcing the tile wider.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *) override { placeContent(); }

private:
    void placeContent()
    {
        if (m_content)
            m_content->setGeometry(0, 0, width(), naturalHeight(width()));
    }

    // Becomes null by itself if the content is deleted elsewhere.
    QPointer<QWidget> m_content;
    double m_factor = 0;
};

} // namespace

CustomeExpansionTile::CustomeExpansionTile(QString key, QString title, QString subtitle, ChildrenBuilder children,
                                           QWidget *trailing, QWidget *parent, PageStateStore *store)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_children(std::move(children))
    , m_store(store ? store : PageStateStore::of(parent))
    , m_easeIn(bezier(QPointF(0.42, 0), QPointF(1, 1)))
    , m_easeOut(bezier(QPointF(0, 0), QPointF(0.58, 1)))
{
    setObjectName(QStringLiteral("customeExpansionTile"));
    // Has to come before the first setValue(), which mixes these colours.
    readThemeColors();

    auto *column = new QVBoxLayout(this);
    // The lines above and below the whole tile are painted in these margins.
    column->setContentsMargins(0, 1, 0, 1);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("expansionTileTitle"));
    m_title->setTextFormat(Qt::RichText);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("expansionTileSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    m_toggle = new QPushButton(QStringLiteral("Expand"), this);
    m_toggle->setObjectName(QStringLiteral("expansionTileToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QPushButton::clicked, this, &CustomeExpansionTile::toggle);
    row->addWidget(m_toggle);
    if (trailing) {
        // The tile takes over the trailing widget and deletes it with itself.
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    column->addLayout(row);

    m_clip = new BodyClip(this);
    m_clip->setObjectName(QStringLiteral("expansionTileBody"));
    column->addWidget(m_clip);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setValue(value.toDouble()); });
    // finished() comes only when a run reaches its end. The stop() in toggle() does not raise it
    // midway, so reopening a closing tile keeps its body.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A tile that closed while the body was still shown drops the body once the closing has run.
        if (!m_isExpanded && m_value <= 0)
            dropBody();
    });

    // A tile remembered as open appears open at once, without animation. The closed case still
    // calls setValue(), because that also sets the header colours.
    if (m_store && m_store->read(m_key).toBool()) {
        m_isExpanded = true;
        m_toggle->setText(QStringLiteral("Collapse"));
        buildBody();
        setValue(1);
    } else {
        setValue(0);
    }
}

CustomeExpansionTile::~CustomeExpansionTile()
{
    // The animation must not call back into a half-destroyed tile.
    m_animation->stop();
}

// m_value runs linearly and the easing is applied when it is read. Halfway, at 0.5, ease-in gives
// about 0.315, so a body of 120 shows about 38 pixels. A reversed run goes on from the same
// m_value without a jump.
double CustomeExpansionTile::heightFactor() const
{
    return m_easeIn.valueForProgress(m_value);
}

QColor CustomeExpansionTile::headerColor() const
{
    return lerp(m_headerFrom, m_headerTo, m_easeIn.valueForProgress(m_value));
}

QColor CustomeExpansionTile::iconColor() const
{
    return lerp(m_iconFrom, m_iconTo, m_easeIn.valueForProgress(m_value));
}

QColor CustomeExpansionTile::borderColor() const
{
    // Fades from the border colour itself at alpha 0; a mix from transparent black would look
    // darker on the way.
    QColor transparent = m_borderTo;
    transparent.setAlpha(0);
    return lerp(transparent, m_borderTo, m_easeOut.valueForProgress(m_value));
}

// Empty once the body has been dropped; during closing the children are still listed.
QList<QWidget *> CustomeExpansionTile::bodyChildren() const
{
    if (!m_body)
        return {};
    return m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void CustomeExpansionTile::toggle()
{
    m_isExpanded = !m_isExpanded;
    m_toggle->setText(m_isExpanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    const double target = m_isExpanded ? 1.0 : 0.0;
    if (m_isExpanded)
        buildBody();
    m_animation->stop();
    // From wherever the running animation stands, at the full-range speed.
    const double distance = std::fabs(target - m_value);
    // Happens when the tile is toggled back before the animation has moved. No run follows, so
    // finished() will not come and the body is dropped here.
    if (distance <= 0) {
        setValue(target);
        if (!m_isExpanded)
            dropBody();
    } else {
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        // Closing from m_value 0.25 takes a quarter of kDurationMs. The lower bound of 1 keeps a
        // tiny distance from rounding to a zero duration.
        m_animation->setDuration(std::max(1, int(std::lround(kDurationMs * distance))));
        m_animation->start();
    }
    // Stored right away, not at the end of the run, so the flag holds the newest choice even if
    // the tile is destroyed midway.
    rememberOpenFlag();
}

// The place where m_value is changed, so height, colours and border stay in step. update() is for
// the border, which paintEvent() draws from m_value.
void CustomeExpansionTile::setValue(double value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    static_cast<BodyClip *>(m_clip)->setFactor(heightFactor());
    applyColors();
    update();
}

void CustomeExpansionTile::buildBody()
{
    // A body that is still closing is used again, with whatever state its children hold.
    if (m_body)
        return;
    m_body = new QWidget(m_clip);
    m_body->setObjectName(QStringLiteral("expansionTileChildren"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_children) {
        for (QWidget *child : m_children(m_body)) {
            if (!child)
                continue;
            // The callback already gets m_body as parent; this also takes in children that were
            // made with another one or none.
            child->setParent(m_body);
            column->addWidget(child);
        }
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_body->show();
    static_cast<BodyClip *>(m_clip)->setContent(m_body);
}

void CustomeExpansionTile::dropBody()
{
    if (!m_body)
        return;
    // The clip lets go of the body before it is deleted. The children go with it, so the next
    // opening calls the callback again.
    static_cast<BodyClip *>(m_clip)->setContent(nullptr);
    delete m_body;
    m_body = nullptr;
}

void CustomeExpansionTile::applyColors()
{
    const QColor header = headerColor();
    for (QLabel *label : {m_title, m_subtitle}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, header);
        label->setPalette(palette);
    }
    QPalette buttonPalette = m_toggle->palette();
    buttonPalette.setColor(QPalette::ButtonText, iconColor());
    m_toggle->setPalette(buttonPalette);
}

// Reads only the end points of the fades; applyColors() and a repaint have to follow for a change
// to show.
void CustomeExpansionTile::readThemeColors()
{
    const AppColorScheme &scheme = appColorScheme();
    m_headerFrom = scheme.onSurface;
    m_headerTo = scheme.primary;
    m_iconFrom = scheme.onSurfaceVariant;
    m_iconTo = scheme.primary;
    m_borderTo = scheme.divider;
}

void CustomeExpansionTile::rememberOpenFlag()
{
    // Without a store the tile works the same but starts closed each time it is created.
    if (m_store)
        m_store->write(m_key, m_isExpanded);
}

void CustomeExpansionTile::paintEvent(QPaintEvent *)
{
    const QColor border = borderColor();
    // Closed, the border is fully transparent and there is nothing to draw.
    if (border.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), border);
    painter.fillRect(QRect(0, height() - 1, width(), 1), border);
}

void CustomeExpansionTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // m_value is left as it is, so a theme change in the middle of a run recolours the tile
        // without disturbing the movement.
        readThemeColors();
        // Our own palette changes below raise PaletteChange on the labels only, not on the tile.
        applyColors();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pos
