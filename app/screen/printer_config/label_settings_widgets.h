#pragma once

// The custom label settings of one label kind: the summary card on the printer configuration screen, the form
// that edits them, its "Edit Label Settings" dialog, and the placeholder help.

#include "model/custom_zpl_label.h"
#include "print/zpl_labels.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pos {

// A read-only summary of one kind's settings (as LabelSettings JSON), with a "Change" button.
class LabelSettingsCard : public QWidget
{
    Q_OBJECT
public:
    LabelSettingsCard(const Json &settingsJson, std::function<void()> onChange, QWidget *parent = nullptr);
};

// Edits one kind's settings; reports the settings as JSON after every change.
class LabelSettingsForm : public QWidget
{
    Q_OBJECT
public:
    LabelSettingsForm(const std::optional<Json> &settingsJson, std::function<void(const Json &)> onChanged,
                      QWidget *parent = nullptr);
    ~LabelSettingsForm() override;

    // {"productNameSplit": {"ranges": [...]} or {}, "serialNumberLast": count}.
    Json currentJson() const;
    // The first problem, or none.
    std::optional<QString> validateAll() const;

private:
    struct RangeRow
    {
        std::optional<int> start;
        std::optional<int> end;
    };

    void addRange();
    void removeRange(int index);
    void rebuildRows();
    void notify();

    std::function<void(const Json &)> m_onChanged;
    QList<RangeRow> m_rows;
    std::optional<int> m_serialNumberLast;
    QLineEdit *m_serialField = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_problem = nullptr;
};

// Opens "Edit Label Settings" for one kind; the saved settings as JSON, or none when cancelled.
QCoro::Task<std::optional<Json>> showEditLabelSettingsDialog(QWidget *parent, std::optional<Json> settingsJson);

// The groups of the placeholder help, in order: "Product Batch", "Job", "BuyBack".
QList<std::pair<QString, ZplPlaceholders>> buildGroups(const LabelSettings &buyback, const LabelSettings &job,
                                                       const LabelSettings &productBatch);
ZplPlaceholders buildProductBatchPlaceholders(const LabelSettings &settings);
ZplPlaceholders buildJobPlaceholders(const LabelSettings &settings);
ZplPlaceholders buildBuyBackPlaceholders(const LabelSettings &settings);

// Opens "Available Placeholders" and returns at once.
void showLabelPlaceholdersDialog(QWidget *parent, const LabelSettings &buyback, const LabelSettings &job,
                                 const LabelSettings &productBatch);

} // namespace pos
