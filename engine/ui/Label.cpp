/*
 * Shows a string in a font chosen by the current state, and adds a focusable button on top of it.
 * applyStateStyle picks the font, update recomputes the text colour with opacity every frame, and
 * computeAbsoluteBounds fixes the text rectangle. drawString needs all three. With auto-size on,
 * computeBounds measures the text and replaces the bounds, and setText marks the bounds dirty so
 * that this happens again. Button adds focus and a gamepad button mapping read from the
 * properties.
 */
#include "ui/Label.h"

#include "core/Properties.h"
#include "foundation/Logger.h"
#include "graphics/SpriteBatch.h"
#include "ui/Form.h"

#include <cmath>

namespace tessera
{

// --- Label --------------------------------------------------------------------------------------

Label::Label() = default;

Label::~Label() = default;

Label* Label::create(const char* id, Theme::Style* style)
{
    Label* label = new Label();
    label->setId(id);
    label->initialize("Label", style, nullptr);
    return label;
}

Control* Label::create(Theme::Style* style, Properties* properties)
{
    Label* label = new Label();
    label->initialize("Label", style, properties);
    return label;
}

void Label::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (properties && properties->exists("text"))
        setText(properties->getString("text"));
}

const char* Label::getText() const
{
    return _text.c_str();
}

void Label::setText(const char* text)
{
    const char* value = text ? text : "";
    // Setting the same text returns before anything is marked dirty.
    if (_text == value)
        return;
    _text = value;
    // Only auto-sized labels depend on the text for their size; fixed ones keep their bounds.
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
}

const char* Label::getType() const
{
    return "label";
}

void Label::refuseEvents(int eventFlags, int refused, const char* reporter, const char* subject)
{
    // A refusal is fatal only when the flag is both refused and requested: refusing TEXT_CHANGED |
    // VALUE_CHANGED still lets CLICK through.
    if ((refused & Listener::TEXT_CHANGED) && (eventFlags & Listener::TEXT_CHANGED))
        Logger::fatal(reporter, "TEXT_CHANGED event is not applicable to %s.", subject);
    if ((refused & Listener::VALUE_CHANGED) && (eventFlags & Listener::VALUE_CHANGED))
        Logger::fatal(reporter, "VALUE_CHANGED event is not applicable to %s.", subject);
}

void Label::addListener(Control::Listener* listener, int eventFlags)
{
    refuseEvents(eventFlags, Listener::TEXT_CHANGED | Listener::VALUE_CHANGED, "tessera::Label::addListener",
                 "this control");
    Control::addListener(listener, eventFlags);
}

void Label::update(float elapsedTime)
{
    Control::update(elapsedTime);
    _textColor = getStateOverlay(getState())->getTextColor();
    // Opacity scales the alpha: a text alpha of 1 at opacity 0.5 is drawn at 0.5.
    _textColor.w *= _opacity;
}

void Label::applyStateStyle(State state)
{
    Control::applyStateStyle(state);
    _font = getStateOverlay(state)->getFont();
}

void Label::computeBounds()
{
    Control::computeBounds();
    // Without a font there is nothing to measure, so the bounds from Control stand.
    if (_autoSize == AUTO_SIZE_NONE || !_font)
        return;
    unsigned int width = 0, height = 0;
    // Measuring at the NORMAL size keeps a state with a larger font from resizing the label.
    _font->measureText(_text.c_str(), getStateOverlay(NORMAL)->getFontSize(), &width, &height);
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    if (_autoSize & AUTO_SIZE_WIDTH)
    {
        // Width is the text plus border and padding on both sides: text 80, border 2 + 2 and
        // padding 5 + 5 give 94.
        _bounds.width = _desiredBounds.width =
            static_cast<float>(width) + border.left + border.right + padding.left + padding.right;
        // Clearing the percentage bit makes the measured width an absolute size instead of a
        // fraction of the parent.
        _boundsBits &= ~BOUNDS_WIDTH_PERCENTAGE_BIT;
    }
    if (_autoSize & AUTO_SIZE_HEIGHT)
    {
        _bounds.height = _desiredBounds.height =
            static_cast<float>(height) + border.top + border.bottom + padding.top + padding.bottom;
        _boundsBits &= ~BOUNDS_HEIGHT_PERCENTAGE_BIT;
    }
}

void Label::computeAbsoluteBounds(const Vector2& offset)
{
    Control::computeAbsoluteBounds(offset);
    // Truncating the origin keeps glyphs on whole pixels; the size stays as it is.
    _textBounds.set(std::trunc(_contentBounds.x), std::trunc(_contentBounds.y), _contentBounds.width,
                    _contentBounds.height);
}

unsigned int Label::drawString(Form* form, const char* text, Font::Justify alignment)
{
    // Empty text, no font or no form counts as zero draws.
    if (!text || !*text || !_font || !form)
        return 0;
    Theme::Style::Overlay* overlay = getStateOverlay(getState());
    const unsigned int size = overlay->getFontSize();
    SpriteBatch* batch = _font->getSpriteBatch(size);
    form->startBatch(batch);
    // The text is clipped to the content clip bounds, so overflowing text is cut at the content
    // edge.
    _font->drawText(text, _textBounds, _textColor, size, alignment, true, overlay->getTextRightToLeft(),
                    &_contentClipBounds);
    // The batch is checked for null before it is finished.
    if (!form->isBatchingEnabled() && batch)
        batch->finish();
    return 1;
}

unsigned int Label::drawCaption(Form* form, const Rectangle&)
{
    return drawString(form, _text.c_str(), getStateOverlay(getState())->getTextAlignment());
}

// --- Button -------------------------------------------------------------------------------------

Button::Button()
{
    // Unlike a plain label, a button can take focus.
    _canFocus = true;
}

Button::~Button() = default;

Button* Button::create(const char* id, Theme::Style* style)
{
    Button* button = new Button();
    button->setId(id);
    button->initialize("Button", style, nullptr);
    return button;
}

Control* Button::create(Theme::Style* style, Properties* properties)
{
    Button* button = new Button();
    button->initialize("Button", style, properties);
    return button;
}

void Button::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Label::initialize(typeName, style, properties);
    // Without a "mapping" property the button keeps BUTTON_A.
    if (properties && properties->exists("mapping"))
        _mapping = Gamepad::getButtonMappingFromString(properties->getString("mapping"));
}

const char* Button::getType() const
{
    return "button";
}

} // namespace tessera
