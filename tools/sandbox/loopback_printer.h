#pragma once

// The terminal's printer in the sandbox: a raw TCP listener on 127.0.0.1 that saves what each connection sends
// (an ESC/POS or ZPL document) to its own file.

#include <QString>
#include <QTcpServer>

namespace pos::sandbox {

class LoopbackPrinter : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackPrinter(QString outputDir, QObject *parent = nullptr);

    // Listens on 127.0.0.1 (0: any free port); returns the port, 0 on failure.
    quint16 listen(quint16 port);
    quint16 port() const;
    const QString &outputDir() const { return m_outputDir; }
    int documentsSaved() const { return m_saved; }

signals:
    void documentSaved(const QString &fileName);

private:
    void accept();

    QTcpServer m_server;
    QString m_outputDir;
    int m_saved = 0;
};

} // namespace pos::sandbox
