// The edit field: keys and their selections, undo in runs, the clipboard as UTF-8 both ways,
// limits in characters, pixels and by the listener, the password form, scrolling the text (a
// character wider than the field included), the mouse, blinking and the system caret.
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/tests/support/RecordingWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"
#include "platform/window/Caret.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Testing::RecordingFont;
using Vesk::WString;

// Key steps carry these as int, which is what Step::key holds, so the platform's key values are
// converted once here.
constexpr int kLeft = static_cast<int>(Platform::VK_LEFT);
constexpr int kRight = static_cast<int>(Platform::VK_RIGHT);
constexpr int kHome = static_cast<int>(Platform::VK_HOME);
constexpr int kEnd = static_cast<int>(Platform::VK_END);
constexpr int kBack = static_cast<int>(Platform::VK_BACK);
constexpr int kDelete = static_cast<int>(Platform::VK_DELETE);
constexpr int kEnter = static_cast<int>(Platform::VK_RETURN);
// The clipboard and undo commands reach the field as control characters, not as key presses. Each
// value is the letter's ASCII code less 0x40: C is 0x43 and gives 0x03, Z is 0x5A and gives 0x1A.
constexpr char16_t kCopy = 0x03;
constexpr char16_t kPaste = 0x16;
constexpr char16_t kCut = 0x18;
constexpr char16_t kUndo = 0x1A;

// Records what the field reports and answers its questions. A rule that is not set allows
// everything, so a test installs just the refusal it is about; the rule then stays in force until
// the test replaces it or ends.
class EditLog : public Vesk::EditListener
{
public:
    void TextEntered(int id, const WString& text) override
    {
        // The id is joined to the text so that one string comparison checks both.
        entered.push_back(std::to_string(id) + ":" + Narrow(text));
    }
    bool AllowKey(int, int key) override
    {
        // Logged before the rule is asked, so a refused key appears in the list as well.
        keys.push_back(key);
        // Calling an empty std::function throws, so it has to be tested first.
        return allowKey ? allowKey(key) : true;
    }
    bool AllowChar(int, char16_t c) override { return allowChar ? allowChar(c) : true; }
    bool AllowText(int, const WString& text) override { return allowText ? allowText(text) : true; }

    // Cuts each UTF-16 unit down to one byte; this is not UTF-8. U+00E9 becomes the single byte
    // E9, and anything above U+00FF would lose its high byte, so compare only low characters
    // through it.
    static std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

    std::vector<std::string> entered;
    std::vector<int> keys;
    std::function<bool(int)> allowKey;
    std::function<bool(char16_t)> allowChar;
    std::function<bool(const WString&)> allowText;
};

// One step of a test: a key (held modifiers named), or a typed text.
struct Step
{
    enum Kind
    {
        kKey,
        kText,
    } kind;
    // Read for kKey steps; a kText step leaves it 0 and uses text instead.
    int key = 0;
    bool shift = false;
    bool ctrl = false;
    WString text;
};

// Shift comes before ctrl, so ctrl+left alone is written Key(kLeft, false, true).
Step Key(int key, bool shift = false, bool ctrl = false)
{
    return Step{Step::kKey, key, shift, ctrl, {}};
}
Step Type(const WString& text)
{
    return Step{Step::kText, 0, false, false, text};
}
// A text step of one character with Control held around it, which is how the field is given kCopy,
// kPaste, kCut and kUndo.
Step Ctrl(char16_t c)
{
    return Step{Step::kText, 0, false, true, WString(1, c)};
}

// One focused field of id 5 in a widget manager. The tests drive it through the manager's input
// calls and then read the field's members directly.
class EditTest : public Testing::WidgetTreeTest
{
protected:
    EditTest() : font(7, 12, 16), edit(5, &listener)
    {
        edit.SetFont(&font);
        edit.Resize(10, 10, 300, 24);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
    }
    // The field is a member here while the manager comes from the base class and outlives it, so
    // the manager has to let go of the field before it is destroyed.
    ~EditTest() override { manager.RemoveAllWidgets(); }

