// The application's style: the platform's own, with its standard icons made once.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The base style makes a new icon each time one is asked for (every dialog's OK and Cancel
// buttons ask for theirs), and what it makes for them stays behind when the dialog goes:
// the memory grew with every dialog opened. Here each standard icon is made once.
class TQtStyle : public QProxyStyle {
public:
    explicit TQtStyle(QStyle* Base);
    QIcon standardIcon(StandardPixmap Pixmap, const QStyleOption* Option = nullptr,
                       const QWidget* Widget = nullptr) const override;

private:
    mutable QHash<int, QIcon> FIcons;
};

// Puts TQtStyle over the application's style (the one chosen with -style too).
void InstallQtStyle();
