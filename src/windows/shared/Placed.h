#pragma once
// Makes a control at a fixed place in a window laid out by coordinates, named so that the rest
// of the program (and tests) can find it.

#include <QRect>
#include <QWidget>

namespace aberly {

template <typename W> W* placed(QWidget* parent, const char* name, QRect r) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(r);
    return w;
}

} // namespace aberly