    // Modifiers go down before the step and come up after it, so none is still held when the next
    // step starts. A key step sends no character and a text step sends no key press: Key('A')
    // therefore cannot insert an "a".
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
        {
            if (step.shift)
                manager.KeyDown(Vesk::kKeyShift);
            if (step.ctrl)
                manager.KeyDown(Vesk::kKeyControl);
            if (step.kind == Step::kKey)
            {
                manager.KeyDown(step.key);
                manager.KeyUp(step.key);
            }
            else
            {
                // Goes by UTF-16 units, so a character outside the basic plane arrives as two
                // KeyChar calls, one for each surrogate.
                for (char16_t c : step.text)
                    manager.KeyChar(c);
            }
            if (step.ctrl)
                manager.KeyUp(Vesk::kKeyControl);
            if (step.shift)
                manager.KeyUp(Vesk::kKeyShift);
        }
    }

    // Puts the field in a known state; a hilite of -1 means no selection. The positions are
    // written after SetText because that call can set the caret and the selection itself.
    void Start(const WString& text, int cursor, int hilite = -1)
    {
        edit.SetText(text);
        edit.cursorPos = cursor;
        edit.hilitePos = hilite;
        // No caret position is negative, so the first edit of a case is not taken as a
        // continuation of the run before it.
        edit.lastModifyIdx = -5;
    }

    void PutOnClipboard(const std::string& utf8) { app.CopyToClipboard(utf8); }
    // The field's own copy of the font.
    RecordingFont& FieldFont() { return *static_cast<RecordingFont*>(edit.font); }

    // The order matters: the font and the listener are built before the field that is given their
    // addresses, and destroyed after it.
    RecordingFont font;
    EditLog listener;
    Vesk::EditWidget edit;
};

TEST_F(EditTest, KeysMoveTheCaretAndMakeSelections)
{
    struct Case
    {
        const char* name;
        const char16_t* start;
        int cursor;
        // The fixed end of the selection, which may lie on either side of the caret. Shift+left
        // twice from 4 moves the caret to 2 and leaves this at 4.
        int hilite;
        std::vector<Step> steps;
        const char16_t* text;
        int cursorAfter;
        int hiliteAfter;
    };
    const std::vector<Case> cases = {
        {"left", u"abc", 2, -1, {Key(kLeft)}, u"abc", 1, -1},
        {"left at the start", u"abc", 0, -1, {Key(kLeft)}, u"abc", 0, -1},
        {"right at the end", u"abc", 3, -1, {Key(kRight)}, u"abc", 3, -1},
        {"home and end", u"abcdef", 3, -1, {Key(kHome)}, u"abcdef", 0, -1},
        {"end", u"abcdef", 3, -1, {Key(kEnd)}, u"abcdef", 6, -1},
        {"shift+left selects", u"abcdef", 4, -1, {Key(kLeft, true), Key(kLeft, true)}, u"abcdef", 2, 4},
        {"shift+home", u"abcdef", 4, -1, {Key(kHome, true)}, u"abcdef", 0, 4},
        {"left ends a selection at its start", u"abcdef", 4, 1, {Key(kLeft)}, u"abcdef", 1, -1},
        {"right ends a selection at its end", u"abcdef", 1, 4, {Key(kRight)}, u"abcdef", 4, -1},
        {"ctrl+left from the end", u"abc def", 7, -1, {Key(kLeft, false, true)}, u"abc def", 4, -1},
        {"ctrl+left twice",
         u"abc def",
         7,
         -1,
         {Key(kLeft, false, true), Key(kLeft, false, true)},
         u"abc def",
         0,
         -1},
        {"ctrl+right from the start", u"abc def", 0, -1, {Key(kRight, false, true)}, u"abc def", 4, -1},
        {"ctrl+right in the last word", u"abc def", 5, -1, {Key(kRight, false, true)}, u"abc def", 7, -1},
        {"cyrillic is a word",
         u"\u0414\u0430 \u043D\u0435\u0442",
         5,
         -1,
         {Key(kLeft, false, true)},
         u"\u0414\u0430 \u043D\u0435\u0442",
         3,
         -1},
        {"backspace", u"abc", 2, -1, {Key(kBack)}, u"ac", 1, -1},
        {"backspace at the start", u"abc", 0, -1, {Key(kBack)}, u"abc", 0, -1},
        {"backspace a selection", u"abcdef", 1, 4, {Key(kBack)}, u"aef", 1, -1},
        {"delete", u"abc", 1, -1, {Key(kDelete)}, u"ac", 1, -1},
        {"delete at the end", u"abc", 3, -1, {Key(kDelete)}, u"abc", 3, -1},
        {"delete a selection", u"abcdef", 4, 1, {Key(kDelete)}, u"aef", 1, -1},
        {"typing replaces the selection", u"abcdef", 1, 5, {Type(u"XY")}, u"aXYf", 3, -1},
        {"typing inserts", u"ad", 1, -1, {Type(u"bc")}, u"abcd", 3, -1},
        {"a refused control character keeps the selection",
         u"abcdef",
         1,
         5,
         {Type(u"\x01")},
         u"abcdef",
         1,
         5},
        {"a character of no width is refused", u"ab", 1, -1, {Type(u"\u200B")}, u"ab", 1, -1},
        {"past the wide limit", u"ab", 1, -1, {Type(u"\uFF01")}, u"ab", 1, -1},
        {"an unknown key keeps the selection", u"abc", 1, 2, {Key(0x70)}, u"abc", 1, 2},
    };
    // Set on the field's copy; changing the fixture's own font after SetFont would not reach the
    // field.
    FieldFont().widths[u'\u200B'] = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The field is shared by the whole table, so each case sets text, caret and selection
        // anew.
        Start(c.start, c.cursor, c.hilite);
        Run(c.steps);
        EXPECT_EQ(edit.text, WString(c.text));
        EXPECT_EQ(edit.cursorPos, c.cursorAfter);
        EXPECT_EQ(edit.hilitePos, c.hiliteAfter);
    }
}

