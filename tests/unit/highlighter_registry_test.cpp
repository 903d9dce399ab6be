/*
 * Round-trips highlighter attributes through the registry and loads them from two palette layouts,
 * one string per attribute and one value per setting. A test fills HKEY_CURRENT_USER through At(),
 * loads a highlighter or a single attribute object by root key and path, and compares colours and
 * styles. Fill keeps its current key between calls, so using it directly acts on the key that At()
 * opened last. The closing test needs no registry and checks the field splitter and the truth rule
 * by themselves.
 */
#include <gtest/gtest.h>

#include "editor/kxHighlighter.h"
#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"

namespace {

const char* const Key = "Software\\Tarvo\\Highlighters\\UnrealScript2";

// Clears the registry before and after each test, because tests share paths such as "Legacy" and
// Key, and several begin by expecting that a key does not exist yet.
class HighlighterRegistry : public ::testing::Test {
protected:
    void SetUp() override { RegistryClear(); }
    void TearDown() override { RegistryClear(); }

    // Opens (creating) Path below HKEY_CURRENT_USER for filling.
    TRegistry& At(const std::string& Path) {
        // The leading backslash makes the path absolute. Without it a second call would open its
        // path below the key left open by the first.
        EXPECT_TRUE(Fill.OpenKey("\\" + Path, true));
        return Fill;
    }

    // Shared by all calls of At(), which return this same object: a later call moves the key under
    // a reference obtained earlier.
    TRegistry Fill{HKEY_CURRENT_USER};
};

// Bound by address as an OnChange handler, so it has to stay alive as long as the attribute can
// still fire.
struct TCounter {
    int Calls = 0;
    void Handle(TObject*) { ++Calls; }
};

} // namespace

// ---- own layout ----------------------------------------------------------------

TEST_F(HighlighterRegistry, SaveAndLoadGiveBackEveryAttribute) {
    TUnrealScriptParser2 saved(nullptr);
    saved.CommentAttri->SetForeground(clGray);
    saved.CommentAttri->SetStyle({fsItalic});
    saved.KeyAttri->SetForeground(clBlue);
    saved.KeyAttri->SetStyle({fsBold, fsStrikeOut});
    saved.SpaceAttri->SetBackground(clInfoBk);
    ASSERT_TRUE(saved.SaveToRegistry(HKEY_CURRENT_USER, Key));
    // The style is stored as a sum of bits: bold 1, italic 2, underline 4, strike-out 8. Bold with
    // strike-out gives 1 + 8 = 9.
    EXPECT_EQ(At(std::string(Key) + "\\Reserved word").ReadInteger("Style"), 9);
    EXPECT_EQ(At(std::string(Key) + "\\Space").ReadInteger("Background"), int32_t(clInfoBk));

    // A second highlighter starts from the default attributes, so the changed colours and styles
    // can reach it only through the registry.
    TUnrealScriptParser2 loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromRegistry(HKEY_CURRENT_USER, Key));
    for (int i = 0; i < saved.AttributeCount(); ++i) {
        SCOPED_TRACE(saved.Attribute(i)->Name());
        EXPECT_EQ(loaded.Attribute(i)->GetForeground(), saved.Attribute(i)->GetForeground());
        EXPECT_EQ(loaded.Attribute(i)->GetBackground(), saved.Attribute(i)->GetBackground());
        EXPECT_EQ(loaded.Attribute(i)->GetStyle(), saved.Attribute(i)->GetStyle());
    }
}

TEST_F(HighlighterRegistry, LoadStopsAtTheFirstAttributeWithoutASubkey) {
    // In name order: Comment, Documentation (missing), Identifier, ...
    At(std::string(Key) + "\\Comment").WriteInteger("Foreground", clGreen);
    // Identifier comes after the gap in name order. Its stored red must not arrive, which shows
    // that loading stops at the gap instead of skipping it.
    At(std::string(Key) + "\\Identifier").WriteInteger("Foreground", clRed);
    TUnrealScriptParser2 h(nullptr);
    EXPECT_FALSE(h.LoadFromRegistry(HKEY_CURRENT_USER, Key));
    // What was loaded before the stop is kept: a false result does not mean that the highlighter
    // is unchanged.
    EXPECT_EQ(h.CommentAttri->GetForeground(), clGreen);
    EXPECT_EQ(h.IdentifierAttri->GetForeground(), clWindowText);
    EXPECT_FALSE(h.LoadFromRegistry(HKEY_CURRENT_USER, "Software\\Nothing"));
}

