/*
 * Implements check boxes and radio buttons on top of Button, which supplies a shared state image.
 * Each control turns its flag into an image id, fetches that image again whenever its style state
 * changes, grows auto-sized bounds to fit a square image to the left of its text, and draws the
 * image at its content bounds. A click, or Return released while ACTIVE, toggles a check box or
 * selects a radio button. Radio buttons join one process-wide list when initialized and leave it
 * when destroyed. Selecting one deselects every selected button sharing its group id, and each of
 * those fires VALUE_CHANGED.
 */
#include "ui/CheckBox.h"

#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "ui/Form.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera
{

// --- Button: the state image of check boxes and radio buttons -----------------------------------

void Button::computeStateImageBounds(const char* imageId)
{
    // The height comes from the NORMAL-state image, so the size does not shift as the control
    // changes state.
    const float imageHeight = getImage(imageId, NORMAL)->getRegion().height;
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    // Takes the larger of the current height and the border, image and padding stacked together.
    // Example: image 20, border 2+2 and padding 3+3 give 30, so a 24-high control grows to 30 and
    // a 40-high one stays at 40.
    if (_autoSize & AUTO_SIZE_HEIGHT)
    {
        _bounds.height = _desiredBounds.height =
            std::max(_bounds.height, border.top + imageHeight + border.bottom + padding.top + padding.bottom);
        _boundsBits &= ~BOUNDS_HEIGHT_PERCENTAGE_BIT;
    }
    if (_autoSize & AUTO_SIZE_WIDTH)
    {
        // Adds a square as wide as the height plus a 5-unit gap: width 100 at height 30 becomes
        // 135. This reads the height just computed, so the height must be handled first.
        _bounds.width = _desiredBounds.width = _bounds.width + _bounds.height + 5.0f;
        _boundsBits &= ~BOUNDS_WIDTH_PERCENTAGE_BIT;
    }
}

void Button::computeStateImageTextBounds()
{
    // Text starts after the square image and the same 5-unit gap: height 30 with content x 12.7
    // puts it at 47.
    _textBounds.x = _bounds.height + 5.0f + std::trunc(_contentBounds.x);
}

unsigned int Button::drawStateImage(Form* form, Theme::ThemeImage* image)
{
    // Returns the number of draws made: 0 when there is no image or no form, otherwise 1.
    if (!image || !form)
        return 0;
    SpriteBatch* batch = getTheme()->getSpriteBatch();
    form->startBatch(batch);
    const Theme::UVs& uvs = image->getUVs();
    Vector4 color = image->getColor();
    color.w *= _opacity;
    // Content height is used for both sides, so the image is square.
    const float side = _contentBounds.height;
    batch->draw(_contentBounds.x, _contentBounds.y, side, side, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color,
                _contentClipBounds);
    // When the form is not batching, finishing here makes the image draw immediately.
    if (!form->isBatchingEnabled())
        batch->finish();
    return 1;
}

// --- CheckBox -----------------------------------------------------------------------------------

CheckBox::CheckBox() = default;

CheckBox::~CheckBox() = default;

CheckBox* CheckBox::create(const char* id, Theme::Style* style)
{
    CheckBox* box = new CheckBox();
    box->setId(id);
    box->initialize("CheckBox", style, nullptr);
    return box;
}

Control* CheckBox::create(Theme::Style* style, Properties* properties)
{
    CheckBox* box = new CheckBox();
    box->initialize("CheckBox", style, properties);
    return box;
}

void CheckBox::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Button::initialize(typeName, style, properties);
    if (properties)
    {
        // Only the exact text true checks the box. A missing property or any other text leaves it
        // unchecked.
        const char* checked = properties->getString("checked");
        _checked = checked && std::strcmp(checked, "true") == 0;
    }
}

const char* CheckBox::getType() const
{
    return "checkBox";
}

void CheckBox::addListener(Control::Listener* listener, int eventFlags)
{
    // TEXT_CHANGED is given to refuseEvents as the event a check box does not raise, before the
    // listener is added.
    refuseEvents(eventFlags, Listener::TEXT_CHANGED, "tessera::CheckBox::addListener", "CheckBox");
    Control::addListener(listener, eventFlags);
}

void CheckBox::setChecked(bool checked)
{
    // Setting the value it already has fires nothing.
    if (_checked == checked)
        return;
    setDirty(DIRTY_STATE);
    _checked = checked;
    // Listeners run after the flag is changed, so they read the new value.
    fireControlEvent(Listener::VALUE_CHANGED);
}

bool CheckBox::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Toggles only on a release and only while ACTIVE. Returning false leaves the key unconsumed.
    if (getState() == ACTIVE && evt == Keyboard::KEY_RELEASE && key == Keyboard::KEY_RETURN)
        setChecked(!_checked);
    return false;
}

void CheckBox::controlEvent(Control::Listener::EventType evt)
{
    if (evt == Listener::CLICK)
        setChecked(!_checked);
}

const char* CheckBox::stateImageId() const
{
    return _checked ? "checked" : "unchecked";
}