TEST_F(EditTest, LettersArriveAsCharactersAndTheListenerMayRefuseKeys)
{
    Start(u"", 0);
    Run({Key('A'), Key('Z'), Key('5'), Key(kHome)});
    // The presses of A and Z are not put to AllowKey, since letters are expected as characters;
    // the digit and Home are.
    EXPECT_EQ(listener.keys, (std::vector<int>{'5', kHome}));
    EXPECT_EQ(edit.text, u"");

    listener.allowKey = [](int key) { return key != kBack; };
    Start(u"abc", 3);
    Run({Key(kBack)});
    EXPECT_EQ(edit.text, u"abc");
    listener.allowChar = [](char16_t c) { return c != u'x'; };
    // Characters are judged one by one: the x is dropped while a and b still go in after "abc",
    // where the refused backspace left the caret.
    Run({Type(u"axb")});
    EXPECT_EQ(edit.text, u"abcab");

    // Narrow characters only, when the application does not take wide ones.
    app.acceptWideChars = false;
    Start(u"", 0);
    // U+007F passes and U+00E9 does not, so with wide characters off the limit falls somewhere
    // between the two.
    Run({Type(u"a\u00E9\u007F")});
    EXPECT_EQ(edit.text, u"a\u007F");
    app.acceptWideChars = true;
    Run({Type(u"\u00E9")});
    EXPECT_EQ(edit.text, u"a\u007F\u00E9");

    Run({Key(kEnter)});
    EXPECT_EQ(listener.entered, (std::vector<std::string>{"5:a\x7F\xE9"}));
}