TEST_F(HighlighterRegistry, AnAttributeLoadsOnlyTheValuesPresentAndRestoresTheCurrentKey) {
    // Style is the one value present, and 15 = 1 + 2 + 4 + 8 sets all four styles. The purple
    // foreground set below and the default background must survive the load.
    At("Colours\\Number").WriteInteger("Style", 15);
    TkxHighLightAttributes attr("Number");
    attr.SetForeground(clPurple);
    // A separate registry object, so that its current path shows what LoadFromRegistry leaves
    // behind. The attribute opens its subkey relative to "Colours" and has to return there, also
    // when the subkey is missing.
    TBetterRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Colours"));
    ASSERT_TRUE(attr.LoadFromRegistry(reg));
    EXPECT_EQ(reg.CurrentPath(), "Colours");
    EXPECT_EQ(attr.GetForeground(), clPurple);
    EXPECT_EQ(attr.GetBackground(), clWindow);
    EXPECT_EQ(attr.GetStyle(), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
    TkxHighLightAttributes missing("String");
    EXPECT_FALSE(missing.LoadFromRegistry(reg));
    EXPECT_EQ(reg.CurrentPath(), "Colours");
}

TEST_F(HighlighterRegistry, AValueOfTheWrongTypeReachesTheCaller) {
    At(std::string(Key) + "\\Comment").WriteString("Background", "white");
    TUnrealScriptParser2 h(nullptr);
    // A missing subkey gives false, but a value of the wrong type throws. The exception is caught
    // by hand to compare its message as well as its class.
    try {
        h.LoadFromRegistry(HKEY_CURRENT_USER, Key);
        FAIL() << "no exception";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), "Invalid data type for 'Background'");
    }
}

TEST_F(HighlighterRegistry, TheHighlighterWithDirectivesKeepsItsOwnAttributes) {
    const std::string key = "Software\\Tarvo\\Highlighters\\UnrealScript";
    TUnrealScriptParser saved(nullptr);
    saved.DirectiveAttri->SetForeground(clTeal);
    saved.DirectiveAttri->SetStyle({fsBold, fsUnderline});
    saved.IdentifierAttri->SetBackground(clInfoBk);
    saved.CommentAttri->SetStyle({fsItalic});
    ASSERT_TRUE(saved.SaveToRegistry(HKEY_CURRENT_USER, key));
    // Bold 1 + underline 4 = 5.
    EXPECT_EQ(At(key + "\\Directive").ReadInteger("Style"), 5);
    EXPECT_EQ(At(key + "\\Directive").ReadInteger("Foreground"), int32_t(clTeal));
    // The identifier attribute is stored under its name.
    EXPECT_EQ(At(key + "\\Assembler").ReadInteger("Background"), int32_t(clInfoBk));
    // Renaming that attribute would move its subkey, and settings saved under "Assembler" would no
    // longer be found.
    EXPECT_FALSE(Fill.KeyExists("\\" + key + "\\Identifier"));

    TUnrealScriptParser loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromRegistry(HKEY_CURRENT_USER, key));
    for (int i = 0; i < saved.AttributeCount(); ++i) {
        SCOPED_TRACE(saved.Attribute(i)->Name());
        EXPECT_EQ(loaded.Attribute(i)->GetForeground(), saved.Attribute(i)->GetForeground());
        EXPECT_EQ(loaded.Attribute(i)->GetBackground(), saved.Attribute(i)->GetBackground());
        EXPECT_EQ(loaded.Attribute(i)->GetStyle(), saved.Attribute(i)->GetStyle());
    }

    // The other highlighter's settings lack "Assembler", the first name in order.
    TUnrealScriptParser2 other(nullptr);
    // Key now holds a Comment subkey too, so the red set below would be overwritten if loading
    // went on past the missing "Assembler".
    ASSERT_TRUE(other.SaveToRegistry(HKEY_CURRENT_USER, Key));
    TUnrealScriptParser fromOther(nullptr);
    fromOther.CommentAttri->SetForeground(clRed);
    EXPECT_FALSE(fromOther.LoadFromRegistry(HKEY_CURRENT_USER, Key));
    EXPECT_EQ(fromOther.CommentAttri->GetForeground(), clRed) << "nothing after it is read";
}

// ---- palette layouts --------------------------------------------------------------

