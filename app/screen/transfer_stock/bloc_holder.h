#pragma once

// Places one of the stock-transfer blocs above a screen: the route makes the holder a child of the screen it builds,
// and anything inside the screen finds the bloc through its parents. The bloc stays the route table's.

#include <QObject>

#include <stdexcept>

namespace pos {

class NoBlocHolder : public std::logic_error
{
public:
    NoBlocHolder()
        : std::logic_error("no stock-transfer bloc holder above this screen")
    {
    }
};

template<typename Bloc>
class BlocHolder : public QObject
{
public:
    BlocHolder(Bloc *bloc, QObject *parent)
        : QObject(parent)
        , m_bloc(bloc)
    {
    }
    Bloc *bloc() const { return m_bloc; }

    // The bloc of the nearest holder on the way up from `context` (itself, an ancestor or a direct child of one).
    static Bloc &of(const QObject *context)
    {
        for (const QObject *object = context; object != nullptr; object = object->parent()) {
            for (QObject *child : object->children()) {
                if (auto *holder = dynamic_cast<BlocHolder *>(child); holder && holder->m_bloc)
                    return *holder->m_bloc;
            }
        }
        throw NoBlocHolder();
    }

private:
    Bloc *m_bloc;
};

} // namespace pos
