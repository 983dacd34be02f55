#pragma once

// The printer settings of the terminal linked to this computer: the receipt printer and the label printer (ESC/POS
// or ZPL, fixed label sizes or custom templates per label kind), test prints on either, and the placeholder help.
// Edits a copy of the session's terminal record; Update checks it, sends it, and hands it to the session only when
// the backend has taken it.

#include "model/custom_zpl_label.h"
#include "model/terminal.h"
#include "print/printer_transport.h"
#include "print/usb_printer.h"
#include "util/enum/enums.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pos {

class AuthenticationProvider;
class InputWidget;

class TerminalPrinterConfigurationScreen : public QWidget
{
    Q_OBJECT
public:
    // The session must hold a store and a terminal, and outlive the screen.
    explicit TerminalPrinterConfigurationScreen(AuthenticationProvider &session, QWidget *parent = nullptr);
    ~TerminalPrinterConfigurationScreen() override;

    // The buttons' work, awaitable.
    QCoro::Task<void> update();
    QCoro::Task<void> testReceipt();
    QCoro::Task<void> testLabel();
    QCoro::Task<void> changeLabelSettings(QString kind);
    // A printer found by the USB discovery.
    void addDiscoveredPrinter(const UsbPrinter &printer);

    bool isSaving() const { return m_saving; }

private:
    struct PrinterControls
    {
        QComboBox *type = nullptr;
        QWidget *usbRow = nullptr;
        QComboBox *usb = nullptr;
        QWidget *paperRow = nullptr;
        QComboBox *paper = nullptr;
        QWidget *profileRow = nullptr;
        QComboBox *profile = nullptr;
        QWidget *codeTableRow = nullptr;
        QComboBox *codeTable = nullptr;
        QLabel *codeTableText = nullptr;
        InputWidget *ip = nullptr;
        InputWidget *port = nullptr;
    };
    struct PrinterState
    {
        PrinterType type = PrinterType::network;
        PrinterDeviceCommand command = PrinterDeviceCommand::esc;
        std::optional<UsbPrinter> usb;
        QString profile;
        QString codeTable;
        int paperSize = 72;
        bool autoPicked = false;
    };

    void loadFromRecord(const TerminalModel &terminal);
    QWidget *buildReceiptColumn();
    QWidget *buildLabelColumn();
    QWidget *row(const QString &caption, QWidget *control, const QString &name);
    void buildPrinterRows(QVBoxLayout *layout, PrinterControls &controls, PrinterState &state, const QString &prefix,
                          const QString &captionPrefix, const QString &ipCaption, const QString &portCaption,
                          bool typesWithPdf);
    void refresh();
    void refreshPrinter(PrinterControls &controls, PrinterState &state, bool typesWithPdf);
    void refreshSettingsRow(const QString &kind);
    void loadCapabilities();
    QCoro::Task<void> scan();

    AuthenticationProvider &m_session;
    PrinterState m_receipt;
    PrinterState m_label;
    PrinterControls m_receiptControls;
    PrinterControls m_labelControls;
    PrinterLabelSize m_labelSize = PrinterLabelSize::label_60x30mm;
    PrinterLabelDPI m_labelDpi = PrinterLabelDPI::dpi_203;
    QMap<QString, LabelSettings> m_labelSettings;
    QList<UsbPrinter> m_discovered;
    // Profile name to its distinct code-page names, in the capability table's order.
    QList<std::pair<QString, QStringList>> m_profiles;
    bool m_saving = false;
    bool m_refreshing = false;

    QStackedWidget *m_pages = nullptr;
    QComboBox *m_labelCommand = nullptr;
    QWidget *m_labelSizeRow = nullptr;
    QComboBox *m_labelSizeBox = nullptr;
    QWidget *m_dpiRow = nullptr;
    QComboBox *m_dpiBox = nullptr;
    QWidget *m_customSection = nullptr;
    QToolButton *m_placeholderHelp = nullptr;
    QMap<QString, QPlainTextEdit *> m_templates;
    QMap<QString, QVBoxLayout *> m_settingsRows;
};

} // namespace pos
