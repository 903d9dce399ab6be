// The desktop's clipboard and primary selection through QClipboard.
//
// Plain text is offered as Unicode text, converted from the document code page, and read
// back into it (what the code page cannot hold becomes its substitute). A registered
// format is offered beside it under its own MIME type, its bytes unchanged, so that
// another process of ours reads the block while other programs see only the text. Offered
// text, and copied text with its block, are made when the desktop (or this process) asks
// for them. Which formats the desktop holds is asked once after each change it reports, so
// that the menus, which ask at every refresh, do not wait on the desktop each time.
#pragma once

#include <QClipboard>
#include <QMetaObject>
#include <QString>
#include <map>
#include <memory>

#include "platform/Clipbrd.h"

class QMimeData;

// The MIME type of a registered format: the form Qt gives registered Windows formats.
QString QtMimeTypeOfFormat(unsigned Format);

class TQtClipboard : public IClipboard {
public:
    explicit TQtClipboard(QClipboard::Mode Mode);
    ~TQtClipboard() override;
    void Open() override;
    void Close() override;
    void Empty() override;
    bool HasFormat(unsigned Format) const override;
    bool SetData(unsigned Format, const std::string& Block) override;
    bool GetData(unsigned Format, std::string& Block) override;
    // Keeps Text once and makes each format from it when a reader asks.
    bool SetTextWithBlock(std::string Text, unsigned Format, char Head) override;
    void OfferText(std::shared_ptr<TTextOffer> Offer) override;

private:
    // What the desktop offers now, or what this operation set so far.
    const QMimeData* Current() const;

    // What the desktop held last time it was asked, per format; forgotten when it reports
    // a change, or this process changes it.
    void ForgetFormats() const { FKnownFormats.clear(); }

    QClipboard::Mode FMode;
    QMetaObject::Connection FChanged;
    mutable std::map<unsigned, bool> FKnownFormats;
    int FOpenDepth = 0;
    // Made by Empty, offered by the outermost Close.
    std::unique_ptr<QMimeData> FPending;
};
