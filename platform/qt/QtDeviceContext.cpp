/*
 * Draws text, fills, lines and bitmaps for a canvas through a QPainter and answers its font
 * measurements. A logical font is turned into a TQtFont, which holds the Qt font, its metrics and
 * a glyph and advance for each code page byte; it lives in the font handle's backend data, and the
 * context keeps a pointer to it until FontChanged. Text goes from TextOut through ExtTextOut to
 * DrawRun, which places glyphs straight from those tables. Bitmaps are converted to QImage and
 * cached in the same way. Without a painter a context still measures, but draws nothing.
 */
#include "platform/qt/QtDeviceContext.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"

// ---- fonts -----------------------------------------------------------------

namespace {

constexpr int DefaultPixelSize = 13;

QColor ToQColor(TColor C) {
    TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Passes sizes, not corners: a QRect made from two corner points includes the second and would be
// one pixel larger each way.
QRect ToQRect(const TRect& R) {
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

QString FaceName(const TLogFont& LF) {
    QString name;
    // A name that fills all LF_FACESIZE bytes has no terminating zero, so the length is checked
    // first.
    for (int i = 0; i < LF_FACESIZE && LF.lfFaceName[i]; ++i)
        name += QChar(char16_t(UnicodeFromCodePage(static_cast<unsigned char>(LF.lfFaceName[i]))));
    return name;
}

} // namespace

QFont QFontFromLogFont(const TLogFont& LF) {
    QFont f(FaceName(LF));
    // The low two bits hold the pitch; the bits above them hold the family and must be masked off.
    if ((LF.lfPitchAndFamily & 3) == FIXED_PITCH) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::Monospace);
    }
    // A weight of zero leaves the choice open and becomes 400, the normal weight.
    f.setWeight(QFont::Weight(std::clamp(LF.lfWeight ? int(LF.lfWeight) : 400, 1, 1000)));
    f.setItalic(LF.lfItalic != 0);
    f.setUnderline(LF.lfUnderline != 0);
    f.setStrikeOut(LF.lfStrikeOut != 0);
    // DrawRun adds up advances byte by byte, which leaves no room for adjustments between pairs.
    f.setKerning(false);
    if (LF.lfHeight < 0) {
        f.setPixelSize(-LF.lfHeight); // the character height
    } else if (LF.lfHeight > 0) {
        // The cell height: shrink the character height until the cell fits.
        f.setPixelSize(LF.lfHeight);
        // One proportional step: if 20 is asked and size 20 gives a cell of 24, the size becomes
        // 20 * 20 / 24 = 16. The lower bound of 1 matters because Qt refuses a pixel size of zero.
        int cell = QFontMetrics(f).height();
        if (cell > LF.lfHeight)
            f.setPixelSize(std::max(1, LF.lfHeight * LF.lfHeight / cell));
    } else {
        f.setPixelSize(DefaultPixelSize);
    }
    return f;
}

// Fills both tables so that index c belongs to byte c, which lets drawing and measuring look a
// byte up without converting it again.
void ReadByteGlyphs(const QRawFont& Raw, quint32 (&Glyphs)[256], qreal (&Advances)[256]) {
    QChar chars[256];
    for (int c = 0; c < 256; ++c)
        chars[c] = QChar(char16_t(UnicodeFromCodePage((unsigned char)c)));
    int count = 256;
    Raw.glyphIndexesForChars(chars, 256, Glyphs, &count);
    QPointF advances[256];
    Raw.advancesForGlyphIndexes(Glyphs, advances, 256);
    for (int c = 0; c < 256; ++c)
        Advances[c] = advances[c].x();
}

// A font as Qt draws it, with the glyph and advance of every byte.
struct TQtFont : TBackendData {
    explicit TQtFont(const TLogFont& LF)
        : Font(QFontFromLogFont(LF)), Metrics(Font), Ascent(Metrics.ascent()),
          Raw(QRawFont::fromFont(Font)) {
        // When Qt has no raw font, the tables stay zero and must not be used: DrawRun then draws
        // through QFont, and GetCharABCWidths fails.
        HasGlyphs = Raw.isValid();
        if (!HasGlyphs)
            return;
        ReadByteGlyphs(Raw, Glyphs, Advances);
    }

    // The order of these members matters: Metrics and Raw are built from Font, and Ascent from
    // Metrics.
    QFont Font;
    QFontMetrics Metrics;
    int Ascent;
    QRawFont Raw;
    bool HasGlyphs = false;
    quint32 Glyphs[256] = {};
    qreal Advances[256] = {};
};

// ---- TQtDeviceContext ------------------------------------------------------

TQtDeviceContext::TQtDeviceContext(QPainter* Painter) : FPainter(Painter) {}

TQtDeviceContext::~TQtDeviceContext() = default;

// Drops only this context's pointer; the TQtFont stays with its handle. Font() returns a set
// pointer without looking at CurrentFont(), so a change of font takes effect only through this
// call.
void TQtDeviceContext::FontChanged() {
    FFont = nullptr;
}

