/*
 * Edits a Label's text through a caret index counted in bytes of _text. Key presses move the caret
 * or erase, key characters insert, and each edit marks bounds dirty for auto-sized boxes and fires
 * TEXT_CHANGED. Touches while ACTIVE place the caret through the font's hit test. Word moves, hit
 * tests and drawing all work on getDisplayedText, which in PASSWORD mode has one password
 * character per byte, so its indices line up with those of _text. applyStateStyle caches the font
 * size and caret image that drawIcons later uses to size and draw the caret.
 */
#include "ui/TextBox.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "graphics/SpriteBatch.h"
#include "ui/Form.h"

#include <algorithm>
#include <cstring>

namespace tessera
{

namespace
{

// Pairs each input mode's name with its value for the enumTable specialization below.
const EnumName inputModeNames[] = {{"TEXT", TextBox::TEXT}, {"PASSWORD", TextBox::PASSWORD}};

// These four are the only word separators for Ctrl moves and Ctrl erasing; any other byte,
// punctuation included, counts as part of a word.
bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

template <>
const EnumTable& enumTable<TextBox::InputMode>()
{
    // Built on the first call and kept for the rest of the run.
    static const EnumTable table = makeEnumTable("TextBox::InputMode", inputModeNames);
    return table;
}

TextBox::TextBox()
{
    _canFocus = true;
}

TextBox::~TextBox() = default;

TextBox* TextBox::create(const char* id, Theme::Style* style)
{
    TextBox* box = new TextBox();
    box->setId(id);
    box->initialize("TextBox", style, nullptr);
    return box;
}

Control* TextBox::create(Theme::Style* style, Properties* properties)
{
    TextBox* box = new TextBox();
    box->initialize("TextBox", style, properties);
    return box;
}

TextBox::InputMode TextBox::getInputMode(const char* inputMode)
{
    // Matches whole and case-sensitively; a null name fails both tests and reaches the refusal,
    // which gets an empty string in its place.
    if (inputMode && std::strcmp(inputMode, "TEXT") == 0)
        return TEXT;
    if (inputMode && std::strcmp(inputMode, "PASSWORD") == 0)
        return PASSWORD;
    LoadRefusals::refuse("tessera::TextBox::getInputMode",
                         "Failed to get corresponding textbox inputmode for unsupported value '%s'.",
                         inputMode ? inputMode : "");
    // Reached when the refusal returns: the box falls back to plain text.
    return TEXT;
}

void TextBox::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    // The label reads its own properties first; the input mode is replaced only when the file
    // names one, else the TEXT default stays.
    Label::initialize(typeName, style, properties);
    if (properties && properties->exists("inputMode"))
        _inputMode = getInputMode(properties->getString("inputMode"));
}

const char* TextBox::getType() const
{
    return "textBox";
}

void TextBox::addListener(Control::Listener* listener, int eventFlags)
{
    // VALUE_CHANGED is refused before the flags go on to Control::addListener, which is called
    // directly rather than through Label.
    refuseEvents(eventFlags, Listener::VALUE_CHANGED, "tessera::Label::addListener", "this control");
    Control::addListener(listener, eventFlags);
}

void TextBox::setText(const char* text)
{
    Label::setText(text);
    clampCaret();
}

void TextBox::clampCaret()
{
    // Pulls a stale caret back to the text's end; an empty text gives 0.
    _caretLocation = std::min(_caretLocation, static_cast<unsigned int>(_text.size()));
}

unsigned int TextBox::getCaretLocation() const
{
    // Clamps on read without changing the stored index, so a caller never sees a position past the
    // text, even before the next clamp.
    return std::min(_caretLocation, static_cast<unsigned int>(_text.size()));
}

void TextBox::setCaretLocation(unsigned int index)
{
    _caretLocation = std::min(index, static_cast<unsigned int>(_text.size()));
}

std::string TextBox::getDisplayedText() const
{
    // One password character per byte, so byte indices into the shown string match those into
    // _text.
    if (_inputMode == PASSWORD)
        return std::string(_text.size(), _passwordChar);
    return _text;
}

unsigned int TextBox::wordStartBefore(unsigned int position) const
{
    // Works on the shown string; in PASSWORD mode that string has no whitespace unless the
    // password character is whitespace, so the walk runs back to 0.
    const std::string shown = getDisplayedText();
    unsigned int q = std::min(position, static_cast<unsigned int>(shown.size()));
    // Skips whitespace left of the position, then the word before it. Example: "ab cd  " from 7
    // skips the two spaces to 5, then "cd" to 3, where that word starts.
    while (q > 0 && isWhitespace(shown[q - 1]))
        --q;
    while (q > 0 && !isWhitespace(shown[q - 1]))
        --q;
    return q;
}

unsigned int TextBox::wordStartAfter(unsigned int position) const
{
    const std::string shown = getDisplayedText();
    const unsigned int length = static_cast<unsigned int>(shown.size());
    // At or past the end there is nothing to skip, and the end is returned.
    if (position >= length)
        return length;
    // With one character left, the move is a single step to the end.
    if (position + 1 >= length)
        return position + 1;
    // Starts one past the position, so the character under the caret is passed over whatever it
    // is. Example: "ab cd" from 0 skips "b" to 2, then the space to 3, the start of "cd"; from the
    // space at 2 it starts on "c" and runs to 5.
    unsigned int q = position + 1;
    while (q < length && !isWhitespace(shown[q]))
        ++q;
    while (q < length && isWhitespace(shown[q]))
        ++q;
    return q;
}

void TextBox::setCaretFromPoint(int x, int y)
{
    // Without a font there is no hit test, and the caret stays where it is.
    if (!_font)
        return;
    Theme::Style::Overlay* overlay = getStateOverlay(getState());
    const unsigned int size = overlay->getFontSize();
    const Font::Justify alignment = overlay->getTextAlignment();
    const bool rightToLeft = overlay->getTextRightToLeft();
    const std::string shown = getDisplayedText();
    // Touch coordinates come relative to the control; the font works in absolute ones.
    Vector2 point(static_cast<float>(x) + _absoluteBounds.x, static_cast<float>(y) + _absoluteBounds.y);
    Vector2 found;
    int index =
        _font->getIndexAtLocation(shown.c_str(), _textBounds, size, point, &found, alignment, true, rightToLeft);
    if (index != -1)
    {
        setCaretLocation(static_cast<unsigned int>(index));
        return;
    }
    // A miss means the point lies outside the laid-out text, so the text block is measured to
    // decide where to move the point.
    Rectangle area;
    _font->measureText(shown.c_str(), _textBounds, size, &area, alignment, true, true);
    // Right of and below the whole block means past the last character, so the caret goes to the
    // end.
    if (point.x > area.x + area.width && point.y > area.y + area.height)
    {
        setCaretLocation(static_cast<unsigned int>(_text.size()));
        return;
    }
    // Otherwise the point is pulled into the block; the max keeps the clamp's upper bound at or
    // above its lower one.
    point.x = std::clamp(point.x, area.x, std::max(area.x, area.x + area.width));
    // Above the text the point goes to the top line; below it, one font size up from the bottom,
    // which lands on the last line.
    if (point.y < area.y)
        point.y = area.y;
    else if (point.y > area.y + area.height)
        point.y = area.y + area.height - static_cast<float>(size);
    // A second miss leaves the caret unchanged.
    index = _font->getIndexAtLocation(shown.c_str(), _textBounds, size, point, &found, alignment, true, rightToLeft);
    if (index != -1)
        setCaretLocation(static_cast<unsigned int>(index));
}

bool TextBox::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int)
{
    // A press or drag moves the caret only while the box is ACTIVE; false is returned in every
    // case.
    if ((evt == Touch::TOUCH_PRESS || evt == Touch::TOUCH_MOVE) && getState() == ACTIVE)
        setCaretFromPoint(x, y);
    return false;
}

