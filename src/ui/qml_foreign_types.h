#pragma once
// Qt types that the window's properties carry, declared to the QML module so that its tools
// know them: a list model can be named in a property declaration (`ItemModel`), and an image
// passes from the facade to the map image unchanged.

#include <QAbstractItemModel>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

struct ItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_NAMED_ELEMENT(ItemModel)
    QML_UNCREATABLE("A list model comes from the window.")
};

struct ImageForeign {
    Q_GADGET
    QML_FOREIGN(QImage)
    QML_ANONYMOUS
};

}  // namespace ostrel