// Pens and brushes are kept per colour: making one allocates, sharing one does not.
const QPen& TQtDeviceContext::TextPen() {
    if (!FTextPen || FTextPenColor != TextColor()) {
        FTextPenColor = TextColor();
        FTextPen = QPen(ToQColor(FTextPenColor));
    }
    return *FTextPen;
}

// Holds a single brush, that of the last colour. A call with another colour overwrites what the
// returned reference shows, so use it at once.
const QBrush& TQtDeviceContext::Brush(TColor Color) {
    if (!FBrush || FBrushColor != Color) {
        FBrushColor = Color;
        FBrush = QBrush(ToQColor(Color));
    }
    return *FBrush;
}

TQtFont& TQtDeviceContext::Font() {
    if (FFont)
        return *FFont;
    // Never deleted, so no Qt font is destroyed while the process shuts down.
    static TQtFont* defaultFont = new TQtFont(EmptyLogFont());
    HFONT handle = CurrentFont();
    if (!handle)
        return *(FFont = defaultFont);
    std::unique_ptr<TBackendData>& data = handle->BackendData();
    // The cast fails both for empty data and for data of another type; either is replaced by a new
    // TQtFont.
    if (!dynamic_cast<TQtFont*>(data.get()))
        data = std::make_unique<TQtFont>(handle->LogFont());
    return *(FFont = static_cast<TQtFont*>(data.get()));
}

bool TQtDeviceContext::GetTextMetrics(TTextMetric& TM) {
    TQtFont& f = Font();
    const QFontMetrics& m = f.Metrics;
    TM = TTextMetric{};
    TM.tmHeight = m.height();
    TM.tmAscent = m.ascent();
    TM.tmDescent = m.descent();
    TM.tmInternalLeading = std::max(0, m.height() - f.Font.pixelSize());
    TM.tmExternalLeading = std::max(0, m.leading());
    TM.tmAveCharWidth = m.averageCharWidth();
    // A monospaced face may hold a few wider glyphs; it is still one cell per character.
    TM.tmMaxCharWidth = QFontInfo(f.Font).fixedPitch() ? TM.tmAveCharWidth : m.maxWidth();
    TM.tmWeight = f.Font.weight();
    TM.tmOverhang = 0;
    return true;
}

// Splits each advance into left bearing, ink width and the rest, which is negative when ink
// overhangs. The box is rounded outward: ink from -0.4 to 7.3 with advance 7 gives -1, 9 and -1,
// which still add up to 7. ABC needs Last - First + 1 entries.
bool TQtDeviceContext::GetCharABCWidths(unsigned First, unsigned Last, TABC* ABC) {
    TQtFont& f = Font();
    if (!f.HasGlyphs || Last < First || Last > 255)
        return false;
    for (unsigned c = First; c <= Last; ++c) {
        QRectF box = f.Raw.boundingRect(f.Glyphs[c]);
        int advance = int(std::lround(f.Advances[c]));
        int a = int(std::floor(box.left()));
        int b = int(std::ceil(box.right())) - a;
        ABC[c - First] = TABC{a, b, advance - a - b};
    }
    return true;
}

bool TQtDeviceContext::TextOut(int X, int Y, const char* Text, int Length) {
    return ExtTextOut(X, Y, 0, nullptr, Text, Length, nullptr);
}

bool TQtDeviceContext::ExtTextOut(int X, int Y, uint32_t Options, const TRect* Rect,
                                  const char* Text, int Length, const int* Advances) {
    if (!FPainter)
        return true;
    bool clipped = (Options & ETO_CLIPPED) && Rect;
    if (clipped && FClip) {
        // With a known clip, setting it and putting it back replaces the save and restore of the
        // whole painter state.
        FPainter->setClipRect(*FClip & ToQRect(*Rect));
    } else if (clipped) {
        FPainter->save();
        FPainter->setClipRect(ToQRect(*Rect), Qt::IntersectClip);
    }
    // The background comes before the text, and is filled even when Length is zero.
    if ((Options & ETO_OPAQUE) && Rect)
        FPainter->fillRect(ToQRect(*Rect), Brush(BkColor()));
    if (Length > 0)
        DrawRun(X, Y, Text, Length, Advances);
    if (clipped && FClip)
        FPainter->setClipRect(*FClip);
    else if (clipped)
        FPainter->restore();
    return true;
}

// FClip must match the painter's clip, because ExtTextOut puts the clip back from it.
void TQtDeviceContext::SetClip(const QRect& R) {
    FClip = R;
    if (FPainter)
        FPainter->setClipRect(R);
}

