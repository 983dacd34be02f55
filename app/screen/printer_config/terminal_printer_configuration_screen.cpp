/*
 * Lets the user choose and test the receipt and label printers of the terminal and save the choice
 * to its record. The record is loaded once into m_receipt, m_label and the label fields; choices
 * change that state, and refresh() then redraws the controls from it. IP addresses, ports and
 * label templates live in their input fields until update() reads them. update() fills a copy of
 * the record, sends it, and gives it to the session only after success. USB discovery and the
 * profile table come in after the screen is built and are worked in through refresh().
 */
#include "screen/printer_config/terminal_printer_configuration_screen.h"

#include "config/build_config.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "print/escpos.h"
#include "print/test_prints.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "screen/printer_config/label_settings_widgets.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/input_widget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

namespace pos {

Q_LOGGING_CATEGORY(lcPrinterConfig, "pos.screen.printer_config")

namespace {

// Keys into m_labelSettings, m_templates and m_settingsRows, and the start of some widgets' object
// names, so the three maps must be filled with exactly these.
const QString kProductBatch = QStringLiteral("productBatch");
const QString kJob = QStringLiteral("job");
const QString kBuyback = QStringLiteral("buyback");
const QList<int> kPaperSizes = {58, 72, 80};

// A stop of the Update: its text is shown as an error toast.
class UpdateStop : public std::runtime_error
{
public:
    explicit UpdateStop(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The receipt list has no Bluetooth entry, so a stored bluetooth printer is shown as a network
// one, and an update that leaves the choice alone writes network.
PrinterType receiptTypeFromStored(const std::optional<QString> &name)
{
    const PrinterType type = printerTypeFromStored(name);
    return type == PrinterType::bluetooth ? PrinterType::network : type;
}

// Narrows to the three types the label list offers; pdf, which only the receipt list has, becomes
// network too. Otherwise findData() would find no entry and the box would show no choice.
PrinterType labelTypeFromStored(const std::optional<QString> &name)
{
    const PrinterType type = printerTypeFromStored(name);
    return type == PrinterType::usb || type == PrinterType::sunmi ? type : PrinterType::network;
}

QComboBox *comboBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
}

InputWidgetOptions numberOptions()
{
    InputWidgetOptions options;
    options.keyboardType = KeyboardType::number;
    return options;
}

// Accepts 1 to 65535 after trimming: 9100 passes, while 0, 70000 and an empty text throw. The
// UpdateStop ends update() before anything is sent.
int parsePort(const QString &text, const QString &printer)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw UpdateStop(QStringLiteral("Please enter a %1 printer port from 1 to 65535").arg(printer));
    return port;
}

} // namespace

// The session is kept by reference and has to outlive the screen. refresh() comes after both
// columns because it touches controls of each.
TerminalPrinterConfigurationScreen::TerminalPrinterConfigurationScreen(AuthenticationProvider &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TerminalPrinterConfigurationScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Printer Configuration"), this);
    title->setObjectName(QStringLiteral("appBarTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.3);
    title->setFont(titleFont);
    outer->addWidget(title);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages, 1);
    auto *form = new QWidget(m_pages);
    auto *formLayout = new QVBoxLayout(form);

    auto *download =
        new QPushButton(QStringLiteral("For users on web browser, tap here to download JSPrinterManagerClient"), form);
    download->setObjectName(QStringLiteral("printerClientDownload"));
    download->setFlat(true);
    download->setCursor(Qt::PointingHandCursor);
    download->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: bold; color: %1; }").arg(getPrimaryColor().name()));
    connect(download, &QPushButton::clicked, this, [] {
        const QString address = config::printerClientDownloadUrl();
        if (address.isEmpty())
            posDebug(lcPrinterConfig) << "No download page is set for the browser printing client";
        else
            openUrl(address);
    });
    formLayout->addWidget(download);

    auto *card = new QFrame(form);
    card->setObjectName(QStringLiteral("printerCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *columns = new QHBoxLayout(card);
    // Loaded before the columns, since refreshSettingsRow() draws from m_labelSettings while the
    // label column is being built.
    if (m_session.terminal())
        loadFromRecord(*m_session.terminal());
    columns->addWidget(buildReceiptColumn(), 1);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::VLine);
    columns->addWidget(divider);
    columns->addWidget(buildLabelColumn(), 1);
    formLayout->addWidget(card, 1);

    auto *updateButton = new QPushButton(QStringLiteral("Update Printer Configuration"), form);
    updateButton->setObjectName(QStringLiteral("updatePrinterConfiguration"));
    connect(updateButton, &QPushButton::clicked, this, [this] { update(); });
    formLayout->addWidget(updateButton, 0, Qt::AlignHCenter);

    // Page 0 is the form and page 1 the busy page; refresh() picks one by m_saving, so the order
    // of these two lines matters.
    m_pages->addWidget(form);
    m_pages->addWidget(new LoadingWidget(m_pages));
    refresh();

    // Discovery first, then the capability table; neither is waited for.
    QTimer::singleShot(0, this, [this] {
        // The timer is tied to this screen, so a screen deleted before the event loop turns runs
        // neither call. scan() returns at its first wait, and loadCapabilities() then runs without
        // waiting for the printers.
        scan();
        loadCapabilities();
    });
}

TerminalPrinterConfigurationScreen::~TerminalPrinterConfigurationScreen() = default;

// Turns the stored strings into the screen's state. Any command other than zpl counts as esc. The
// USB printer is not restored here, as only a discovered printer can be chosen;
// addDiscoveredPrinter() picks it up.
void TerminalPrinterConfigurationScreen::loadFromRecord(const TerminalModel &t)
{
    m_receipt.type = receiptTypeFromStored(t.receiptPrinterType);
    m_receipt.command =
        t.receiptPrinterDeviceCommand == QLatin1String("zpl") ? PrinterDeviceCommand::zpl : PrinterDeviceCommand::esc;
    m_receipt.profile = t.receiptPrinterEscProfile;
    m_receipt.codeTable = t.receiptPrinterEscCodePage;
    m_receipt.paperSize = t.receiptPaperSize;
    m_label.type = labelTypeFromStored(t.labelPrinterType);
    m_label.command =
        t.labelPrinterDeviceCommand == QLatin1String("zpl") ? PrinterDeviceCommand::zpl : PrinterDeviceCommand::esc;
    m_label.profile = t.labelPrinterEscProfile;
    m_label.codeTable = t.labelPrinterEscCodePage;
    m_label.paperSize = t.labelPaperSize;
    m_labelSize = printerLabelSizeFromStored(t.labelSize);
    m_labelDpi = printerLabelDpiFromStored(t.labelPrinterDPI);
    // Without a custom label block, the map stays empty and each kind shows its Configure prompt.
    if (t.customZPLLabel) {
        m_labelSettings.insert(kProductBatch, t.customZPLLabel->productBatch.settings);
        m_labelSettings.insert(kJob, t.customZPLLabel->job.settings);
        m_labelSettings.insert(kBuyback, t.customZPLLabel->buyback.settings);
    }
}

QWidget *TerminalPrinterConfigurationScreen::row(const QString &caption, QWidget *control, const QString &name)
{
    auto *line = new QWidget;
    line->setObjectName(name);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new QLabel(caption, line), 1);
    layout->addWidget(control, 1);
    return line;
}

// Builds one printer's controls for either column, which differ by prefix: label adds the command
// box and puts IP and port before the paper size, other prefixes put them last. The handlers keep
// references to c and s, so these must live as long as the screen, as its member structs do.
void TerminalPrinterConfigurationScreen::buildPrinterRows(QVBoxLayout *layout, PrinterControls &c, PrinterState &s,
                                                          const QString &prefix, const QString &captionPrefix,
                                                          const QString &ipCaption, const QString &portCaption,
                                                          bool typesWithPdf)
{
    c.type = comboBox(prefix + QStringLiteral("PrinterType"));
    const QList<PrinterType> types =
        typesWithPdf ? QList<PrinterType>{PrinterType::network, PrinterType::usb, PrinterType::sunmi, PrinterType::pdf}
                     : QList<PrinterType>{PrinterType::network, PrinterType::usb, PrinterType::sunmi};
    // Filled before the handler is connected, because adding the first item selects it and would
    // otherwise replace the loaded type with network.
    for (PrinterType type : types)
        c.type->addItem(enumName(type).toUpper(), int(type));
    connect(c.type, &QComboBox::currentIndexChanged, this, [this, &c, &s] {
        // currentIndexChanged also fires when refreshPrinter() sets the index; the flag keeps that
        // from changing state and re-entering refresh(). The boxes connected to activated need no
        // such check, as that signal comes from the user alone.
        if (m_refreshing || c.type->currentIndex() < 0)
            return;
        s.type = PrinterType(c.type->currentData().toInt());
        refresh();
    });
    layout->addWidget(
        row(captionPrefix + QStringLiteral(" Printer Type"), new DropDownWidget(c.type), prefix + "TypeRow"));

    c.usb = comboBox(prefix + QStringLiteral("UsbPrinter"));
    // Rows of this box match m_discovered one to one, since refreshPrinter() fills it in that
    // order, so the row number is the list index.
    connect(c.usb, &QComboBox::activated, this, [this, &c, &s](int index) {
        if (index >= 0 && index < m_discovered.size())
            s.usb = m_discovered.at(index);
        refresh();
    });
    c.usbRow = new QWidget;
    auto *usbLayout = new QVBoxLayout(c.usbRow);
    usbLayout->setContentsMargins(0, 4, 0, 4);
    usbLayout->addWidget(new QLabel(captionPrefix + QStringLiteral(" Printer (USB)"), c.usbRow));
    usbLayout->addWidget(new DropDownWidget(c.usb));
    layout->addWidget(c.usbRow);
    // refresh() uses m_labelCommand without a null check, so the label column has to pass through
    // here before the first refresh.
    if (prefix == QLatin1String("label")) {
        m_labelCommand = comboBox(QStringLiteral("labelPrinterCommand"));
        m_labelCommand->addItem(QStringLiteral("ESC"), int(PrinterDeviceCommand::esc));
        m_labelCommand->addItem(QStringLiteral("ZPL"), int(PrinterDeviceCommand::zpl));
        connect(m_labelCommand, &QComboBox::currentIndexChanged, this, [this] {
            if (m_refreshing)
                return;
            m_label.command = PrinterDeviceCommand(m_labelCommand->currentData().toInt());
            refresh();
        });
        layout->addWidget(
            row(QStringLiteral("Label Printer Command"), new DropDownWidget(m_labelCommand), "labelCommandRow"));
        c.ip = new InputWidget(ipCaption);
        c.port = new InputWidget(portCaption, numberOptions());
        layout->addWidget(c.ip);
        layout->addWidget(c.port);
    }

    c.paper = comboBox(prefix + QStringLiteral("PaperSize"));
    for (int width : kPaperSizes)
        c.paper->addItem(QStringLiteral("%1 mm").arg(width), width);
    // Each row carries its width as data, so 58 mm yields 58; 72 is the fallback for no row.
    connect(c.paper, &QComboBox::activated, this, [this, &c, &s](int index) {
        s.paperSize = index >= 0 ? c.paper->itemData(index).toInt() : 72;
        refresh();
    });
    c.paperRow = row(captionPrefix + QStringLiteral(" Paper Size"), new DropDownWidget(c.paper), prefix + "PaperRow");
    layout->addWidget(c.paperRow);

    c.profile = comboBox(prefix + QStringLiteral("Profile"));
    // The old code table may not exist in the new profile, so the profile's first one is taken:
    // pages A, B give A. A profile without pages, or one not in m_profiles, leaves the code table
    // as it was.
    connect(c.profile, &QComboBox::activated, this, [this, &c, &s](int index) {
        s.profile = c.profile->itemData(index).toString();
        for (const auto &[name, pages] : m_profiles)
            if (name == s.profile)
                s.codeTable = pages.value(0, s.codeTable);
        refresh();
    });
    c.profileRow =
        row(captionPrefix + QStringLiteral(" Printer Profile"), new DropDownWidget(c.profile), prefix + "ProfileRow");
    layout->addWidget(c.profileRow);

    // Holds both the code table box and a hint text; refreshPrinter() shows one and hides the
    // other.
    auto *codeTableBox = new QWidget;
    auto *codeTableLayout = new QVBoxLayout(codeTableBox);
    codeTableLayout->setContentsMargins(0, 0, 0, 0);
    c.codeTable = comboBox(prefix + QStringLiteral("CodeTable"));
    connect(c.codeTable, &QComboBox::activated, this, [this, &c, &s](int index) {
        s.codeTable = c.codeTable->itemData(index).toString();
        refresh();
    });
    c.codeTableText = new QLabel(codeTableBox);
    c.codeTableText->setObjectName(prefix + QStringLiteral("CodeTableText"));
    codeTableLayout->addWidget(new DropDownWidget(c.codeTable));
    codeTableLayout->addWidget(c.codeTableText);
    c.codeTableRow = row(captionPrefix + QStringLiteral(" Printer Code Table"), codeTableBox, prefix + "CodeTableRow");
    layout->addWidget(c.codeTableRow);

    if (prefix != QLatin1String("label")) {
        c.ip = new InputWidget(ipCaption);
        c.port = new InputWidget(portCaption, numberOptions());
        layout->addWidget(c.ip);
        layout->addWidget(c.port);
    }
    c.ip->setObjectName(prefix + QStringLiteral("ThermalPrinterIP"));
    c.port->setObjectName(prefix + QStringLiteral("ThermalPrinterPort"));
    // Filled once here and not in refresh(), so a redraw after another choice keeps what the user
    // has typed. update() reads the text straight from these fields.
    if (const std::optional<TerminalModel> &t = m_session.terminal()) {
        const bool receipt = prefix != QLatin1String("label");
        c.ip->field()->setText(receipt ? t->receiptThermalPrinterIP : t->labelThermalPrinterIP);
        c.port->field()->setText(QString::number(receipt ? t->receiptThermalPrinterPort : t->labelThermalPrinterPort));
    }
}

QWidget *TerminalPrinterConfigurationScreen::buildReceiptColumn()
{
    auto *column = new QWidget;
    auto *outer = new QVBoxLayout(column);
    auto *scroll = new QScrollArea(column);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    buildPrinterRows(layout, m_receiptControls, m_receipt, QStringLiteral("receipt"), QStringLiteral("Reciept"),
                     QStringLiteral("Receipt Thermal Printer IP"), QStringLiteral("Receipt Thermal Printer Port"),
                     true);
    layout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *test = new QPushButton(QStringLiteral("Test Configuration (Reciept)"), column);
    test->setObjectName(QStringLiteral("testReceipt"));
    connect(test, &QPushButton::clicked, this, [this] { testReceipt(); });
    outer->addWidget(test, 0, Qt::AlignHCenter);
    return column;
}

// Builds both the ESC and the ZPL controls; refresh() decides which rows are visible, so switching
// the command loses no entries.
QWidget *TerminalPrinterConfigurationScreen::buildLabelColumn()
{
    auto *column = new QWidget;
    auto *outer = new QVBoxLayout(column);
    auto *scroll = new QScrollArea(column);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    buildPrinterRows(layout, m_labelControls, m_label, QStringLiteral("label"), QStringLiteral("Label"),
                     QStringLiteral("Label Thermal Printer IP"), QStringLiteral("Label Thermal Printer Port"), false);

    m_labelSizeBox = comboBox(QStringLiteral("labelSize"));
    m_labelSizeBox->addItem(QStringLiteral("60x30mm"), int(PrinterLabelSize::label_60x30mm));
    m_labelSizeBox->addItem(QStringLiteral("80x40mm"), int(PrinterLabelSize::label_80x40mm));
    m_labelSizeBox->addItem(QStringLiteral("Custom"), int(PrinterLabelSize::label_custom));
    connect(m_labelSizeBox, &QComboBox::activated, this, [this](int index) {
        m_labelSize = PrinterLabelSize(m_labelSizeBox->itemData(index).toInt());
        refresh();
    });
    m_labelSizeRow = row(QStringLiteral("Label Paper Size"), new DropDownWidget(m_labelSizeBox), "labelSizeRow");
    layout->addWidget(m_labelSizeRow);
    m_dpiBox = comboBox(QStringLiteral("labelPrinterDpi"));
    m_dpiBox->addItem(QStringLiteral("203 DPI"), int(PrinterLabelDPI::dpi_203));
    connect(m_dpiBox, &QComboBox::activated, this, [this](int index) {
        m_labelDpi = PrinterLabelDPI(m_dpiBox->itemData(index).toInt());
        refresh();
    });
    m_dpiRow = row(QStringLiteral("Label Printer DPI"), new DropDownWidget(m_dpiBox), "labelDpiRow");
    layout->addWidget(m_dpiRow);

    m_customSection = new QWidget(content);
    m_customSection->setObjectName(QStringLiteral("customLabelSection"));
    auto *custom = new QVBoxLayout(m_customSection);
    auto *heading = new QHBoxLayout;
    auto *headingText = new QLabel(QStringLiteral("Custom Label Configuration"), m_customSection);
    QFont bold = headingText->font();
    bold.setBold(true);
    headingText->setFont(bold);
    heading->addWidget(headingText);
    m_placeholderHelp = new QToolButton(m_customSection);
    m_placeholderHelp->setObjectName(QStringLiteral("placeholderHelp"));
    m_placeholderHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    connect(m_placeholderHelp, &QToolButton::clicked, this, [this] {
        // The stored settings, not the edited ones.
        const std::optional<TerminalModel> &t = m_session.terminal();
        if (!t || !t->customZPLLabel)
            return;
        showLabelPlaceholdersDialog(this, t->customZPLLabel->buyback.settings, t->customZPLLabel->job.settings,
                                    t->customZPLLabel->productBatch.settings);
    });
    heading->addWidget(m_placeholderHelp);
    heading->addStretch();
    custom->addLayout(heading);
    const std::optional<TerminalModel> &t = m_session.terminal();
    const QList<std::pair<QString, QString>> kinds = {{kProductBatch, QStringLiteral("Product Batch")},
                                                      {kJob, QStringLiteral("Repair/Job")},
                                                      {kBuyback, QStringLiteral("Buyback")}};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const auto &[kind, caption] = kinds[i];
        custom->addWidget(new QLabel(caption, m_customSection));
        auto *editor = new QPlainTextEdit(m_customSection);
        editor->setObjectName(kind + QStringLiteral("Template"));
        editor->setFixedHeight(editor->fontMetrics().lineSpacing() * 4 + 12);
        // The editor is the one place an unsaved template is held; without a stored custom block
        // it starts empty.
        if (t && t->customZPLLabel) {
            const CustomZPLLabelModel &labels = *t->customZPLLabel;
            editor->setPlainText(kind == kProductBatch ? labels.productBatch.templateText
                                 : kind == kJob        ? labels.job.templateText
                                                       : labels.buyback.templateText);
        }
        m_templates.insert(kind, editor);
        custom->addWidget(editor);
        auto *settingsRow = new QWidget(m_customSection);
        settingsRow->setObjectName(kind + QStringLiteral("Settings"));
        auto *settingsLayout = new QVBoxLayout(settingsRow);
        settingsLayout->setContentsMargins(0, 0, 0, 0);
        // Registered before refreshSettingsRow() is called, which does nothing for a kind without
        // a layout here.
        m_settingsRows.insert(kind, settingsLayout);
        custom->addWidget(settingsRow);
        refreshSettingsRow(kind);
        if (i + 1 < kinds.size()) {
            auto *line = new QFrame(m_customSection);
            line->setFrameShape(QFrame::HLine);
            custom->addWidget(line);
        }
    }
    layout->addWidget(m_customSection);
    layout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *test = new QPushButton(QStringLiteral("Test Configuration (Label)"), column);
    test->setObjectName(QStringLiteral("testLabel"));
    connect(test, &QPushButton::clicked, this, [this] { testLabel(); });
    outer->addWidget(test, 0, Qt::AlignHCenter);
    return column;
}

