"""Reads an exported HTML page with Python's own HTML parser and prints, as JSON: the
charset it declares, the text of its <pre> without the line numbers, the classes of the
spans, and the rules of its style sheet."""
import json
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset = None
        self.text = []
        self.classes = []
        self.style = []
        self.stack = []
        self.in_pre = False
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        if tag == "pre":
            self.in_pre = True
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
        elif self.in_pre and "ln" not in self.stack:
            self.text.append(data)


raw = open(sys.argv[1], "rb").read()
page = Page()
page.feed(raw.decode("utf-8"))
page.close()
print(json.dumps({"charset": page.charset, "text": "".join(page.text),
                  "classes": sorted(set(page.classes)), "style": "".join(page.style)}))