bool TextBox::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Recorded for every event kind, whether press, release or character; Tab alone is left out.
    if (key != Keyboard::KEY_TAB)
        _lastKeypress = key;
    // The text may have changed under the caret since the last edit.
    clampCaret();
    switch (evt)
    {
    case Keyboard::KEY_PRESS:
        switch (key)
        {
        case Keyboard::KEY_BACKSPACE:
            if (_caretLocation > 0)
            {
                // Ctrl+Backspace erases back to the start of the word; the erased range is [start,
                // caret), and the caret lands on start.
                const unsigned int start = _ctrlDown ? wordStartBefore(_caretLocation) : _caretLocation - 1;
                _text.erase(start, _caretLocation - start);
                _caretLocation = start;
                // Only auto-sized boxes need new bounds once the text length changes.
                if (_autoSize != AUTO_SIZE_NONE)
                    setDirty(DIRTY_BOUNDS);
                fireControlEvent(Listener::TEXT_CHANGED);
            }
            break;
        case Keyboard::KEY_TAB:
            return false;
        case Keyboard::KEY_CTRL:
            // Stays set until the KEY_RELEASE case below clears it; Backspace, Delete and the
            // arrows read it.
            _ctrlDown = true;
            break;
        case Keyboard::KEY_HOME:
            // Caret moves change no text and fire no event.
            _caretLocation = 0;
            break;
        case Keyboard::KEY_LEFT_ARROW:
            if (_caretLocation > 0)
                _caretLocation = _ctrlDown ? wordStartBefore(_caretLocation) : _caretLocation - 1;
            break;
        case Keyboard::KEY_RIGHT_ARROW:
            if (_caretLocation < _text.size())
                _caretLocation = _ctrlDown ? wordStartAfter(_caretLocation) : _caretLocation + 1;
            break;
        case Keyboard::KEY_END:
            _caretLocation = static_cast<unsigned int>(_text.size());
            break;
        case Keyboard::KEY_DELETE:
            if (_caretLocation < _text.size())
            {
                // Ctrl+Delete erases up to where wordStartAfter lands; the caret keeps its index
                // while the text after it moves in.
                const unsigned int end = _ctrlDown ? wordStartAfter(_caretLocation) : _caretLocation + 1;
                _text.erase(_caretLocation, end - _caretLocation);
                if (_autoSize != AUTO_SIZE_NONE)
                    setDirty(DIRTY_BOUNDS);
                fireControlEvent(Listener::TEXT_CHANGED);
            }
            break;
        default:
            break;
        }
        break;
    case Keyboard::KEY_RELEASE:
        if (key == Keyboard::KEY_CTRL)
            _ctrlDown = false;
        break;
    case Keyboard::KEY_CHAR:
        switch (key)
        {
        // These arrive as characters too but are not inserted: Backspace is handled on KEY_PRESS,
        // and Return and Escape add nothing.
        case Keyboard::KEY_BACKSPACE:
        case Keyboard::KEY_RETURN:
        case Keyboard::KEY_ESCAPE:
            break;
        case Keyboard::KEY_TAB:
            return false;
        default:
            // Only a character the font supports is inserted, as one byte at the caret, which then
            // moves past it.
            if (_font && _font->isCharacterSupported(key))
            {
                _text.insert(_text.begin() + _caretLocation, static_cast<char>(key));
                ++_caretLocation;
                if (_autoSize != AUTO_SIZE_NONE)
                    setDirty(DIRTY_BOUNDS);
                fireControlEvent(Listener::TEXT_CHANGED);
            }
            break;
        }
        break;
    default:
        break;
    }
    return false;
}