// Replaces one kind's row with either the Configure prompt or a summary card, depending on whether
// settings exist. refresh() does not call it, so a change to m_labelSettings needs its own call.
void TerminalPrinterConfigurationScreen::refreshSettingsRow(const QString &kind)
{
    QVBoxLayout *layout = m_settingsRows.value(kind);
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The old card owns the callback that started the change, so it goes at a later turn of
        // the event loop and not during the call.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget *owner = layout->parentWidget();
    // Used by the prompt and the card alike. kind is copied because the handler runs long after
    // this call, and the dropped task keeps running by itself.
    const auto open = [this, kind] { changeLabelSettings(kind); };
    if (!m_labelSettings.contains(kind)) {
        auto *prompt = new QWidget(owner);
        auto *line = new QHBoxLayout(prompt);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(QStringLiteral("Please configure label settings !"), prompt));
        auto *configure = new QPushButton(QStringLiteral("Configure"), prompt);
        configure->setObjectName(QStringLiteral("configureLabelSettings"));
        configure->setFlat(true);
        connect(configure, &QPushButton::clicked, this, open);
        line->addWidget(configure);
        line->addStretch();
        layout->addWidget(prompt);
    } else {
        layout->addWidget(new LabelSettingsCard(m_labelSettings.value(kind).toJson(), open, owner));
    }
}

