#include "platform/qt/QtStyle.h"

#include <QApplication>
#include <QStyleFactory>

TQtStyle::TQtStyle(QStyle* Base) : QProxyStyle(Base) {}

QIcon TQtStyle::standardIcon(StandardPixmap Pixmap, const QStyleOption* Option,
                             const QWidget* Widget) const {
    // An option may ask for an icon of its own state; only the plain ones are kept.
    if (Option)
        return QProxyStyle::standardIcon(Pixmap, Option, Widget);
    auto found = FIcons.constFind(int(Pixmap));
    if (found != FIcons.constEnd())
        return *found;
    QIcon icon = QProxyStyle::standardIcon(Pixmap, nullptr, Widget);
    FIcons.insert(int(Pixmap), icon);
    return icon;
}

void InstallQtStyle() {
    if (dynamic_cast<TQtStyle*>(QApplication::style()))
        return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new TQtStyle(base));
}
