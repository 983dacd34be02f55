#include "widget/insights/insight_page_parts.h"

#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pos {

namespace {

// The range title (bold, centred in the free space), the date-range icon and the preset drop-down.
QWidget *presetRow(PeriodChoice *period, const QString &boxName, QLabel **title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("presetRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *shown = new QLabel(row);
    shown->setObjectName(QStringLiteral("rangeTitle"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    layout->addWidget(shown, 1);
    auto *icon = new QLabel(row);
    icon->setPixmap(lineIcon(LineIcon::calendar, getPrimaryColor()).pixmap(22, 22));
    layout->addWidget(icon);
    period->box()->setObjectName(boxName);
    auto *dropDown = new DropDownWidget(period->box());
    dropDown->setMinimumWidth(220);
    layout->addWidget(dropDown);
    *title = shown;
    return row;
}

} // namespace

InsightPeriodPage::InsightPeriodPage(const QString &boxName, qint64 (*nowMs)(), QWidget *parent)
    : QWidget(parent)
    , m_period(new PeriodChoice(
          reportDatePresets(), int(DatePreset::today), [nowMs] { return nowMs ? nowMs() : Clock::nowMs(); }, this))
    , m_layout(new QVBoxLayout(this))
    , m_presetRow(presetRow(m_period, boxName, &m_title, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_presetRow);
    connect(m_period, &PeriodChoice::changed, this, [this] { refresh(); });
}

int InsightPeriodPage::selectedPreset() const
{
    return m_period->preset();
}

DateRange InsightPeriodPage::period() const
{
    return m_period->range();
}

QComboBox *InsightPeriodPage::presetBox() const
{
    return m_period->box();
}

QString InsightPeriodPage::titleText() const
{
    return m_title->text();
}

void InsightPeriodPage::choosePreset(int preset)
{
    m_period->choose(preset);
}

void InsightPeriodPage::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

void InsightPeriodPage::setBody(QWidget *body)
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(body, 1);
}

QWidget *insightWaitingBody(const QString &progressName, QWidget *above, QWidget *parent)
{
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    if (above) {
        above->setParent(body);
        column->addWidget(above);
    }
    column->addStretch(1);
    auto *spinner = new QProgressBar(body);
    spinner->setObjectName(progressName);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 8);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *patience = new QLabel(QStringLiteral("Please be patient while we go through your data."), body);
    patience->setObjectName(QStringLiteral("patienceText"));
    patience->setAlignment(Qt::AlignCenter);
    column->addWidget(patience);
    column->addStretch(1);
    return body;
}

} // namespace pos