// Makes one printer's controls match its state. Must run under m_refreshing, which refresh() sets,
// so the index changes below are not taken for choices. Lists are emptied and refilled because
// printers and profiles arrive later.
void TerminalPrinterConfigurationScreen::refreshPrinter(PrinterControls &c, PrinterState &s, bool)
{
    c.type->setCurrentIndex(c.type->findData(int(s.type)));
    c.usbRow->setVisible(s.type == PrinterType::usb);
    c.usb->clear();
    for (const UsbPrinter &printer : m_discovered)
        c.usb->addItem(printer.name);
    // Printers are matched by name. With none chosen the loop body never runs, and -1 shows an
    // empty choice instead of the first printer.
    int chosen = -1;
    for (qsizetype i = 0; s.usb && i < m_discovered.size(); ++i)
        if (m_discovered[i].name == s.usb->name)
            chosen = int(i);
    c.usb->setCurrentIndex(chosen);
    c.usb->setEnabled(s.type == PrinterType::usb);
    // A width the list does not have shows no choice and is written back as it is.
    c.paper->setCurrentIndex(c.paper->findData(s.paperSize));
    // A disabled field keeps its text, which update() still reads and checks.
    const bool network = s.type == PrinterType::network;
    c.ip->field()->setEnabled(network);
    c.port->field()->setEnabled(network);

    // A stored profile or code table the capability table lacks is kept and shown, never replaced.
    c.profile->clear();
    bool known = false;
    QStringList pages;
    for (const auto &[name, codePages] : m_profiles) {
        c.profile->addItem(name.toUpper(), name);
        if (name == s.profile) {
            known = true;
            pages = codePages;
        }
    }
    // Put on top with the stored name as data, so findData() below can select it like a listed
    // one.
    if (!known && !s.profile.isEmpty())
        c.profile->insertItem(0, s.profile.toUpper(), s.profile);
    c.profile->setCurrentIndex(c.profile->findData(s.profile));
    c.codeTable->clear();
    // Without pages to list, the box gives way to the hint text. A stored code table missing from
    // the pages is put on top, so it can still be selected.
    if (known && !pages.isEmpty()) {
        for (const QString &page : pages)
            c.codeTable->addItem(page.toUpper(), page);
        if (!pages.contains(s.codeTable) && !s.codeTable.isEmpty())
            c.codeTable->insertItem(0, s.codeTable.toUpper(), s.codeTable);
        c.codeTable->setCurrentIndex(c.codeTable->findData(s.codeTable));
        c.codeTable->parentWidget()->setVisible(true);
        c.codeTableText->setVisible(false);
    } else {
        c.codeTable->parentWidget()->setVisible(false);
        c.codeTableText->setVisible(true);
        c.codeTableText->setText(known ? QStringLiteral("Please select a printer profile !")
                                       : QStringLiteral("Please select a printer profile"));
    }
}

