#include "widget/controls/report_search_field.h"

#include "widget/controls/line_icons.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace pos {

namespace {

// Keeps the field at a fifth of its window's width. The window is looked up again whenever the field is shown or
// moved to another parent: a page is often made before the shell takes it into its window.
class FifthOfWindowWidth : public QObject
{
public:
    FifthOfWindowWidth(QLineEdit *field, int minimumWidth)
        : QObject(field)
        , m_field(field)
        , m_minimumWidth(minimumWidth)
    {
        field->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            follow();
        else if (watched == m_window && event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        // A field without a window of its own yet watches nothing beyond itself.
        QWidget *window = m_field->window() == m_field ? nullptr : m_field->window();
        if (window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            if (window)
                window->installEventFilter(this);
        }
        fit();
    }
    void fit() { m_field->setFixedWidth(std::max(m_minimumWidth, m_field->window()->width() / 5)); }

    QLineEdit *m_field;
    int m_minimumWidth;
    QPointer<QWidget> m_window;
};

} // namespace

QLineEdit *reportSearchField(const QString &objectName, QWidget *parent, int minimumWidth)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setFixedHeight(40);
    field->addAction(lineIcon(LineIcon::search, QColor(0x75, 0x75, 0x75)), QLineEdit::TrailingPosition);
    new FifthOfWindowWidth(field, minimumWidth);
    return field;
}

} // namespace pos
