// The Qt device context: draws on a QPainter, or only measures when it has none.
//
// Fonts are realised as QFont with their raw font and per-byte glyph table, kept with the
// font handle. Text is 8-bit Windows-1252 and becomes Unicode only here. ExtTextOut puts
// every character exactly at its advance (glyph runs), so fixed cells stay fixed whatever
// the glyph widths. The background mode is transparent: only ETO_OPAQUE fills.
#pragma once

#include <QBrush>
#include <QGlyphRun>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <memory>
#include <optional>

#include "platform/CodePage.h"
#include "platform/DeviceContext.h"

class QPainter;
class QFont;
struct TQtFont;

class TQtDeviceContext : public TDeviceContextBase {
public:
    // Painter may be nullptr: a measuring context (the screen's).
    explicit TQtDeviceContext(QPainter* Painter);
    ~TQtDeviceContext() override;

    bool GetTextMetrics(TTextMetric& TM) override;
    bool GetCharABCWidths(unsigned First, unsigned Last, TABC* ABC) override;
    bool TextOut(int X, int Y, const char* Text, int Length) override;
    bool ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect, const char* Text, int Length,
                    const int* Advances) override;
    void FillRect(const TRect& R, TColor Color) override;
    void LineTo(int X, int Y) override;
    void BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source, int SrcX,
                int SrcY) override;

    QPainter* Painter() const { return FPainter; }
    // Clips the painter to R, and remembers it: a clipped text then narrows the clip and
    // sets it back, without saving the painter's whole state around it.
    void SetClip(const QRect& R);

protected:
    void FontChanged() override;

private:
    void DrawRun(int X, int Y, const char* Text, int Length, const int* Advances);
    void DrawRunWithoutGlyphs(int X, int Y, const char* Text, int Length, const int* Advances);
    TQtFont& Font();
    const QPen& TextPen();
    const QBrush& Brush(TColor Color);

    QPainter* FPainter;
    TQtFont* FFont = nullptr; // realisation of the selected font (owned by the font handle)
    // Kept between runs so that drawing reuses their storage.
    QList<quint32> FGlyphs;
    QList<QPointF> FPositions;
    QGlyphRun FRun;
    std::optional<QPen> FTextPen;
    TColor FTextPenColor = 0;
    std::optional<QBrush> FBrush;
    TColor FBrushColor = 0;
    std::optional<QRect> FClip;
};

// The QFont a font record stands for.
QFont QFontFromLogFont(const TLogFont& LF);

// The glyph and the advance of every byte of the code page in Raw, for drawing single-byte
// text without Qt's layout.
void ReadByteGlyphs(const QRawFont& Raw, quint32 (&Glyphs)[256], qreal (&Advances)[256]);

// The screen's device context (measuring only); the Qt backend's CreateScreenDC.
std::unique_ptr<IDeviceContext> CreateQtScreenDC();