// Redraws the screen from its state; the handlers change state first and then call this. The flag
// stays set throughout, since setting a box's index fires the type and command handlers, which
// would otherwise call back into this function.
void TerminalPrinterConfigurationScreen::refresh()
{
    m_refreshing = true;
    refreshPrinter(m_receiptControls, m_receipt, true);
    refreshPrinter(m_labelControls, m_label, false);
    // ESC shows paper size, profile and code table. ZPL shows the label size, plus DPI for a fixed
    // size or the custom section for a custom one. Hidden controls keep their state.
    const bool esc = m_label.command == PrinterDeviceCommand::esc;
    m_labelCommand->setCurrentIndex(m_labelCommand->findData(int(m_label.command)));
    m_labelControls.paperRow->setVisible(esc);
    m_labelControls.profileRow->setVisible(esc);
    m_labelControls.codeTableRow->setVisible(esc);
    m_labelSizeRow->setVisible(!esc);
    m_labelSizeBox->setCurrentIndex(m_labelSizeBox->findData(int(m_labelSize)));
    const bool custom = m_labelSize == PrinterLabelSize::label_custom;
    m_dpiRow->setVisible(!esc && !custom);
    m_dpiBox->setCurrentIndex(m_dpiBox->findData(int(m_labelDpi)));
    m_customSection->setVisible(!esc && custom);
    const std::optional<TerminalModel> &t = m_session.terminal();
    m_placeholderHelp->setVisible(t && t->customZPLLabel);
    m_pages->setCurrentIndex(m_saving ? 1 : 0);
    m_refreshing = false;
}