TEST_F(EditTest, UndoTakesBackARunOfTypingInOneStep)
{
    Start(u"", 0);
    Run({Type(u"abc"), Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"");
    EXPECT_EQ(edit.cursorPos, 0);
    Run({Ctrl(kUndo)}); // twice: back to the text
    EXPECT_EQ(edit.text, u"abc");
    EXPECT_EQ(edit.cursorPos, 3);

    // Typing, moving the caret, typing again: two steps; the undo keeps only the last.
    Start(u"", 0);
    // The text goes "ab", then "aXb" with the caret at 2. The caret move ended the first run, so
    // the undo removes X alone and puts the caret back at 1.
    Run({Type(u"ab"), Key(kLeft), Type(u"X"), Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"ab");
    EXPECT_EQ(edit.cursorPos, 1);

    // A run of deleting is one step too.
    Start(u"abcdef", 6);
    Run({Key(kBack), Key(kBack), Key(kBack), Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"abcdef");
    Start(u"abcdef", 0);
    // Delete leaves the caret where it is while backspace moves it, so joining the steps into a
    // run has to work for both.
    Run({Key(kDelete), Key(kDelete), Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"abcdef");

    // A refused text is taken back and leaves the undo as it was.
    Start(u"", 0);
    Run({Type(u"abc")});
    // The rule is given the whole text as it would become: "abcd" has four characters and is
    // refused.
    listener.allowText = [](const WString& text) { return text.size() <= 3; };
    Run({Type(u"d")});
    EXPECT_EQ(edit.text, u"abc");
    EXPECT_EQ(edit.cursorPos, 3);
    // Goes back to the empty text from before "abc". Had the refused d been stored as an undo
    // step, the result would differ.
    Run({Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"");
}

TEST_F(EditTest, TheClipboardCarriesUtf8BothWays)
{
    // Copy keeps the selection; the clipboard gets the UTF-8 of the text.
    Start(u"Gr\u00FC\u00DF \u041F\u0440\u0438", 0, 8);
    // Eight characters become thirteen bytes, two for each of the five non-ASCII letters.
    Run({Ctrl(kCopy)});
    EXPECT_EQ(app.GetClipboard(), "Gr\xC3\xBC\xC3\x9F \xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(edit.hilitePos, 8);

    // Cut takes the selection out as well.
    Start(u"abcdef", 1, 4);
    Run({Ctrl(kCut)});
    EXPECT_EQ(app.GetClipboard(), "bcd");
    EXPECT_EQ(edit.text, u"aef");
    EXPECT_EQ(edit.cursorPos, 1);
    Run({Ctrl(kUndo)});
    EXPECT_EQ(edit.text, u"abcdef");

    // Without a selection nothing is copied.
    PutOnClipboard("kept");
    Start(u"abc", 1);
    Run({Ctrl(kCopy), Ctrl(kCut)});
    EXPECT_EQ(app.GetClipboard(), "kept");
    EXPECT_EQ(edit.text, u"abc");

    struct Case
    {
        const char* name;
        std::string clipboard;
        const char16_t* start;
        int cursor;
        int hilite;
        int maxChars;
        const char16_t* text;
        int cursorAfter;
    };
    // The cow takes four bytes in UTF-8 but two UTF-16 units, so the caret ends at 1 + 1 + 2 = 4.
    // The literal with the zero-width space is split because b is a hex digit and would otherwise
    // be read as part of the escape before it.
    const Case cases[] = {
        {"inserted at the caret", "XY", u"ab", 1, -1, -1, u"aXYb", 3},
        {"in place of the selection", "XY", u"abcd", 1, 3, -1, u"aXYd", 3},
        {"the first line only", "ab\r\ncd", u"", 0, -1, -1, u"ab", 2},
        {"a line feed ends it too", "ab\ncd", u"", 0, -1, -1, u"ab", 2},
        {"cut to the length limit", "123456789", u"", 0, -1, 5, u"12345", 5},
        {"any script", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x90\x84", u"", 0, -1, -1, u"\u00E9\u65E5\U0001F404", 4},
        {"characters of no width are left out",
         "a\xE2\x80\x8B"
         "b",
         u"", 0, -1, -1, u"ab", 2},
        {"an empty clipboard changes nothing", "", u"abc", 1, -1, -1, u"abc", 1},
    };
    FieldFont().widths[u'\u200B'] = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PutOnClipboard(c.clipboard);
        // Written for every case, -1 included, so the limit of 5 does not carry over to the cases
        // after it.
        edit.maxChars = c.maxChars;
        Start(c.start, c.cursor, c.hilite);
        Run({Ctrl(kPaste)});
        EXPECT_EQ(edit.text, WString(c.text));
        EXPECT_EQ(edit.cursorPos, c.cursorAfter);
    }
    edit.maxChars = -1;
    // A paste is filtered by character and not refused as a whole: "a1b2" loses its letters and
    // leaves "12".
    listener.allowChar = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    PutOnClipboard("a1b2");
    Start(u"", 0);
    Run({Ctrl(kPaste)});
    EXPECT_EQ(edit.text, u"12");
}

TEST_F(EditTest, ThePasswordFormShowsAndCopiesOnlyItsCharacter)
{
    edit.passwordChar = u'*';
    Start(u"secret", 0, 6);
    EXPECT_EQ(edit.GetDisplayString(), u"******");
    Run({Ctrl(kCopy)});
    EXPECT_EQ(app.GetClipboard(), "******");
    Start(u"secret", 2, 5);
    // The real text loses "cre", but the clipboard receives three stars, so the hidden characters
    // do not leave the field.
    Run({Ctrl(kCut)});
    EXPECT_EQ(app.GetClipboard(), "***");
    EXPECT_EQ(edit.text, u"set");
    EXPECT_EQ(edit.GetDisplayString(), u"***");
    // Words are not told apart in what is shown.
    Start(u"ab cd", 5);
    // In plain form the caret would stop at 3, before "cd"; here it goes all the way to 0.
    Run({Key(kLeft, false, true)});
    EXPECT_EQ(edit.cursorPos, 0);
    // The text stays the same, so this catches a display string kept from the earlier character.
    // The space is masked too.
    edit.passwordChar = u'#';
    EXPECT_EQ(edit.GetDisplayString(), u"#####");
}

TEST_F(EditTest, LimitsInCharactersAndPixels)
{
    edit.maxChars = 4;
    Start(u"", 0);
    Run({Type(u"abcdef")});
    EXPECT_EQ(edit.text, u"abcd");
    EXPECT_EQ(edit.cursorPos, 4);

    edit.maxChars = -1;
    // Four characters take 28 pixels and a fifth would make 35.
    edit.maxPixels = 30; // four characters of 7
    Start(u"", 0);
    Run({Type(u"abcdef")});
    EXPECT_EQ(edit.text, u"abcd");

    // A width-check font of wider characters limits first; one of its own limit too.
    RecordingFont wide(10);
    // Without a limit of its own this font is held to maxPixels. Three characters of 10 come to
    // exactly 30 and are accepted, so the limit is inclusive.
    edit.AddWidthCheckFont(&wide);
    Start(u"", 0);
    Run({Type(u"abcdef")});
    EXPECT_EQ(edit.text, u"abc");
    // Four characters take 40 in this font, within 45, and 28 in the field's font, within 30. A
    // fifth breaks both limits.
    edit.widthCheckList.back().second = 45;
    Start(u"", 0);
    Run({Type(u"abcdef")});
    EXPECT_EQ(edit.text, u"abcd");

    // A surrogate pair goes whole.
    edit.SetFont(&font);
    // After the a there is room for one more width of 7, where half of the pair might fit. A lone
    // surrogate must not stay in the text.
    edit.maxPixels = 14;
    Start(u"", 0);
    Run({Type(u"a\U0001F404")});
    EXPECT_EQ(edit.text, u"a");
}

TEST_F(EditTest, TheTextScrollsToKeepTheCaretInView)
{
    // 100 wide: 92 pixels of text, thirteen characters of 7 fit.
    edit.Resize(10, 10, 100, 24);
    Start(u"", 0);
    // leftPos is the index of the first character shown. Thirteen characters take 91 of the 92
    // pixels; from the fourteenth on, the view moves by one for each character typed.
    std::vector<int> lefts;
    for (int i = 0; i < 16; ++i)
    {
        Run({Type(u"x")});
        lefts.push_back(edit.leftPos);
    }
    EXPECT_EQ(lefts, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    Run({Key(kHome)});
    EXPECT_EQ(edit.leftPos, 0);
    // A big jump moves by ten.
    Start(WString(30, u'x'), 30);
    // Puts the caret far out of view. With 7 pixels a character, 30 need 210, after one jump 20
    // need 140, and after the second 10 need 70, which fits: leftPos ends at 20.
    edit.leftPos = 0;
    Run({Key(kEnd)});
    EXPECT_EQ(edit.leftPos, 20);
    // With false the scroll position is kept; with true, below, the view returns to the start and
    // the text is selected.
    edit.SetText(WString(30, u'x'), false);
    EXPECT_EQ(edit.leftPos, 20);
    edit.SetText(u"short", true);
    EXPECT_EQ(edit.leftPos, 0);
    EXPECT_EQ(edit.hilitePos, 0); // the whole text is selected
    EXPECT_EQ(edit.cursorPos, 5);

    // A character wider than the field: the view cannot move on, and does not try for ever.
    FieldFont().widths[u'W'] = 150;
    // At 150 pixels no position shows the W whole, and the view does not scroll past the character
    // before the caret: it stays at 0 with one W and reaches 1 with two.
    Start(u"", 0);
    Run({Type(u"W")});
    EXPECT_EQ(edit.text, u"W");
    EXPECT_EQ(edit.leftPos, 0);
    Run({Type(u"W")});
    EXPECT_EQ(edit.leftPos, 1);
}

TEST_F(EditTest, TheMouseSetsTheCaretAndSelects)
{
    Start(u"abc def", 0);
    edit.SetText(u"abc def");
    // x is relative to the field. The first character spans 4 to 11 with its middle at 7.5, so 7
    // gives 0 and 8 gives 1; the second has its middle at 14.5. Points beyond either end give the
    // nearest end of the text.
    struct Case
    {
        int x;
        int cursor;
    };
    // The text starts at 4; past a character's middle (and a pixel) the caret goes after it.
    for (Case c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{14, 1}, Case{15, 2}, Case{300, 7}})
        EXPECT_EQ(edit.GetCharAt(c.x, 5), c.cursor) << c.x;

    // The manager takes window coordinates, so the field's left edge of 10 is added to the
    // position inside the field.
    manager.MouseMove(10 + 9, 15);
    manager.MouseDown(10 + 9, 15, 1);
    EXPECT_EQ(edit.cursorPos, 1);
    EXPECT_EQ(edit.hilitePos, -1);
    // Selecting starts with the move, not the press. The fixed end becomes the pressed position 1,
    // and x 30 lies past the middle of the fourth character (28.5), so the caret goes to 4.
    manager.MouseMove(10 + 30, 15);
    EXPECT_EQ(edit.hilitePos, 1);
    EXPECT_EQ(edit.cursorPos, 4);
    manager.MouseUp(10 + 30, 15, 1);
    EXPECT_TRUE(edit.HasSelection());

    // A click without a drag leaves no selection; a double click takes the word.
    manager.MouseDown(10 + 9, 15, 1);
    manager.MouseUp(10 + 9, 15, 1);
    EXPECT_FALSE(edit.HasSelection());
    // x 40 falls in the character at index 5. The selection covers the word from 4 to 7 with the
    // caret at its end.
    manager.MouseDown(10 + 40, 15, 2); // in "def"
    manager.MouseUp(10 + 40, 15, 2);
    EXPECT_EQ(edit.hilitePos, 4);
    EXPECT_EQ(edit.cursorPos, 7);

    // Outside the field first, so that the change to the text cursor is seen on entering it.
    manager.MouseMove(400, 400);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorPointer);
    manager.MouseMove(20, 15);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorText);
}

TEST_F(EditTest, TheCaretBlinksWhileFocusedAndTheSystemCaretFollows)
{
    ASSERT_TRUE(edit.hasFocus);
    EXPECT_TRUE(edit.showingCursor);
    int flips = 0;
    bool phase = edit.showingCursor;
    // Three full blink periods of 41 updates. The check inside also fixes when the caret flips: on
    // updates 41, 82 and 123.
    for (int i = 0; i < 41 * 3; ++i)
    {
        manager.UpdateFrame();
        if (edit.showingCursor != phase)
        {
            ++flips;
            phase = edit.showingCursor;
            EXPECT_EQ((i + 1) % 41, 0) << i;
        }
    }
    EXPECT_EQ(flips, 3);
    // A key that moves the caret shows it at once.
    edit.showingCursor = false;
    Start(u"ab", 2);
    Run({Key(kLeft)});
    EXPECT_TRUE(edit.showingCursor);
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit.showingCursor);

    // On a tablet the system caret stands at the field, kept inside the window, while the field
    // has the focus.
    Platform::WNDCLASSEXW windowClass;
    // The system caret belongs to a window, so a real one is made; default message handling is
    // enough for it.
    windowClass.lpfnWndProc = Platform::DefWindowProcW;
    windowClass.lpszClassName = u"EditCaretWindow";
    Platform::RegisterClassExW(&windowClass);
    Platform::HWND window = Platform::CreateWindowExW(0, u"EditCaretWindow", u"", Platform::WS_POPUP, 0, 0,
                                                      800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Set while the field is without focus, because gaining the focus is what brings up the system
    // caret.
    app.mainWindow = window;
    app.isTabletPC = true;
    app.width = 800;
    app.height = 600;
    // Left of the window and below it: the caret is held 10 pixels inside the edges, at x 10 and y
    // 600 - 10 = 590.
    edit.Move(-50, 700);
    manager.SetFocus(&edit);
    Platform::POINT caret;
    ASSERT_TRUE(Platform::GetCaretPos(&caret));
    EXPECT_EQ(caret.x, 10);
    EXPECT_EQ(caret.y, 590);
    edit.Move(100, 50);
    // Gives the field an update in which to bring the caret to its new place.
    manager.UpdateFrame();
    ASSERT_TRUE(Platform::GetCaretPos(&caret));
    EXPECT_EQ(caret.x, 100);
    EXPECT_EQ(caret.y, 50);
    manager.SetFocus(nullptr);
    EXPECT_FALSE(Platform::GetCaretPos(&caret));
    app.isTabletPC = false;
    // Cleared before the window is destroyed, so the application holds no dead handle when the
    // fixture removes the field.
    app.mainWindow = nullptr;
    Platform::DestroyWindow(window);
}

TEST_F(EditTest, DrawsTheCaretAndTheSelectionInTheirColours)
{
    Start(u"abcdef", 3);
    // Set by hand so that the drawing does not depend on the blink phase.
    edit.showingCursor = true;
    auto image = Testing::MakeFilled(300, 24, 0xFF000000);
    Vesk::Graphics g(image.get());
    edit.Draw(&g);
    // A reference to the list the font keeps filling. Each Draw adds two calls, so the second call
    // of the later draws is found at 3, 5 and 7.
    const auto& calls = *static_cast<RecordingFont*>(edit.font)->calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 4);
    EXPECT_EQ(calls[0].y, 12 + (24 - 16) / 2);
    EXPECT_EQ(calls[0].clip, Vesk::Rect<int>(4, 0, 292, 24));
    // The text is drawn once whole and then again clipped to the caret, in the selected colour.
    // Three characters of 7 put the caret 21 past the margin of 4.
    EXPECT_EQ(calls[1].clip, Vesk::Rect<int>(4 + 21, 4, 2, 16)); // the caret, 2 wide
    EXPECT_EQ(calls[1].color, edit.GetColor(Vesk::kEditColorSelectText));
    EXPECT_EQ(Testing::PixelOf(*image, 25, 10), 0xFF000000u); // the caret in colour 3
    EXPECT_EQ(Testing::PixelOf(*image, 30, 10), 0xFFFFFFFFu); // the background

    // A selection from the caret to its other end.
    edit.hilitePos = 5;
    // The band covers the characters at 3 and 4, so it is 14 wide.
    edit.Draw(&g);
    EXPECT_EQ(calls[3].clip, Vesk::Rect<int>(4 + 21, 4, 14, 16));
    // Without the focus, no band and the text colour.
    manager.SetFocus(nullptr);
    edit.Draw(&g);
    EXPECT_EQ(calls[5].color, edit.GetColor(Vesk::kEditColorText));
    // Brings the selected colour back although the field is still without focus.
    edit.drawSelOverride = true;
    edit.Draw(&g);
    EXPECT_EQ(calls[7].color, edit.GetColor(Vesk::kEditColorSelectText));
}

} // namespace
