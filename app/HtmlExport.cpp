/*
 * Turns a range of the editor's lines into one HTML page whose colours come from the highlighter.
 * The main export walks the lines from the top, cuts each to its selected columns and wraps the
 * highlighter's tokens in spans. Along the way it records the attributes it meets, and from these
 * the style sheet is built once the body is complete, though it stands before the body in the
 * page. The highlighter is shared state: it is reset and then fed line after line in order.
 */
#include "app/HtmlExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "platform/CodePage.h"

namespace {

// A control character as its picture (U+2400 + C, U+2421 for DEL): HTML allows none in
// text, and the picture keeps it visible.
void AppendControlPicture(std::string& Out, unsigned char C) {
    // The result lies between U+2400 and U+2421, so it takes exactly three UTF-8 bytes: 0x01
    // becomes U+2401, written E2 90 81.
    char32_t picture = C == 0x7F ? 0x2421 : 0x2400 + C;
    Out += char(0xE0 | (picture >> 12));
    Out += char(0x80 | ((picture >> 6) & 0x3F));
    Out += char(0x80 | (picture & 0x3F));
}

// Working byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above,
// so none is taken for markup or a control character.
std::string Escaped(const std::string& Utf8) {
    std::string out;
    out.reserve(Utf8.size());
    for (char c : Utf8) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            AppendControlPicture(out, u);
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string CssColor(TColor Color) {
    TColor rgb = ColorToRGB(Color);
    // Room for "#", six hex digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(rgb), GetGValue(rgb),
                  GetBValue(rgb));
    return text;
}

// "Reserved Word" as a class name: "tk-reserved-word".
std::string ClassOf(const TkxHighLightAttributes* Attribute) {
    // The prefix already ends in a hyphen, so name.back() is valid from the start, and a run of
    // other characters adds a single hyphen.
    std::string name = "tk-";
    for (char c : Attribute->Name()) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            name += char(std::tolower(u));
        else if (name.back() != '-')
            name += '-';
    }
    return name;
}

std::string StyleSheet(const TkxCustomEdit& Editor,
                       const std::map<std::string, const TkxHighLightAttributes*>& Used) {
    std::string css = "body { margin: 0; background: " + CssColor(Editor.GetColor()) +
                      "; }\n"
                      "pre { margin: 0; padding: 4px; font-family: \"" +
                      Escaped(Utf8FromCodePage(Editor.Font()->GetName())) +
                      "\", monospace; tab-size: " + std::to_string(Editor.GetTabWidth()) +
                      "; color: " + CssColor(Editor.Font()->GetColor()) + "; }\n" +
                      ".ln { color: #808080; user-select: none; }\n";
    // The map is sorted, so the rules come out in the order of their class names. A colour of
    // clNone writes no property, and the page's own colour shows.
    for (const auto& [name, attribute] : Used) {
        css += "." + name + " {";
        if (attribute->GetForeground() != clNone)
            css += " color: " + CssColor(attribute->GetForeground()) + ";";
        if (attribute->GetBackground() != clNone)
            css += " background: " + CssColor(attribute->GetBackground()) + ";";
        TFontStyles style = attribute->GetStyle();
        if (style.Contains(fsBold))
            css += " font-weight: bold;";
        if (style.Contains(fsItalic))
            css += " font-style: italic;";
        // Both decorations go into one property, since a second text-decoration would replace the
        // first.
        if (style.Contains(fsUnderline) || style.Contains(fsStrikeOut))
            css += std::string(" text-decoration:") +
                   (style.Contains(fsUnderline) ? " underline" : "") +
                   (style.Contains(fsStrikeOut) ? " line-through" : "") + ";";
        css += " }\n";
    }
    return css;
}

// The columns [First, Last) of line Y that the export takes.
void ColumnsOf(TSelectionMode Mode, TPoint From, TPoint To, int Y, int Length, int& First,
               int& Last) {
    // Columns are 1-based, so a whole line of 5 bytes is [1, 6).
    First = 1;
    Last = Length + 1;
    switch (Mode) {
    case smLine:
        return;
    case smColumn:
        // The two corners may come with either column first.
        First = std::min(From.X, To.X);
        Last = std::max(From.X, To.X);
        break;
    default:
        // Only the first and last line of a normal selection are cut, and lines between them stay
        // whole. On a single line both tests apply.
        if (Y == From.Y)
            First = From.X;
        if (Y == To.Y)
            Last = To.X;
    }
    // Positions past the end give an empty range: columns 8 to 12 of a 5-byte line become [6, 6).
    // Last never falls below First, so the caller's lengths are never negative.
    First = std::clamp(First, 1, Length + 1);
    Last = std::clamp(Last, First, Length + 1);
}

} // namespace