TEST_F(HighlighterRegistry, OneStringPerAttribute) {
    // Field 3 holds the style letters, of which only capitals count: "bUi" gives underline alone.
    // Field 4 is the default flag of the foreground and field 5 that of the background; "1" means
    // the default colour, otherwise fields 6 and 7 are palette indices from 0 to 15. The
    // background is applied first, then the foreground, then the style, and a failure keeps what
    // came before it. So "0,0,B,0,0,16,0" leaves a black background from index 0, while the silver
    // foreground and the strike-out stay.
    struct {
        const char* Value;
        bool Result;
        TColor Foreground;
        TColor Background;
        TFontStyles Style;
    } cases[] = {
        {"0,0,BI,0,1,12,3", true, clBlue, clWindow, {fsBold, fsItalic}},
        // field 7 is not read when field 5 is "1"
        {"0,0,U,1,1,x,y", true, clWindowText, clWindow, {fsUnderline}},
        {"x,y,bUi,0,0,15,0", true, clWhite, clBlack, {fsUnderline}},
        {",,,,,9,4", true, clRed, clNavy, {}},
        // fewer fields: the missing ones are empty, an empty index is no number
        {"0,0,B,1,1", true, clWindowText, clWindow, {fsBold}},
        {"0,0,B,0,1", false, clSilver, clWindow, {fsStrikeOut}},
        // outside the palette
        {"0,0,B,0,0,16,0", false, clSilver, clBlack, {fsStrikeOut}},
        {"0,0,B,0,0,0,-1", false, clSilver, clYellow, {fsStrikeOut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        At("Legacy").WriteString("Number", c.Value);
        TkxHighLightAttributes attr("Number");
        // The starting values differ from what a successful case expects, so a property that was
        // not written is noticed.
        attr.SetForeground(clSilver);
        attr.SetBackground(clYellow);
        attr.SetStyle({fsStrikeOut});
        // The last argument selects the layout: true reads one string per attribute, false reads
        // one value per setting from a subkey.
        EXPECT_EQ(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", true),
                  c.Result);
        EXPECT_EQ(attr.GetForeground(), c.Foreground);
        EXPECT_EQ(attr.GetBackground(), c.Background);
        EXPECT_EQ(attr.GetStyle(), c.Style);
    }
}

// Three failures in turn: no key, a key without the value, and a value stored as an integer
// instead of a string. Each returns false without throwing.
TEST_F(HighlighterRegistry, OneStringPerAttributeFailsWithoutItsKeyOrValue) {
    TkxHighLightAttributes attr("Number");
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", true));
    At("Legacy").WriteString("Other", "0,0,B,0,0,1,1");
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", true));
    At("Legacy").WriteInteger("Number", 5);
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", true));
    EXPECT_EQ(attr.GetForeground(), clWindowText);
}

namespace {

// Writes the complete set of seven values into the key R has open. The colours are integers and
// the flags are strings; a true default flag makes the loader ignore the matching colour index.
void WriteSettings(TRegistry& R, int Fg, int Bg, const char* Bold, const char* Italic,
                   const char* Underline, const char* DefFg, const char* DefBg) {
    R.WriteInteger("Foreground Color", Fg);
    R.WriteInteger("Background Color", Bg);
    R.WriteString("Bold", Bold);
    R.WriteString("Italic", Italic);
    R.WriteString("Underline", Underline);
    R.WriteString("Default Foreground", DefFg);
    R.WriteString("Default Background", DefBg);
}

} // namespace

// Flags follow IsSettingTrue, so "" and "no" count as true. In the first case bold is "false",
// italic "" and underline "no", which gives italic with underline; both default flags are false,
// so indices 12 and 14 give blue and aqua.
TEST_F(HighlighterRegistry, OneValuePerSetting) {
    struct {
        int Fg, Bg;
        const char *Bold, *Italic, *Underline, *DefFg, *DefBg;
        TColor Foreground, Background;
        TFontStyles Style;
    } cases[] = {
        {12, 14, "false", "", "no", "0", "FALSE", clBlue, clAqua, {fsItalic, fsUnderline}},
        {1, 2, "0", "FaLsE", "1", "TRUE", "", clWindowText, clWindow, {fsUnderline}},
        // the palette indices are not needed when the defaults are used
        {99, -5, "true", "0", "0", "1", "1", clWindowText, clWindow, {fsBold}},
    };
    for (const auto& c : cases) {
        WriteSettings(At("Legacy\\Number"), c.Fg, c.Bg, c.Bold, c.Italic, c.Underline, c.DefFg,
                      c.DefBg);
        TkxHighLightAttributes attr("Number");
        // The layout has no strike-out setting, so this style must be gone after the load: the
        // style is replaced, not added to.
        attr.SetStyle({fsStrikeOut});
        EXPECT_TRUE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", false));
        EXPECT_EQ(attr.GetForeground(), c.Foreground);
        EXPECT_EQ(attr.GetBackground(), c.Background);
        EXPECT_EQ(attr.GetStyle(), c.Style);
    }
}

TEST_F(HighlighterRegistry, OneValuePerSettingFailures) {
    TkxHighLightAttributes attr("Number");
    TCounter counter;
    // Counting changes shows that a failed load did not touch the attribute even briefly, which
    // comparing the values afterwards could miss.
    attr.OnChange = TNotifyEvent::Bind<&TCounter::Handle>(&counter);
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", false));

    // One value missing: nothing changes.
    WriteSettings(At("Legacy\\Number"), 12, 14, "1", "1", "1", "0", "0");
    // Fill still has Legacy\Number open from the At() call in the line before.
    Fill.DeleteValue("Default Background");
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", false));
    EXPECT_EQ(counter.Calls, 0);

    // A colour index stored as text.
    WriteSettings(At("Legacy\\Number"), 12, 14, "1", "1", "1", "0", "0");
    // Replaces the integer just written by a string of the same name. The type decides here,
    // although the text reads as a valid index.
    Fill.WriteString("Foreground Color", "12");
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", false));
    EXPECT_EQ(counter.Calls, 0);

    // A foreground outside the palette: the background read before it stays.
    WriteSettings(At("Legacy\\Number"), 16, 14, "1", "1", "1", "0", "0");
    // Index 14 has already been applied as aqua when index 16 fails, so this failure, unlike those
    // above, leaves a partial change.
    EXPECT_FALSE(attr.LoadFromLegacyRegistry(HKEY_CURRENT_USER, "Legacy", "Number", false));
    EXPECT_EQ(attr.GetBackground(), clAqua);
    EXPECT_EQ(attr.GetForeground(), clWindowText);
}

TEST_F(HighlighterRegistry, BothPaletteLayoutsLoadEveryAttributeOfTheHighlighterWithDirectives) {
    TUnrealScriptParser h(nullptr);
    for (int i = 0; i < h.AttributeCount(); ++i) {
        TkxHighLightAttributes* attr = h.Attribute(i);
        SCOPED_TRACE(attr->Name());
        // Foreground i and background 15 - i run through the palette from opposite ends, so
        // swapped fields would show. Both stay in range while the highlighter has at most 16
        // attributes.
        At("OneString").WriteString(attr->Name(), Format("0,0,U,0,0,%d,%d", i, 15 - i));
        WriteSettings(At("OneValue\\" + attr->Name()), i, 15 - i, "1", "0", "0", "0", "0");
        ASSERT_TRUE(
            attr->LoadFromLegacyRegistry(HKEY_CURRENT_USER, "OneString", attr->Name(), true));
        EXPECT_EQ(attr->GetForeground(), PaletteColors[i]);
        EXPECT_EQ(attr->GetBackground(), PaletteColors[15 - i]);
        EXPECT_EQ(attr->GetStyle(), TFontStyles{fsUnderline});
        // Undoes the foreground of the first load, so that the check below depends on the second
        // layout. The style needs no reset, since underline must turn into bold.
        attr->SetForeground(clWindowText);
        ASSERT_TRUE(
            attr->LoadFromLegacyRegistry(HKEY_CURRENT_USER, "OneValue", attr->Name(), false));
        EXPECT_EQ(attr->GetForeground(), PaletteColors[i]);
        EXPECT_EQ(attr->GetStyle(), TFontStyles{fsBold});
    }
}

TEST(PaletteHelpers, NextFieldAndIsSettingTrue) {
    // Each call cuts the first field and its comma off s: after "a" the rest is ",b c,", then "b
    // c,", then nothing. An exhausted string goes on giving empty fields, so a missing field
    // cannot be told from an empty one.
    std::string s = "a,,b c,";
    EXPECT_EQ(NextField(s), "a");
    EXPECT_EQ(NextField(s), "");
    EXPECT_EQ(NextField(s), "b c");
    EXPECT_EQ(NextField(s), "");
    EXPECT_EQ(NextField(s), "");
    EXPECT_EQ(s, "");

    // Everything is true except "0" and "false" in any letter case. The text is compared whole and
    // untrimmed, so "00", " 0" and "FALSE " are true.
    for (const char* t : {"", "1", "true", "no", "00", " 0", "FALSE "})
        EXPECT_TRUE(IsSettingTrue(t)) << t;
    for (const char* f : {"0", "false", "FALSE", "fAlSe"})
        EXPECT_FALSE(IsSettingTrue(f)) << f;
}