void TextBox::applyStateStyle(State state)
{
    Label::applyStateStyle(state);
    // Cached so that drawIcons can size the caret from the last applied state's font size.
    _fontSize = getStateOverlay(state)->getFontSize();
    _caretImage = getImage("textCaret", state);
}

unsigned int TextBox::drawIcons(Form* form, const Rectangle&)
{
    if (!form || !_caretImage || !_font)
        return 0;
    const State state = getState();
    // The caret shows only while the box is ACTIVE or focused.
    if (state != ACTIVE && !hasFocus())
        return 0;
    const Rectangle& region = _caretImage->getRegion();
    // A caret image without height has no aspect to scale by: nothing is drawn.
    if (region.isEmpty() || !(region.height > 0.0f))
        return 0;
    // The text may have shrunk since the last key, so the caret is clamped before it is used as an
    // index.
    clampCaret();
    Theme::Style::Overlay* overlay = getStateOverlay(state);
    const unsigned int size = overlay->getFontSize();
    const std::string shown = getDisplayedText();
    Vector2 location;
    // A caret index the font cannot place draws nothing.
    if (_font->getLocationAtIndex(shown.c_str(), _textBounds, size, &location, _caretLocation,
                                  overlay->getTextAlignment(), true, overlay->getTextRightToLeft()) == -1)
        return 0;
    // The width keeps the image's aspect at the font's height. Example: font size 20 and a 4 by 32
    // region give 20 * 4 / 32 = 2.5, drawn centered on the caret location.
    const float caretWidth = static_cast<float>(_fontSize) * region.width / region.height;
    Vector4 color = _caretImage->getColor();
    // The caret fades with the control's opacity.
    color.w *= _opacity;
    SpriteBatch* batch = getTheme()->getSpriteBatch();
    form->startBatch(batch);
    const Theme::UVs& uvs = _caretImage->getUVs();
    batch->draw(location.x - caretWidth * 0.5f, location.y, caretWidth, static_cast<float>(size), uvs.u1, uvs.v1,
                uvs.u2, uvs.v2, color, _contentClipBounds);
    // When the form is not batching, the caret is flushed at once.
    if (!form->isBatchingEnabled())
        batch->finish();
    return 1;
}

unsigned int TextBox::drawCaption(Form* form, const Rectangle&)
{
    const std::string shown = getDisplayedText();
    // Draws the shown string, so PASSWORD mode puts only password characters on screen.
    return drawString(form, shown.c_str(), getStateOverlay(getState())->getTextAlignment());
}

} // namespace tessera
