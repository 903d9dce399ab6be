#include "platform/qt/QtClipboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "platform/CodePage.h"

namespace {

const char* const PlainText = "text/plain";
const char* const Utf8Text = "text/plain;charset=utf-8";

// Offered text as the desktop sees it: plain text whose bytes are made from the offer each
// time a reader asks. The clipboard owns it; when it lets it go, the offer is withdrawn.
class TOfferedMimeData : public QMimeData {
public:
    explicit TOfferedMimeData(std::shared_ptr<TTextOffer> Offer) : FOffer(std::move(Offer)) {
        FOffer->Take();
    }
    ~TOfferedMimeData() override { FOffer->Withdraw(); }
    const TTextOffer& Offer() const { return *FOffer; }
    QStringList formats() const override { return {PlainText, Utf8Text}; }
    bool hasFormat(const QString& MimeType) const override {
        return MimeType == PlainText || MimeType == Utf8Text;
    }

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override {
        if (!hasFormat(MimeType))
            return {};
        // The desktop's request comes through the event loop, where nothing may be thrown;
        // a text that cannot be made gives the reader none.
        try {
            std::string utf8 = Utf8FromCodePage(FOffer->Text());
            if (Type.id() == QMetaType::QString)
                return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            return QByteArray(utf8.data(), qsizetype(utf8.size()));
        } catch (...) {
            return {};
        }
    }

private:
    std::shared_ptr<TTextOffer> FOffer;
};

// Copied text with its block beside it, as the desktop sees it: the one copy of the text is
// kept, and each format's bytes are made from it when a reader asks, so that a large copy
// costs no conversion until it is pasted.
class TCopiedMimeData : public QMimeData {
public:
    TCopiedMimeData(std::string Text, QString BlockType, char Head)
        : FText(std::move(Text)), FBlockType(std::move(BlockType)), FHead(Head) {}
    const std::string& Text() const { return FText; }
    QStringList formats() const override { return {PlainText, Utf8Text, FBlockType}; }
    bool hasFormat(const QString& MimeType) const override {
        return MimeType == PlainText || MimeType == Utf8Text || MimeType == FBlockType;
    }

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override {
        // As for an offer: nothing may be thrown into the event loop.
        try {
            if (MimeType == FBlockType)
                return Block();
            if (!hasFormat(MimeType))
                return {};
            QByteArray utf8(qsizetype(Utf8SizeFromCodePage(FText)), Qt::Uninitialized);
            Utf8FromCodePageInto(FText, utf8.data());
            if (Type.id() == QMetaType::QString)
                return QString::fromUtf8(utf8);
            return utf8;
        } catch (...) {
            return {};
        }
    }

private:
    // The head, the text and its NUL.
    QByteArray Block() const {
        QByteArray block(qsizetype(FText.size() + 2), Qt::Uninitialized);
        block[0] = FHead;
        std::memcpy(block.data() + 1, FText.data(), FText.size());
        block[block.size() - 1] = '\0';
        return block;
    }

    std::string FText;
    QString FBlockType;
    char FHead;
};

} // namespace

QString QtMimeTypeOfFormat(unsigned Format) {
    return QString("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QString::fromStdString(ClipboardFormatName(Format)));
}

TQtClipboard::TQtClipboard(QClipboard::Mode Mode) : FMode(Mode) {
    FChanged = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                [this](QClipboard::Mode Changed) {
                                    if (Changed == FMode)
                                        ForgetFormats();
                                });
}

TQtClipboard::~TQtClipboard() {
    QObject::disconnect(FChanged);
}

void TQtClipboard::Open() {
    ++FOpenDepth;
}

void TQtClipboard::Close() {
    if (FOpenDepth == 0 || --FOpenDepth > 0 || !FPending)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    ForgetFormats();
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
    // What this operation set so far is at hand; the desktop's content is asked once.
    if (!FPending) {
        auto known = FKnownFormats.find(Format);
        if (known != FKnownFormats.end())
            return known->second;
    }
    const QMimeData* data = Current();
    bool has = false;
    if (data && Format == CF_TEXT)
        has = data->hasText();
    else if (data)
        has = !ClipboardFormatName(Format).empty() && data->hasFormat(QtMimeTypeOfFormat(Format));
    if (!FPending)
        FKnownFormats[Format] = has;
    return has;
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
    // Our own text is given as it is, with no way through Unicode.
    if (auto* copied = dynamic_cast<const TCopiedMimeData*>(data); copied && Format == CF_TEXT) {
        Block.reserve(copied->Text().size() + 1);
        Block.assign(copied->Text()).push_back('\0');
        return true;
    }
    if (auto* offered = dynamic_cast<const TOfferedMimeData*>(data); offered && Format == CF_TEXT) {
        Block = offered->Offer().Text() + '\0';
        return true;
    }
    if (Format == CF_TEXT) {
        Block = CodePageFromUtf8(data->text().toStdString()) + '\0';
        return true;
    }
    QByteArray bytes = data->data(QtMimeTypeOfFormat(Format));
    Block.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool TQtClipboard::SetTextWithBlock(std::string Text, unsigned Format, char Head) {
    if (ClipboardFormatName(Format).empty())
        return false;
    Open();
    // Close hands it to the desktop, which takes it over.
    FPending = std::make_unique<TCopiedMimeData>(std::move(Text), QtMimeTypeOfFormat(Format), Head);
    Close();
    return true;
}

void TQtClipboard::OfferText(std::shared_ptr<TTextOffer> Offer) {
    Open();
    // Close hands it to the desktop, which takes it over.
    FPending = std::make_unique<TOfferedMimeData>(std::move(Offer));
    Close();
}