void CheckBox::applyStateStyle(State state)
{
    Button::applyStateStyle(state);
    // The image depends on both the flag and the state, so it is fetched again after the base
    // style is applied.
    _image = getImage(stateImageId(), state);
}

void CheckBox::computeBounds()
{
    Button::computeBounds();
    // Must run after the base bounds, because it widens the width Button has just computed.
    computeStateImageBounds(stateImageId());
}

void CheckBox::computeAbsoluteBounds(const Vector2& offset)
{
    Button::computeAbsoluteBounds(offset);
    computeStateImageTextBounds();
}

unsigned int CheckBox::drawIcons(Form* form, const Rectangle&)
{
    return drawStateImage(form, _image);
}

// --- RadioButton --------------------------------------------------------------------------------

namespace
{

std::vector<RadioButton*>& radioButtons()
{
    // One list shared by every radio button, built on first use.
    static std::vector<RadioButton*> buttons;
    return buttons;
}

} // namespace

RadioButton::RadioButton() = default;

RadioButton::~RadioButton()
{
    // Only a listed button is erased, so one destroyed before initialize leaves the list alone.
    if (_listed)
    {
        std::vector<RadioButton*>& buttons = radioButtons();
        buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
    }
}

RadioButton* RadioButton::create(const char* id, Theme::Style* style)
{
    RadioButton* button = new RadioButton();
    button->setId(id);
    button->initialize("RadioButton", style, nullptr);
    return button;
}

Control* RadioButton::create(Theme::Style* style, Properties* properties)
{
    RadioButton* button = new RadioButton();
    button->initialize("RadioButton", style, properties);
    return button;
}

void RadioButton::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Button::initialize(typeName, style, properties);
    if (properties)
    {
        // The group is set before any clearing, so the selected property clears this button's own
        // group.
        if (properties->exists("group"))
            setGroupId(properties->getString("group"));
        const char* selected = properties->getString("selected");
        if (selected && std::strcmp(selected, "true") == 0)
        {
            // Clearing runs before _selected is set and, on a first initialize, before this button
            // is listed. It therefore fires no event for this button.
            clearGroup(_groupId);
            _selected = true;
        }
    }
    // The flag keeps a second initialize from adding the button to the list twice.
    if (!_listed)
    {
        radioButtons().push_back(this);
        _listed = true;
    }
}

const char* RadioButton::getType() const
{
    return "radioButton";
}

void RadioButton::addListener(Control::Listener* listener, int eventFlags)
{
    refuseEvents(eventFlags, Listener::TEXT_CHANGED, "tessera::RadioButton::addListener", "RadioButton");
    Control::addListener(listener, eventFlags);
}

void RadioButton::clearGroup(const std::string& groupId)
{
    // Events may create or destroy radio buttons: walk a copy and skip those gone meanwhile.
    const std::vector<RadioButton*> buttons = radioButtons();
    for (RadioButton* button : buttons)
    {
        const std::vector<RadioButton*>& current = radioButtons();
        if (std::find(current.begin(), current.end(), button) == current.end())
            continue;
        // Buttons in other groups and unselected buttons are skipped; each button that is cleared
        // fires its own VALUE_CHANGED.
        if (button->_groupId == groupId && button->_selected)
        {
            button->_selected = false;
            button->setDirty(DIRTY_STATE);
            button->fireControlEvent(Listener::VALUE_CHANGED);
        }
    }
}

void RadioButton::setSelected(bool selected)
{
    // If this button is already selected, clearGroup deselects it as well. The check below then
    // sees a change and selects it again, so two events fire.
    if (selected)
        clearGroup(_groupId);
    // Deselecting leaves the rest of the group alone, so the group may end with none selected.
    if (selected == _selected)
        return;
    setDirty(DIRTY_STATE);
    _selected = selected;
    fireControlEvent(Listener::VALUE_CHANGED);
}

void RadioButton::selectFromInput()
{
    // Unlike setSelected, input on an already selected button does nothing and fires no event.
    if (_selected)
        return;
    clearGroup(_groupId);
    _selected = true;
    setDirty(DIRTY_STATE);
    fireControlEvent(Listener::VALUE_CHANGED);
}

bool RadioButton::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Return released while ACTIVE selects the button; input never deselects a radio button.
    if (getState() == ACTIVE && evt == Keyboard::KEY_RELEASE && key == Keyboard::KEY_RETURN)
        selectFromInput();
    return false;
}

void RadioButton::controlEvent(Control::Listener::EventType evt)
{
    if (evt == Listener::CLICK)
        selectFromInput();
}

const char* RadioButton::stateImageId() const
{
    return _selected ? "selected" : "unselected";
}

void RadioButton::applyStateStyle(State state)
{
    Button::applyStateStyle(state);
    _image = getImage(stateImageId(), state);
}

void RadioButton::computeBounds()
{
    Button::computeBounds();
    computeStateImageBounds(stateImageId());
}

void RadioButton::computeAbsoluteBounds(const Vector2& offset)
{
    Button::computeAbsoluteBounds(offset);
    computeStateImageTextBounds();
}

unsigned int RadioButton::drawIcons(Form* form, const Rectangle&)
{
    return drawStateImage(form, _image);
}

} // namespace tessera
