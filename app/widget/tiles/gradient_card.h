#pragma once

// The plain menu tile: a fixed 200 by 150 card with its title centred in bold, which runs its action when tapped
// anywhere on it.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

namespace pos {

class GradientCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    // `title` may hold line breaks; each line is centred.
    GradientCard(QString title, std::function<void()> onTap, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QLabel *titleLabel() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tap();

    QString m_title;
    std::function<void()> m_onTap;
    QLabel *m_label = nullptr;
};

// A page whose body centres the tiles in wrapping rows, 20 apart, on a transparent background.
QWidget *makeTileMenuPage(const QList<GradientCard *> &tiles, QWidget *parent = nullptr);

} // namespace pos
