"""Reads an exported HTML page with Python's own HTML parser and prints, as JSON: the
charset it declares, the text of its <pre> without the line numbers (less the one line
break a browser drops right after <pre>), the classes of the spans, the text as runs of
[class, text] ("" outside a span), and the rules of its style sheet.

Given a second file, the document's text in Windows-1252 with its lines ended by CR LF, it
also says whether the page's text is that text decoded ("source_matches"), and where they
part first when not ("difference")."""
import codecs
import json
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset = None
        self.text = []
        self.runs = []
        self.classes = []
        self.style = []
        self.stack = []
        self.in_pre = False
        self.pre_start = False
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        if tag == "pre":
            self.in_pre = True
            self.pre_start = True
        if tag == "style":
            self.in_style = True
        if tag == "span":
            self.stack.append(attrs.get("class", ""))
            self.classes.append(attrs.get("class", ""))

    def handle_endtag(self, tag):
        if tag == "pre":
            self.in_pre = False
        if tag == "style":
            self.in_style = False
        if tag == "span":
            self.stack.pop()

    def handle_data(self, data):
        if self.in_style:
            self.style.append(data)
            return
        if not self.in_pre:
            return
        if self.pre_start and data.startswith("\n"):
            data = data[1:]
        self.pre_start = False
        if "ln" in self.stack or not data:
            return
        self.text.append(data)
        cls = self.stack[-1] if self.stack else ""
        if self.runs and self.runs[-1][0] == cls:
            self.runs[-1][1] += data
        else:
            self.runs.append([cls, data])


# Windows-1252 leaves five bytes undefined; they stand for the C1 controls of their value.
codecs.register_error("c1", lambda e: (chr(e.object[e.start]), e.start + 1))


def pictured(text):
    """Control characters as the page shows them: their pictures."""
    out = []
    for c in text:
        if (c < " " and c not in "\t\n") or c == "\x7f":
            out.append("\u2421" if c == "\x7f" else chr(0x2400 + ord(c)))
        else:
            out.append(c)
    return "".join(out)


raw = open(sys.argv[1], "rb").read()
page = Page()
page.feed(raw.decode("utf-8"))
page.close()
result = {"charset": page.charset, "text": "".join(page.text),
          "classes": sorted(set(page.classes)), "runs": page.runs,
          "style": "".join(page.style)}
if len(sys.argv) > 2:
    source = open(sys.argv[2], "rb").read().decode("cp1252", "c1").replace("\r\n", "\n")
    source = pictured(source)
    text = result["text"]
    result["source_matches"] = text == source
    if text != source:
        at = next((i for i, (a, b) in enumerate(zip(text, source)) if a != b),
                  min(len(text), len(source)))
        result["difference"] = {"at": at, "page": text[at - 20:at + 20],
                                "source": source[at - 20:at + 20]}
print(json.dumps(result, ensure_ascii=False))