// Reads the printer profiles and the code page names of each. A name listed under several numbers
// is kept once, at its first place: A, B, A gives A, B.
void TerminalPrinterConfigurationScreen::loadCapabilities()
{
    try {
        const auto json = Json::parse(escpos::capabilitiesJson().toStdString());
        m_profiles.clear();
        for (const auto &[name, profile] : json.at("profiles").items()) {
            QStringList pages;
            for (const auto &[number, page] : profile.at("codePages").items()) {
                const QString pageName = QString::fromStdString(page.get<std::string>());
                if (!pages.contains(pageName))
                    pages.append(pageName);
            }
            m_profiles.append({QString::fromStdString(name), pages});
        }
    } catch (const std::exception &error) {
        posDebug(lcPrinterConfig).noquote() << "The printer capabilities could not be read:" << error.what();
        // Drops profiles read before the error, so a half-read table is not offered. The stored
        // profile is still shown by refreshPrinter().
        m_profiles.clear();
    }
    refresh();
}

// Suspends while the printers are listed, and the screen may be deleted meanwhile; self shows that
// before a member is touched.
QCoro::Task<void> TerminalPrinterConfigurationScreen::scan()
{
    QPointer<TerminalPrinterConfigurationScreen> self(this);
    const QList<UsbPrinter> printers = co_await listUsbPrinters();
    if (!self)
        co_return;
    for (const UsbPrinter &printer : printers)
        addDiscoveredPrinter(printer);
}

