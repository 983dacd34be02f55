#pragma once

// A list row with an explicit "Expand" / "Collapse" button that opens and closes a body of further rows. The open
// flag is remembered under the tile's key in the screen's PageStateStore, so a tile rebuilt under the same key comes
// back as it was. The body is built only while it is open or closing.

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace pos {

class PageStateStore;

class CustomeExpansionTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 200;

    // Builds the body's rows inside `parent`; called each time the tile opens from fully closed.
    using ChildrenBuilder = std::function<QList<QWidget *>(QWidget *parent)>;

    // `title` is rich text. The tile takes ownership of `trailing`. `store` is the screen's store; when null, the
    // nearest one above `parent` is used, if any.
    CustomeExpansionTile(QString key, QString title, QString subtitle, ChildrenBuilder children, QWidget *trailing,
                         QWidget *parent = nullptr, PageStateStore *store = nullptr);
    ~CustomeExpansionTile() override;

    QString key() const { return m_key; }
    bool isExpanded() const { return m_isExpanded; }
    // The controller's value: 0 closed, 1 open.
    double animationValue() const { return m_value; }
    // The ease-in share of the body's natural height that is shown.
    double heightFactor() const;
    QColor headerColor() const;
    QColor iconColor() const;
    QColor borderColor() const;
    // The rows of the body while they are built; empty when the tile is closed.
    QList<QWidget *> bodyChildren() const;
    QPushButton *toggleButton() const { return m_toggle; }

    // What a press of the toggle button does.
    void toggle();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setValue(double value);
    void buildBody();
    void dropBody();
    void applyColors();
    void readThemeColors();
    void rememberOpenFlag();

    QString m_key;
    ChildrenBuilder m_children;
    QPointer<PageStateStore> m_store;
    bool m_isExpanded = false;
    double m_value = 0;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_toggle = nullptr;
    QWidget *m_clip = nullptr;
    QWidget *m_body = nullptr;
    QVariantAnimation *m_animation = nullptr;

    QEasingCurve m_easeIn;
    QEasingCurve m_easeOut;
    QColor m_headerFrom, m_headerTo;
    QColor m_iconFrom, m_iconTo;
    QColor m_borderTo;
};

} // namespace pos
