/*
 * Shows one label kind's settings as a read-only card, edits them in a form, and wraps that form
 * in an awaitable dialog. The form keeps its rows in m_rows and rebuilds their widgets from it
 * after a row is added or removed; typing changes m_rows directly. Both ways end in notify(),
 * which shows the first problem and passes the current JSON to the callback. The dialog keeps the
 * last JSON it was passed, and Save turns it into LabelSettings and back before returning it. The
 * placeholder help is a second dialog that deletes itself on close.
 */
#include "screen/printer_config/label_settings_widgets.h"

#include "platform/dialog_wait.h"
#include "util/toast.h"
#include "widget/app_theme.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include "model/json.h"

#include "util/logging.h"
#include <cmath>
#include <cstdint>
#include <limits>

namespace pos {

namespace {

// A stored number as a whole number, a fraction cut toward zero; none for anything else, and for a number no int
// can hold (converting one would be undefined).
std::optional<int> intOrNull(const Json &value)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
    // a very large one as int64 would wrap it to a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(kMax) ? std::optional<int>(int(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= kMin && number <= kMax ? std::optional<int>(int(number)) : std::nullopt;
    }
    // Floats are left here: 38.9 gives 38 and -2.5 gives -2, while 1e10, infinity and NaN give
    // none.
    if (value.is_number()) {
        const double number = std::trunc(value.get<double>());
        return std::isfinite(number) && number >= kMin && number <= kMax ? std::optional<int>(int(number))
                                                                         : std::nullopt;
    }
    return std::nullopt;
}

// An empty field, a lone minus sign or a number beyond int gives none; 12 with spaces around it
// gives 12.
std::optional<int> parsedInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The label is rich text for the bold value, so both parts are escaped first. Passing both to one
// arg() call also keeps a %2 inside the label text from being filled in with the value.
QLabel *chip(const QString &label, const QString &value, QWidget *parent)
{
    auto *pill = new QLabel(QStringLiteral("%1 • <b>%2</b>").arg(label.toHtmlEscaped(), value.toHtmlEscaped()), parent);
    pill->setTextFormat(Qt::RichText);
    pill->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #c4c6d0; border-radius: 12px; padding: 4px 10px; }"));
    return pill;
}

// Ranges are numbered from 1 for the reader, and the header takes grid row 0, so ranges[0] appears
// as #1 in grid row 1.
QWidget *rangesTable(const QList<std::pair<int, int>> &ranges, QWidget *parent)
{
    auto *table = new QWidget(parent);
    table->setObjectName(QStringLiteral("rangesTable"));
    auto *grid = new QGridLayout(table);
    grid->setSpacing(0);
    const auto cell = [table](const QString &text, bool header) {
        auto *label = new QLabel(text, table);
        label->setContentsMargins(12, 10, 12, 10);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont font = label->font();
        font.setBold(header);
        label->setFont(font);
        label->setStyleSheet(header ? QStringLiteral("background: #e7e8ee; border-bottom: 1px solid #c4c6d0;")
                                    : QStringLiteral("border-bottom: 1px solid #c4c6d0;"));
        return label;
    };
    const QStringList headers = {QStringLiteral("Index"), QStringLiteral("Start"), QStringLiteral("End")};
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(cell(headers[c], true), 0, c);
        grid->setColumnStretch(c, 1);
    }
    for (int r = 0; r < ranges.size(); ++r) {
        grid->addWidget(cell(QStringLiteral("#%1").arg(r + 1), false), r + 1, 0);
        grid->addWidget(cell(QString::number(ranges[r].first), false), r + 1, 1);
        grid->addWidget(cell(QString::number(ranges[r].second), false), r + 1, 2);
    }
    return table;
}

// Keys are wrapped in double braces, so the key name is shown as {{name}}, and can be selected
// with the mouse for copying.
QWidget *placeholderSection(const QString &title, const ZplPlaceholders &placeholders, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    auto *heading = new QLabel(title, section);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setWeight(QFont::DemiBold);
    int row = 0;
    for (const auto &[key, description] : placeholders) {
        auto *keyLabel = new QLabel(QStringLiteral("{{") + key + QStringLiteral("}}"), section);
        keyLabel->setFont(mono);
        keyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *descriptionLabel = new QLabel(description, section);
        descriptionLabel->setWordWrap(true);
        grid->addWidget(keyLabel, row, 0, Qt::AlignTop);
        grid->addWidget(descriptionLabel, row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 5);
    layout->addLayout(grid);
    return section;
}

} // namespace