std::string ExportHtml(const TkxCustomEdit& Editor, TPoint From, TPoint To, TSelectionMode Mode,
                       const THtmlExportOptions& Options) {
    TkxEditList* lines = Editor.Lines();
    TkxCustomHighLighter* highlighter = Editor.GetHighLighter();
    // A selection that ends at the start of a line holds none of that line.
    if (Mode == smNormal && To.X <= 1 && To.Y > From.Y)
        To = Point(std::numeric_limits<int>::max(), To.Y - 1);
    // With no lines this is 0 and the loop below does not run. The inner max on the next line
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    int lastLine = std::clamp(To.Y, 0, lines->Count());
    int firstLine = std::clamp(From.Y, 1, std::max(lastLine, 1));
    // The digits of the highest number written, so shorter ones are padded to align: with 120 as
    // the last line, 7 gets two spaces before it. No number is longer, so the subtraction below
    // cannot wrap.
    int width = int(std::to_string(lastLine).size());
    std::map<std::string, const TkxHighLightAttributes*> used;
    std::string body;
    // The highlighter's state at a line comes from the lines before it, scanned here from
    // the top: the export never depends on states the editor has not brought up to date.
    if (highlighter)
        highlighter->ResetRange();
    for (int y = 1; y <= lastLine; ++y) {
        std::string_view view = lines->LineView(y - 1);
        std::string line(view);
        if (y < firstLine) {
            if (highlighter) {
                // Lines above the range are scanned only to carry the state on, and write nothing.
                highlighter->SetLine(line, y - 1);
                highlighter->SkipToLineEnd();
            }
            continue;
        }
        int first, last;
        ColumnsOf(Mode, From, To, y, int(line.size()), first, last);
        if (Options.LineNumbers) {
            std::string number = std::to_string(y);
            body += "<span class=\"ln\">" + std::string(size_t(width) - number.size(), ' ') +
                    number + " </span>";
        }
        // Text arrives in code page bytes and is converted only here, after the cut, because
        // columns count bytes of the line and UTF-8 may need more of them.
        auto emit = [&](const std::string& Text, const TkxHighLightAttributes* Attribute) {
            if (Text.empty())
                return;
            std::string text = Escaped(Utf8FromCodePage(Text));
            if (!Attribute) {
                body += text;
                return;
            }
            std::string name = ClassOf(Attribute);
            // Repeated tokens of a class leave the entry as it is.
            used.emplace(name, Attribute);
            body += "<span class=\"" + name + "\">" + text + "</span>";
        };
        if (!highlighter) {
            emit(line.substr(size_t(first - 1), size_t(last - first)), nullptr);
        } else {
            highlighter->SetLine(line, y - 1);
            // Tokens are read to the end of the line even past the last column, so that the next
            // line starts from the right state.
            while (!highlighter->GetEol()) {
                int start = highlighter->GetTokenPos() + 1; // 1-based column
                std::string token = highlighter->GetToken();
                int end = start + int(token.size());
                // The part of the token inside the range: "function" in columns [5, 13) cut to [7,
                // 10) gives substr(2, 3), "nct".
                int from = std::max(start, first), to = std::min(end, last);
                if (from < to)
                    emit(token.substr(size_t(from - start), size_t(to - from)),
                         highlighter->GetTokenAttribute());
                highlighter->Next();
            }
        }
        body += "\n";
    }
    std::string title = Escaped(Options.Title);
    // The body must be finished by now, because StyleSheet writes rules only for the attributes
    // that were gathered with it.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
           "</title>\n<style>\n" + StyleSheet(Editor, used) +
           // The parser drops a line break straight after <pre>: this one, and not the text's
           // first empty line.
           "</style>\n</head>\n<body>\n<pre>\n" + body + "</pre>\n</body>\n</html>\n";
}

std::string ExportHtml(const TkxCustomEdit& Editor, const THtmlExportOptions& Options) {
    int last = Editor.LineCount();
    // The guard keeps an empty document from asking for line -1. The end point lies one past the
    // last byte, as To is not included.
    int length = last > 0 ? int(Editor.Lines()->LineView(last - 1).size()) : 0;
    return ExportHtml(Editor, Point(1, 1), Point(length + 1, last), smNormal, Options);
}