void TQtDeviceContext::DrawRun(int X, int Y, const char* Text, int Length, const int* Advances) {
    TQtFont& f = Font();
    if (!f.HasGlyphs) {
        DrawRunWithoutGlyphs(X, Y, Text, Length, Advances);
        return;
    }
    // 1. Take the lists back from the run, so that filling them reuses their storage.
    FRun.setGlyphIndexes(QList<quint32>());
    FRun.setPositions(QList<QPointF>());
    // 2. Glyphs and their origins, relative to the baseline at X.
    FGlyphs.resize(Length);
    FPositions.resize(Length);
    // Origins stay fractional: advances of 7.25 with an extra of 1 give 0, 8.25, 16.5. Advances
    // given by the caller are taken as they are, without the extra.
    qreal x = 0;
    for (int i = 0; i < Length; ++i) {
        unsigned char c = static_cast<unsigned char>(Text[i]);
        FGlyphs[i] = f.Glyphs[c];
        FPositions[i] = QPointF(x, 0);
        x += Advances ? qreal(Advances[i]) : f.Advances[c] + CharacterExtra();
    }
    // 3. One run in the text colour.
    FRun.setRawFont(f.Raw);
    // The run now shares these lists' storage instead of copying it, which is why step 1 must
    // release it before the next fill.
    FRun.setGlyphIndexes(FGlyphs);
    FRun.setPositions(FPositions);
    FRun.setUnderline(f.Font.underline());
    FRun.setStrikeOut(f.Font.strikeOut());
    FPainter->setPen(TextPen());
    // Y is the top of the cell, while Qt places glyphs by their baseline.
    FPainter->drawGlyphRun(QPointF(X, Y + f.Ascent), FRun);
}

// Draws each character on its own, so that the caller's advances and the extra spacing still
// decide where it stands.
void TQtDeviceContext::DrawRunWithoutGlyphs(int X, int Y, const char* Text, int Length,
                                            const int* Advances) {
    TQtFont& f = Font();
    FPainter->setFont(f.Font);
    FPainter->setPen(TextPen());
    int x = X;
    for (int i = 0; i < Length; ++i) {
        QChar c(char16_t(UnicodeFromCodePage(static_cast<unsigned char>(Text[i]))));
        FPainter->drawText(QPointF(x, Y + f.Metrics.ascent()), QString(c));
        x += Advances ? Advances[i] : f.Metrics.horizontalAdvance(c) + CharacterExtra();
    }
}

void TQtDeviceContext::FillRect(const TRect& R, TColor Color) {
    if (FPainter)
        FPainter->fillRect(ToQRect(R), Brush(Color));
}

// The pen position moves even when nothing is drawn, so it is read before the move.
void TQtDeviceContext::LineTo(int X, int Y) {
    TPoint from = PenPosition();
    TDeviceContextBase::MoveTo(X, Y);
    if (!FPainter || (from.X == X && from.Y == Y))
        return;
    // The end point itself is not drawn.
    int dx = X - from.X, dy = Y - from.Y;
    // Counts pixels along the longer axis, at least 1 here. From (0,0) to (4,2) it is 4, so the
    // line stops at (3, 1.5), one step short of the end.
    int steps = std::max(std::abs(dx), std::abs(dy));
    QPointF last(from.X + dx * qreal(steps - 1) / steps, from.Y + dy * qreal(steps - 1) / steps);
    FPainter->save();
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen, one pixel wide under any painter scale.
    FPainter->setPen(QPen(ToQColor(PenColor()), 0));
    // With one step the last point equals the first, so a point is drawn instead of a line without
    // length.
    if (steps == 1)
        FPainter->drawPoint(from.X, from.Y);
    else
        FPainter->drawLine(QPointF(from.X, from.Y), last);
    FPainter->restore();
}

namespace {

struct TQtImage : TBackendData {
    QImage Image;
};

// Converts pixel by pixel on first use and stores the image in the bitmap's backend data, which
// owns it; the returned reference lasts only as long as that data.
const QImage& ImageOf(const TBitmap& Bitmap) {
    std::unique_ptr<TBackendData>& data = Bitmap.BackendData();
    if (auto* cached = dynamic_cast<TQtImage*>(data.get()))
        return cached->Image;
    auto image = std::make_unique<TQtImage>();
    image->Image = QImage(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < Bitmap.Height(); ++y)
        for (int x = 0; x < Bitmap.Width(); ++x) {
            TColor c = Bitmap.Pixel(x, y);
            image->Image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    data = std::move(image);
    return static_cast<TQtImage*>(data.get())->Image;
}

} // namespace

void TQtDeviceContext::BitBlt(int X, int Y, int Width, int Height, const TBitmap& Source, int SrcX,
                              int SrcY) {
    if (FPainter && !Source.Empty())
        FPainter->drawImage(QPoint(X, Y), ImageOf(Source), QRect(SrcX, SrcY, Width, Height));
}

// Serves measuring without a window: the font calls need no painter, and text output reports
// success without drawing.
std::unique_ptr<IDeviceContext> CreateQtScreenDC() {
    return std::make_unique<TQtDeviceContext>(nullptr);
}