void TerminalPrinterConfigurationScreen::addDiscoveredPrinter(const UsbPrinter &printer)
{
    m_discovered.append(printer);
    if (const std::optional<TerminalModel> &t = m_session.terminal()) {
        const auto pick = [&printer](PrinterState &state, const std::optional<QString> &type,
                                     const std::optional<QString> &name, const std::optional<QString> &productId,
                                     const std::optional<QString> &vendorId) {
            // Picks a printer when the record says usb, has this name and no product or vendor id,
            // and nothing has been chosen or picked before. A choice the user has already made
            // therefore stays. update() clears both ids, so a USB printer saved here can be
            // matched by name when the screen is opened again.
            if (type == QStringLiteral("usb") && !state.usb && !state.autoPicked && name == printer.name &&
                !productId && !vendorId) {
                state.usb = printer;
                state.autoPicked = true;
            }
        };
        pick(m_receipt, t->receiptPrinterType, t->receiptPrinterDeviceName, t->receiptPrinterDeviceProductId,
             t->receiptPrinterDeviceVendorId);
        pick(m_label, t->labelPrinterType, t->labelPrinterDeviceName, t->labelPrinterDeviceProductId,
             t->labelPrinterDeviceVendorId);
    }
    refresh();
}

// kind is taken by value: the coroutine outlives the call, and refreshSettingsRow() removes the
// widget whose callback passed it. The result stays in m_labelSettings until update() saves it.
QCoro::Task<void> TerminalPrinterConfigurationScreen::changeLabelSettings(QString kind)
{
    QPointer<TerminalPrinterConfigurationScreen> self(this);
    std::optional<Json> current;
    if (m_labelSettings.contains(kind))
        current = m_labelSettings.value(kind).toJson();
    const std::optional<Json> result = co_await showEditLabelSettingsDialog(this, current);
    if (!self || !result)
        co_return;
    try {
        m_labelSettings.insert(kind, LabelSettings::fromJson(*result));
    } catch (const std::exception &error) {
        handleError(error);
        co_return;
    }
    refreshSettingsRow(kind);
}

