// A Qt object that may be what is telling us something now (its signal is running): it goes
// once that has returned, and its owner holds it no longer.
#pragma once

#include <QObject>

#include <memory>

namespace app {

template <class T> void DeleteLater(std::unique_ptr<T>& owned) {
    if (owned)
        owned.release()->deleteLater();
}

} // namespace app