Q_LOGGING_CATEGORY(lcLabelSettings, "pos.screen.printer_config")

LabelSettingsCard::LabelSettingsCard(const Json &settingsJson, std::function<void()> onChange, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labelSettingsCard"));
    // json may refer to this object, so it has to live as long as json does; anything but an
    // object is read as having no settings.
    const Json empty = Json::object();
    const Json &json = settingsJson.is_object() ? settingsJson : empty;
    // contains() must come before [], since reading a missing key of a const Json is undefined. A
    // missing or unreadable count shows as 0.
    const int serialTail = json.contains("serialNumberLast") ? intOrNull(json["serialNumberLast"]).value_or(0) : 0;
    QList<std::pair<int, int>> ranges;
    if (json.contains("productNameSplit") && json["productNameSplit"].is_object()) {
        const Json &split = json["productNameSplit"];
        if (split.contains("ranges") && split["ranges"].is_array()) {
            for (const Json &range : split["ranges"]) {
                // An entry that is no object is left out here, while LabelSettingsForm keeps it as
                // a blank row. A missing bound shows as 0.
                if (!range.is_object())
                    continue;
                ranges.append({range.contains("start") ? intOrNull(range["start"]).value_or(0) : 0,
                               range.contains("end") ? intOrNull(range["end"]).value_or(0) : 0});
            }
        }
    }

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Label Settings"), this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont = scaledFont(titleFont, 1.15);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch();
    auto *change = new QPushButton(QStringLiteral("Change"), this);
    change->setObjectName(QStringLiteral("changeLabelSettings"));
    change->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(change, &QPushButton::clicked, this, [onChange] {
        if (onChange)
            onChange();
    });
    header->addWidget(change);
    layout->addLayout(header);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto *tail = chip(QStringLiteral("Serial Tail"), QStringLiteral("last %1 chars").arg(serialTail), this);
    tail->setObjectName(QStringLiteral("serialTailChip"));
    auto *count = chip(QStringLiteral("Ranges"), QString::number(ranges.size()), this);
    count->setObjectName(QStringLiteral("rangesChip"));
    chips->addWidget(tail);
    chips->addWidget(count);
    chips->addStretch();
    layout->addLayout(chips);
    if (!ranges.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("Name split ranges"), this);
        caption->setObjectName(QStringLiteral("rangesCaption"));
        layout->addWidget(caption);
        layout->addWidget(rangesTable(ranges, this));
    }
}

LabelSettingsForm::LabelSettingsForm(const std::optional<Json> &settingsJson,
                                     std::function<void(const Json &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    const Json json = settingsJson && settingsJson->is_object() ? *settingsJson : Json::object();
    if (json.contains("productNameSplit") && json["productNameSplit"].is_object() &&
        json["productNameSplit"].contains("ranges") && json["productNameSplit"]["ranges"].is_array()) {
        // Bounds that are missing or unreadable stay empty, so the user sees a blank field to fill
        // in instead of an invented 0.
        for (const Json &range : json["productNameSplit"]["ranges"]) {
            RangeRow row;
            if (range.is_object()) {
                if (range.contains("start"))
                    row.start = intOrNull(range["start"]);
                if (range.contains("end"))
                    row.end = intOrNull(range["end"]);
            }
            m_rows.append(row);
        }
    }
    m_serialNumberLast = json.contains("serialNumberLast") ? intOrNull(json["serialNumberLast"]) : std::optional(6);

    auto *layout = new QVBoxLayout(this);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(new QLabel(QStringLiteral("Serial number: keep last N characters"), this));
    m_serialField = new QLineEdit(QString::number(m_serialNumberLast.value_or(6)), this);
    m_serialField->setObjectName(QStringLiteral("serialNumberLast"));
    m_serialField->setValidator(new QIntValidator(m_serialField));
    // textEdited fires for typing but not for setText, so filling the field in code reports
    // nothing. Text that is no int, such as an emptied field, counts as 1.
    connect(m_serialField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_serialNumberLast = parsedInt(text).value_or(1);
        notify();
    });
    serialRow->addWidget(m_serialField);
    layout->addLayout(serialRow);
    layout->addWidget(new QLabel(QStringLiteral("Product name split ranges (required)"), this));
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    auto *add = new QPushButton(QStringLiteral("Add range"), this);
    add->setObjectName(QStringLiteral("addRange"));
    add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(add, &QPushButton::clicked, this, &LabelSettingsForm::addRange);
    layout->addWidget(add, 0, Qt::AlignLeft);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("labelSettingsProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #ba1a1a;"));
    layout->addWidget(m_problem);
    // Needs m_rowsLayout and m_problem, which it fills. It does not call m_onChanged, so building
    // the form reports nothing to the caller.
    rebuildRows();
}