// Collects the choices into a copy of the terminal, sends it, and hands the copy to the session
// after success. Wrong input throws UpdateStop, which shares the catch with other errors, so a
// refused entry leaves the session's record as it was.
QCoro::Task<void> TerminalPrinterConfigurationScreen::update()
{
    if (m_saving || !m_session.terminal())
        co_return;
    QPointer<TerminalPrinterConfigurationScreen> self(this);
    // Blocks a second run and, through refresh(), swaps the form for the busy page. Every path
    // that does not find the screen gone has to reach the reset at the end.
    m_saving = true;
    refresh();
    try {
        TerminalModel t = *m_session.terminal();
        t.receiptPaperSize = m_receipt.paperSize;
        t.receiptThermalPrinterIP = m_receiptControls.ip->field()->text();
        t.receiptThermalPrinterPort = parsePort(m_receiptControls.port->field()->text(), QStringLiteral("receipt"));
        t.labelPaperSize = m_label.paperSize;
        t.labelThermalPrinterIP = m_labelControls.ip->field()->text();
        t.labelThermalPrinterPort = parsePort(m_labelControls.port->field()->text(), QStringLiteral("label"));
        t.receiptPrinterType = enumName(m_receipt.type);
        t.receiptPrinterDeviceCommand = enumName(m_receipt.command);
        // The device fields change only for USB; for another type the stored name and ids go back
        // unchanged. The type can be USB while no printer is chosen, hence the check before
        // reading its name.
        if (m_receipt.type == PrinterType::usb) {
            if (!m_receipt.usb)
                throw UpdateStop(QStringLiteral("Please select a receipt printer"));
            t.receiptPrinterDeviceName = m_receipt.usb->name;
            t.receiptPrinterDeviceProductId.reset();
            t.receiptPrinterDeviceVendorId.reset();
            t.receiptPrinterDeviceAddress.reset();
            t.receiptPrinterDeviceOperatingSystem = QStringLiteral("windows");
        }
        t.labelPrinterType = enumName(m_label.type);
        t.labelPrinterDeviceCommand = enumName(m_label.command);
        t.labelSize = printerLabelSizeStored(m_labelSize);
        t.labelPrinterDPI = printerLabelDpiStored(m_labelDpi);
        if (m_label.type == PrinterType::usb) {
            if (!m_label.usb)
                throw UpdateStop(QStringLiteral("Please select a label printer"));
            t.labelPrinterDeviceName = m_label.usb->name;
            t.labelPrinterDeviceProductId.reset();
            t.labelPrinterDeviceVendorId.reset();
            t.labelPrinterDeviceAddress.reset();
            t.labelPrinterDeviceOperatingSystem = QStringLiteral("windows");
        }
        t.receiptPrinterEscProfile = m_receipt.profile;
        t.receiptPrinterEscCodePage = m_receipt.codeTable;
        t.labelPrinterEscProfile = m_label.profile;
        t.labelPrinterEscCodePage = m_label.codeTable;
        // Dropped unless the label size is custom, so saving a fixed size sends no templates or
        // label settings. The screen's own copies stay until it closes.
        t.customZPLLabel.reset();
        if (m_labelSize == PrinterLabelSize::label_custom) {
            const QList<std::pair<QString, QString>> required = {
                {kProductBatch, QStringLiteral("Please provide configuration settings for product batch label !")},
                {kJob, QStringLiteral("Please provide configuration settings for repair/job label !")},
                {kBuyback, QStringLiteral("Please provide configuration settings for buyback label !")}};
            // Must pass before block() runs, because value() on a missing kind would quietly
            // return default settings. The first missing kind in list order decides the message.
            for (const auto &[kind, message] : required)
                if (!m_labelSettings.contains(kind))
                    throw UpdateStop(message);
            // Templates are read from the editors, with the text as currently typed. The editor
            // pointer is not checked: buildLabelColumn() adds one for each of the three kinds.
            const std::function<LabelBlock(const QString &)> block = [this](const QString &kind) {
                LabelBlock b;
                b.templateText = m_templates.value(kind)->toPlainText();
                b.settings = m_labelSettings.value(kind);
                return b;
            };
            t.customZPLLabel = CustomZPLLabelModel{block(kProductBatch), block(kJob), block(kBuyback)};
        }

        const ApiResponse response = co_await api::putTerminal(t);
        // Members, m_session among them, are off limits once the screen is gone.
        if (!self)
            co_return;
        if (response.isSuccess()) {
            m_session.updateTerminal(t);
            toast(QStringLiteral("Terminal Updated !"), 3, true);
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        toast(QString::fromStdString(error.what()));
    }
    // Reached after success, refusal and error alike, so the form comes back with its entries for
    // another try.
    m_saving = false;
    refresh();
}

// Prints with the paper size on screen but the terminal record of the session, so an IP or port
// typed and not yet saved is not in the record it passes on.
QCoro::Task<void> TerminalPrinterConfigurationScreen::testReceipt()
{
    if (!m_session.terminal())
        co_return;
    // A copy, because the session may replace its record while the print job waits.
    const TerminalModel terminal = *m_session.terminal();
    const int width = m_receipt.paperSize;
    QByteArray ticket;
    try {
        ticket = testTicket(width, terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await printNetworkPrinter(ticket, terminal, getPaperSize(width), PrinterPurpose::Reciept);
}

// Like testReceipt(), but needs the store as well, which testZplLabels() takes. ESC builds a
// ticket for the paper width; any other command builds ZPL labels from the stored record, which
// does not contain unsaved templates.
QCoro::Task<void> TerminalPrinterConfigurationScreen::testLabel()
{
    if (!m_session.terminal() || !m_session.store())
        co_return;
    const TerminalModel terminal = *m_session.terminal();
    const StoreModel store = *m_session.store();
    const int width = m_label.paperSize;
    QByteArray document;
    try {
        document = m_label.command == PrinterDeviceCommand::esc ? testLabelTicket(width, terminal)
                                                                : testZplLabels(store, terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    // Nothing of the screen is used after this wait, so it may close meanwhile.
    co_await printNetworkPrinter(document, terminal, getPaperSize(width), PrinterPurpose::Label);
}

} // namespace pos
