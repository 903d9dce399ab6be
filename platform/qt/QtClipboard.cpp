#include "platform/qt/QtClipboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include "platform/CodePage.h"

QString QtMimeTypeOfFormat(unsigned Format) {
    return QString("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QString::fromStdString(ClipboardFormatName(Format)));
}

TQtClipboard::TQtClipboard(QClipboard::Mode Mode) : FMode(Mode) {}

TQtClipboard::~TQtClipboard() = default;

void TQtClipboard::Open() {
    ++FOpenDepth;
}

void TQtClipboard::Close() {
    if (FOpenDepth == 0 || --FOpenDepth > 0 || !FPending)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (FPending->formats().isEmpty()) {
        FPending.reset();
        clipboard->clear(FMode);
    } else {
        // The clipboard takes the data over.
        clipboard->setMimeData(FPending.release(), FMode);
    }
}

void TQtClipboard::Empty() {
    FPending = std::make_unique<QMimeData>();
}

const QMimeData* TQtClipboard::Current() const {
    return FPending ? FPending.get() : QGuiApplication::clipboard()->mimeData(FMode);
}

bool TQtClipboard::HasFormat(unsigned Format) const {
    const QMimeData* data = Current();
    if (!data)
        return false;
    if (Format == CF_TEXT)
        return data->hasText();
    std::string name = ClipboardFormatName(Format);
    return !name.empty() && data->hasFormat(QtMimeTypeOfFormat(Format));
}

bool TQtClipboard::SetData(unsigned Format, const std::string& Block) {
    if (!FPending)
        Empty();
    if (Format == CF_TEXT) {
        std::string text = Block.substr(0, Block.find('\0'));
        FPending->setText(QString::fromStdString(Utf8FromCodePage(text)));
        return true;
    }
    if (ClipboardFormatName(Format).empty())
        return false;
    FPending->setData(QtMimeTypeOfFormat(Format),
                      QByteArray(Block.data(), qsizetype(Block.size())));
    return true;
}

bool TQtClipboard::GetData(unsigned Format, std::string& Block) {
    const QMimeData* data = Current();
    if (!data || !HasFormat(Format))
        return false;
    if (Format == CF_TEXT) {
        Block = CodePageFromUtf8(data->text().toStdString()) + '\0';
        return true;
    }
    QByteArray bytes = data->data(QtMimeTypeOfFormat(Format));
    Block.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}