LabelSettingsForm::~LabelSettingsForm() = default;

// Throws away the row widgets and builds them again from m_rows. The handlers below capture a
// row's index, so an insertion or removal in m_rows has to be followed by this call, or the fields
// would write to the wrong row.
void LabelSettingsForm::rebuildRows()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // deleteLater, not delete: when removeRange() leads here, the clicked button sits in one
        // of these rows and is still sending its signal. takeAt() hands over the layout item,
        // which is deleted separately from its widget.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("range%1").arg(i));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // Builds one bound's field; the member pointer picks start or end, so both share the code.
        // This lambda borrows the loop's variables and is used only within the pass, while the
        // connected handler copies i and member because it runs later.
        const auto field = [&](const char *name, std::optional<int> RangeRow::*member) {
            auto *edit = new QLineEdit(line);
            edit->setObjectName(QLatin1String(name));
            edit->setPlaceholderText(QLatin1String(name));
            edit->setValidator(new QIntValidator(edit));
            const std::optional<int> &value = m_rows[i].*member;
            if (value)
                edit->setText(QString::number(*value));
            connect(edit, &QLineEdit::textEdited, this, [this, i, member](const QString &text) {
                // A line waiting for its deferred deletion still holds its old index, which may
                // now be past the end.
                if (i < m_rows.size())
                    m_rows[i].*member = parsedInt(text);
                notify();
            });
            row->addWidget(new QLabel(QLatin1String(name), line));
            row->addWidget(edit);
        };
        field("start", &RangeRow::start);
        field("end", &RangeRow::end);
        auto *remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("removeRange"));
        remove->setToolTip(QStringLiteral("Remove range"));
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        connect(remove, &QToolButton::clicked, this, [this, i] { removeRange(i); });
        row->addWidget(remove);
        m_rowsLayout->addWidget(line);
    }
    const std::optional<QString> problem = validateAll();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(bool(problem));
}

// Continues where the last range ends: on an empty form the first click gives 0 to 38, the next 38
// to 76. A last row without an end makes the new one start at 0.
void LabelSettingsForm::addRange()
{
    const int start = m_rows.isEmpty() ? 0 : m_rows.last().end.value_or(0);
    m_rows.append(RangeRow{start, start + 38});
    rebuildRows();
    notify();
}

// Removing shifts the later rows down by one, so rebuildRows() has to renumber their handlers
// before anything else is edited.
void LabelSettingsForm::removeRange(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    rebuildRows();
    notify();
}

void LabelSettingsForm::notify()
{
    const std::optional<QString> problem = validateAll();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(bool(problem));
    // Called even while a problem is shown, so receiving JSON does not mean it passed
    // validateAll().
    if (m_onChanged)
        m_onChanged(currentJson());
}

// Rows with a bound missing are left out. With no rows at all the split is {}, while rows that are
// all incomplete give an empty ranges array.
Json LabelSettingsForm::currentJson() const
{
    Json split = Json::object();
    if (!m_rows.isEmpty()) {
        Json ranges = Json::array();
        for (const RangeRow &row : m_rows)
            if (row.start && row.end)
                ranges.push_back(Json{{"start", *row.start}, {"end", *row.end}});
        split["ranges"] = ranges;
    }
    return Json{{"productNameSplit", split}, {"serialNumberLast", m_serialNumberLast.value_or(1)}};
}

