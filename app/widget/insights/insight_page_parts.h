#pragma once

// What the store insights and product trends pages share: a page of one store's figures for a chosen period, with
// the preset row over its body (the range title, a date-range icon and the preset drop-down), and the body that
// stands while its one request is out.

#include "util/date_presets.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace pos {

class PeriodChoice;

class InsightPeriodPage : public QWidget
{
    Q_OBJECT
public:
    int selectedPreset() const;
    DateRange period() const;
    QComboBox *presetBox() const;
    QString titleText() const;

    void choosePreset(int preset);
    void chooseCustomRange(QDate first, QDate last);

protected:
    // Opens on "Today" at `nowMs()` (the clock's time when null); the drop-down is named `boxName`. Each period
    // chosen calls refresh(); the subclass calls it once itself when it is ready.
    InsightPeriodPage(const QString &boxName, qint64 (*nowMs)(), QWidget *parent);
    virtual void refresh() = 0;
    // Puts `body` under the preset row in place of the one before.
    void setBody(QWidget *body);

    PeriodChoice *m_period;
    QVBoxLayout *m_layout;
    // Before the row, which sets it.
    QLabel *m_title = nullptr;
    QWidget *m_presetRow;
    QWidget *m_body = nullptr;
};

// A centred progress bar named `progressName` with "Please be patient while we go through your data." 20 points
// under it; `above`, when given, heads the body.
QWidget *insightWaitingBody(const QString &progressName, QWidget *above, QWidget *parent);

} // namespace pos
