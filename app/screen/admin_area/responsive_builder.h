#pragma once

// The shared layout switch: one of three builders chosen by the available width (wide from 1100 logical pixels,
// medium from 600, narrow below). The chosen layout is built again when the width crosses into another band and
// whenever the owner asks (its data changed).

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pos {

class ResponsiveBuilder : public QWidget
{
    Q_OBJECT
public:
    enum class Band { narrow, medium, wide };
    // Given the available size; the builder returns a new widget that the switch then owns.
    using Builder = std::function<QWidget *(QSize constraints)>;

    ResponsiveBuilder(Builder narrow, Builder medium, Builder wide, QWidget *parent = nullptr);
    // Earlier layouts still waiting for their turn of the event loop go with it: none outlives its owner.
    ~ResponsiveBuilder() override;

    static Band bandFor(int width);
    Band band() const { return m_band; }
    // The layout shown now; null before the first build.
    QWidget *current() const { return m_current; }
    // Builds the layout of the current band again.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Builder m_narrow;
    Builder m_medium;
    Builder m_wide;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_current = nullptr;
    QList<QPointer<QWidget>> m_retired;
    Band m_band = Band::narrow;
};

} // namespace pos