// Checks the count, then each range by itself, then neighbours. Incomplete rows are skipped, so
// the neighbours compared are the complete ranges on either side of them.
std::optional<QString> LabelSettingsForm::validateAll() const
{
    if (m_serialNumberLast.value_or(1) < 1)
        return QStringLiteral("serialNumberLast must be at least 1");
    QList<std::pair<int, int>> ranges;
    for (const RangeRow &row : m_rows)
        if (row.start && row.end)
            ranges.append({*row.start, *row.end});
    for (const auto &[start, end] : ranges) {
        // Tested before the sign, so 5 to 5 is an order problem and -5 to 3 a negative one.
        if (start >= end)
            return QStringLiteral("Each range must have start < end");
        if (start < 0 || end < 0)
            return QStringLiteral("Ranges cannot be negative");
    }
    // Touching ranges pass: 0 to 38 followed by 38 to 76 compares 38 < 38. With 30 to 60 as the
    // second range, 30 < 38 reports the overlap. Starting at 1 means an empty list or a single
    // range has nothing to compare.
    for (qsizetype i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return QStringLiteral("Ranges must be ascending & non-overlapping");
    return std::nullopt;
}

QCoro::Task<std::optional<Json>> showEditLabelSettingsDialog(QWidget *parent, std::optional<Json> settingsJson)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("editLabelSettingsDialog"));
    dialog->setWindowTitle(QStringLiteral("Edit Label Settings"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the handlers so the values outlive the dialog, which deletes itself on close.
    // reported is the form's latest JSON and stays empty until the first edit; result is set just
    // before accepting, so it stays empty on a cancel or other close.
    auto reported = std::make_shared<std::optional<Json>>();
    auto result = std::make_shared<std::optional<Json>>();

    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Edit Label Settings"), dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(500);
    scroll->setWidget(new LabelSettingsForm(
        settingsJson, [reported](const Json &json) { *reported = json; }, scroll));
    layout->addWidget(scroll);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(save);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Leaves the dialog open with a toast if the JSON cannot be turned into LabelSettings or the
    // count is below 1. result is set before accept(), because the waiting coroutine reads it once
    // the dialog closes.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, reported, result] {
        if (!*reported) {
            toast(QStringLiteral("Please fill up all required fields !"));
            return;
        }
        LabelSettings settings;
        try {
            settings = LabelSettings::fromJson(**reported);
        } catch (const std::exception &error) {
            toast(QString::fromStdString(error.what()));
            return;
        }
        if (settings.serialNumberLast < 1) {
            toast(QStringLiteral("Serial number last must be atleast 1"));
            return;
        }
        *result = settings.toJson();
        dialog->accept();
    });
    // Past this point the dialog may be gone, so only result is used.
    co_await openDialogAndWait(dialog.data());
    posDebug(lcLabelSettings).noquote() << "result: " + (*result ? QString::fromStdString((*result)->dump())
                                                                 : QStringLiteral("null"));
    co_return *result;
}

ZplPlaceholders buildProductBatchPlaceholders(const LabelSettings &settings)
{
    return productBatchPlaceholders(settings);
}

ZplPlaceholders buildJobPlaceholders(const LabelSettings &settings)
{
    return jobPlaceholders(settings);
}

ZplPlaceholders buildBuyBackPlaceholders(const LabelSettings &settings)
{
    return buyBackPlaceholders(settings);
}

// The arguments come as buyback, job, product batch but the groups go out in the reverse order.
// All three have the same type, so the compiler would not notice a swap.
QList<std::pair<QString, ZplPlaceholders>> buildGroups(const LabelSettings &buyback, const LabelSettings &job,
                                                       const LabelSettings &productBatch)
{
    return {{QStringLiteral("Product Batch"), buildProductBatchPlaceholders(productBatch)},
            {QStringLiteral("Job"), buildJobPlaceholders(job)},
            {QStringLiteral("BuyBack"), buildBuyBackPlaceholders(buyback)}};
}

// open() does not wait, so the dialog must not depend on anything on this stack; the texts are
// copied into labels and the dialog deletes itself on close.
void showLabelPlaceholdersDialog(QWidget *parent, const LabelSettings &buyback, const LabelSettings &job,
                                 const LabelSettings &productBatch)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("labelPlaceholdersDialog"));
    dialog->setWindowTitle(QStringLiteral("Available Placeholders"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Available Placeholders"), dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *sections = new QVBoxLayout(content);
    sections->setSpacing(16);
    for (const auto &[groupTitle, placeholders] : buildGroups(buyback, job, productBatch))
        sections->addWidget(placeholderSection(groupTitle, placeholders, content));
    sections->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(640, 560);
    dialog->open();
}

} // namespace pos
