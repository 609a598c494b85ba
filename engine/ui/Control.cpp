/*
 * Implements the base UI control. It reads its settings from a Properties block, keeps desired
 * geometry in pixels or as fractions of its parent, resolves that into laid-out, absolute and clip
 * rectangles, and draws a nine-slice skin. Styling comes from a theme Style with one overlay per
 * state; the first change through a setter switches the control to its own copy, and the theme is
 * reference-counted alongside. Setters only set bits in _dirtyBits, and update and refreshLayout
 * later apply the state's skin, opacity and bounds, computing relative bounds before absolute
 * ones. Events reach the control's own hook, then its registered listeners, then the script
 * callback.
 */
#include "ui/Control.h"

#include "animation/AnimationValue.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Text.h"
#include "graphics/SpriteBatch.h"
#include "ui/Container.h"
#include "ui/Form.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessera
{
namespace
{

// The reporter name under which LoadRefusals records an unknown alignment.
const char* const GET_ALIGNMENT_REPORTER = "tessera::Control::getAlignment";

// Names as written in properties and scripts; each enumTable below is built from one of these
// tables.
const EnumName stateNames[] = {
    {"NORMAL", Control::NORMAL},     {"FOCUS", Control::FOCUS}, {"ACTIVE", Control::ACTIVE},
    {"DISABLED", Control::DISABLED}, {"HOVER", Control::HOVER},
};

// getAlignment also searches this table directly, so a name added here is accepted there too.
const EnumName alignmentNames[] = {
    {"ALIGN_LEFT", Control::ALIGN_LEFT},
    {"ALIGN_HCENTER", Control::ALIGN_HCENTER},
    {"ALIGN_RIGHT", Control::ALIGN_RIGHT},
    {"ALIGN_TOP", Control::ALIGN_TOP},
    {"ALIGN_VCENTER", Control::ALIGN_VCENTER},
    {"ALIGN_BOTTOM", Control::ALIGN_BOTTOM},
    {"ALIGN_TOP_LEFT", Control::ALIGN_TOP_LEFT},
    {"ALIGN_VCENTER_LEFT", Control::ALIGN_VCENTER_LEFT},
    {"ALIGN_BOTTOM_LEFT", Control::ALIGN_BOTTOM_LEFT},
    {"ALIGN_TOP_HCENTER", Control::ALIGN_TOP_HCENTER},
    {"ALIGN_VCENTER_HCENTER", Control::ALIGN_VCENTER_HCENTER},
    {"ALIGN_BOTTOM_HCENTER", Control::ALIGN_BOTTOM_HCENTER},
    {"ALIGN_TOP_RIGHT", Control::ALIGN_TOP_RIGHT},
    {"ALIGN_VCENTER_RIGHT", Control::ALIGN_VCENTER_RIGHT},
    {"ALIGN_BOTTOM_RIGHT", Control::ALIGN_BOTTOM_RIGHT},
};

const EnumName autoSizeNames[] = {
    {"AUTO_SIZE_NONE", Control::AUTO_SIZE_NONE},
    {"AUTO_SIZE_WIDTH", Control::AUTO_SIZE_WIDTH},
    {"AUTO_SIZE_HEIGHT", Control::AUTO_SIZE_HEIGHT},
    {"AUTO_SIZE_BOTH", Control::AUTO_SIZE_BOTH},
};

// MIDDLE_CLICK, RIGHT_CLICK and the focus events are named here, but addListener registers only
// the events in LISTENED_EVENTS.
const EnumName eventTypeNames[] = {
    {"PRESS", Control::Listener::PRESS},
    {"RELEASE", Control::Listener::RELEASE},
    {"CLICK", Control::Listener::CLICK},
    {"VALUE_CHANGED", Control::Listener::VALUE_CHANGED},
    {"TEXT_CHANGED", Control::Listener::TEXT_CHANGED},
    {"MIDDLE_CLICK", Control::Listener::MIDDLE_CLICK},
    {"RIGHT_CLICK", Control::Listener::RIGHT_CLICK},
    {"FOCUS_GAINED", Control::Listener::FOCUS_GAINED},
    {"FOCUS_LOST", Control::Listener::FOCUS_LOST},
};

/** The event types a listener can be registered for. */
const int LISTENED_EVENTS[] = {Control::Listener::PRESS, Control::Listener::RELEASE, Control::Listener::CLICK,
                               Control::Listener::VALUE_CHANGED, Control::Listener::TEXT_CHANGED};

// Function-local statics keep the returned references valid for callers. White is the skin colour
// reported when a state has no skin.
const Vector4& white()
{
    static const Vector4 color(1.0f, 1.0f, 1.0f, 1.0f);
    return color;
}

// The default-constructed colour reported for a missing image or cursor.
const Vector4& zeroColor()
{
    static const Vector4 color;
    return color;
}

/** The viewport as the parent of a control without one. */
Rectangle viewportArea()
{
    // Only the viewport's size is kept, so a control without a parent is placed from the origin.
    Rectangle viewport = gameServices::viewport();
    return Rectangle(0.0f, 0.0f, viewport.width, viewport.height);
}

} // namespace

// Each table is built on its first use and then kept for the rest of the program.
template <>
const EnumTable& enumTable<Control::State>()
{
    static const EnumTable table = makeEnumTable("Control::State", stateNames);
    return table;
}

template <>
const EnumTable& enumTable<Control::Alignment>()
{
    static const EnumTable table = makeEnumTable("Control::Alignment", alignmentNames);
    return table;
}

template <>
const EnumTable& enumTable<Control::AutoSize>()
{
    static const EnumTable table = makeEnumTable("Control::AutoSize", autoSizeNames);
    return table;
}

template <>
const EnumTable& enumTable<Control::Listener::EventType>()
{
    static const EnumTable table = makeEnumTable("Control::Listener::EventType", eventTypeNames);
    return table;
}

// --- Life ---------------------------------------------------------------------------------------

Control::Control() = default;

// Declares one script event, controlEvent, whose signature takes the control and its event type;
// fireControlEvent fires it.
const ScriptEvents& Control::scriptEvents() const
{
    static constexpr ScriptEvent events[] = {{"controlEvent", "<Control>[Control::Listener::EventType]"}};
    static constexpr ScriptEvents table(events);
    return table;
}

Control::~Control()
{
    // The form drops its references to this control first.
    Form::forgetControl(this);
    // Deletes only the map; the listeners held in it are not owned by the control.
    delete _listeners;
    _listeners = nullptr;
    // The private copy goes before the theme reference: a style never outlives its theme.
    if (_styleOwned)
        delete _style;
    _style = nullptr;
    _skin = nullptr;
    // Matches the addRef made when the style was chosen or changed.
    safeRelease(_theme);
}

// With both properties and a style, the "style" key (defaulting to typeName) is looked up in that
// style's theme, falling back to that theme's empty style. With no properties, the given style is
// used as it is. Anything still unresolved falls to the default theme's style named typeName, then
// to an empty style. The chosen theme gets a reference, held until the destructor or setStyle.
void Control::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Theme::Style* resolved = nullptr;
    if (properties && style)
    {
        Theme* theme = style->getTheme();
        resolved = theme->getStyle(properties->getString("style", typeName));
        if (!resolved)
            resolved = theme->getEmptyStyle();
    }
    else if (!properties)
    {
        resolved = style;
    }
    if (!resolved)
    {
        Theme* fallback = Theme::getDefault();
        resolved = fallback->getStyle(typeName);
        if (!resolved)
            resolved = style ? style->getTheme()->getEmptyStyle() : fallback->getEmptyStyle();
    }
    _style = resolved;
    _theme = _style->getTheme();
    _theme->addRef();

    // Properties are read only after the style is settled, because setStyleProperties edits that
    // style.
    if (properties)
        readProperties(properties);
}

void Control::readProperties(Properties* properties)
{
    // An empty id in the properties keeps the current id.
    if (*properties->getId())
        _id = properties->getId();
    // Absent keys fall back to top-left alignment, consuming input, visible, and -1 for both
    // z-index and focus index; canFocus keeps its current value.
    _alignment = getAlignment(properties->getString("alignment", "ALIGN_TOP_LEFT"));
    _consumeInputEvents = properties->getBool("consumeInputEvents", true);
    _visible = properties->getBool("visible", true);
    _zIndex = properties->exists("zIndex") ? properties->getInt("zIndex") : -1;
    if (properties->exists("canFocus"))
        _canFocus = properties->getBool("canFocus");
    _focusIndex = properties->exists("focusIndex") ? properties->getInt("focusIndex") : -1;

    // Position and size come before auto-size because setWidth and setHeight clear auto-size bits,
    // which readAutoSize may then set again.
    readCoordinates(properties, "position", "x", "y", &Control::setX, &Control::setY);
    readCoordinates(properties, "size", "width", "height", &Control::setWidth, &Control::setHeight);
    readAutoSize(properties);

    if (properties->exists("enabled"))
        setEnabled(properties->getBool("enabled"));
    if (const char* listener = properties->getString("listener"))
        addScriptCallback("controlEvent", listener);

    // Common style values go to every state first, so a per-state namespace read next overrides
    // them.
    setStyleProperties(properties, STATE_ALL);
    readNamespaces(properties);
}

// A pair value containing a comma wins, and the single keys are skipped: "50%,20" sets the first
// coordinate to 0.5 of the parent and the second to 20 pixels. Without a comma, firstKey and
// secondKey are each read when present.
void Control::readCoordinates(Properties* properties, const char* pairKey, const char* firstKey, const char* secondKey,
                              void (Control::*setFirst)(float, bool), void (Control::*setSecond)(float, bool))
{
    bool percentage = false;
    const char* pair = properties->getString(pairKey);
    if (pair && std::strchr(pair, ','))
    {
        std::string text(pair);
        size_t comma = text.find(',');
        float first = parseCoord(text.substr(0, comma).c_str(), &percentage);
        (this->*setFirst)(first, percentage);
        float second = parseCoord(text.substr(comma + 1).c_str(), &percentage);
        (this->*setSecond)(second, percentage);
        return;
    }
    if (const char* first = properties->getString(firstKey))
    {
        float value = parseCoord(first, &percentage);
        (this->*setFirst)(value, percentage);
    }
    if (const char* second = properties->getString(secondKey))
    {
        float value = parseCoord(second, &percentage);
        (this->*setSecond)(value, percentage);
    }
}

void Control::readAutoSize(Properties* properties)
{
    // The full content width (height) of the parent.
    if (const char* autoWidth = properties->getString("autoWidth"); autoWidth && std::strcmp(autoWidth, "true") == 0)
        setWidth(1.0f, true);
    if (const char* autoHeight = properties->getString("autoHeight");
        autoHeight && std::strcmp(autoHeight, "true") == 0)
        setHeight(1.0f, true);
    // An absent or unrecognised value keeps the current mode, which the setWidth or setHeight
    // calls above may have just cleared.
    setAutoSize(parseAutoSize(properties->getString("autoSize"), _autoSize));
}

void Control::readNamespaces(Properties* properties)
{
    // Rewinding first starts the walk at the first namespace, and rewinding afterwards leaves the
    // cursor reset for later readers.
    properties->rewind();
    while (Properties* space = properties->getNextNamespace())
    {
        // Names are upper-cased before the comparisons, so "stateHover" and "STATEHOVER" match
        // alike.
        std::string name = upperCase(space->getNamespace());
        if (name == "STATENORMAL")
            setStyleProperties(space, NORMAL);
        else if (name == "STATEFOCUS")
            setStyleProperties(space, FOCUS);
        else if (name == "STATEACTIVE")
            setStyleProperties(space, ACTIVE);
        else if (name == "STATEDISABLED")
            setStyleProperties(space, DISABLED);
        else if (name == "STATEHOVER")
            setStyleProperties(space, HOVER);
        else if (name == "MARGIN")
            setMargin(space->getFloat("top"), space->getFloat("bottom"), space->getFloat("left"),
                      space->getFloat("right"));
        else if (name == "PADDING")
            setPadding(space->getFloat("top"), space->getFloat("bottom"), space->getFloat("left"),
                       space->getFloat("right"));
    }
    properties->rewind();
}

void Control::setStyleProperties(Properties* properties, unsigned char states)
{
    // Only the sprites found in the block are applied, and each setter copies the style before
    // changing it.
    Theme::ImageList* imageList = nullptr;
    Theme::ThemeImage* cursor = nullptr;
    Theme::Skin* skin = nullptr;
    getTheme()->findSprites(properties, &imageList, &cursor, &skin);
    if (imageList)
        setImageList(imageList, states);
    if (cursor)
        setCursor(cursor, states);
    if (skin)
        setSkin(skin, states);

    if (const char* path = properties->getString("font"))
    {
        if (Font* font = Font::create(path))
        {
            setFont(font, states);
            // The reference from Font::create is released once the font has been set on the
            // overlays.
            font->release();
        }
    }
    if (properties->exists("fontSize"))
        setFontSize(static_cast<unsigned int>(properties->getInt("fontSize")), states);
    if (properties->exists("textColor"))
    {
        Vector4 color;
        // A malformed colour warns and reads as zero.
        Properties::parseColor(properties->getString("textColor"), &color);
        setTextColor(color, states);
    }
    if (const char* alignment = properties->getString("textAlignment"))
        setTextAlignment(Font::getJustify(alignment), states);
    if (const char* rightToLeft = properties->getString("rightToLeft"))
        setTextRightToLeft(std::strcmp(rightToLeft, "true") == 0, states);
    if (properties->exists("opacity"))
        setOpacity(properties->getFloat("opacity"), states);
}

float Control::parseCoord(const char* text, bool* isPercentage)
{
    // A '%' anywhere marks a percentage, which is read as a fraction: "50%" gives 0.5 and "20"
    // gives 20. A null text gives 0 and no percentage, and text atof cannot read gives 0.
    const bool percentage = text && std::strchr(text, '%') != nullptr;
    if (isPercentage)
        *isPercentage = percentage;
    if (!text)
        return 0.0f;
    const float value = static_cast<float>(std::atof(text));
    return percentage ? value * 0.01f : value;
}

// Matching against alignmentNames is exact and case-sensitive. An unknown or null name is refused
// through LoadRefusals and reads as top-left.
Control::Alignment Control::getAlignment(const char* alignment)
{
    for (const EnumName& name : alignmentNames)
        if (alignment && std::strcmp(alignment, name.name) == 0)
            return static_cast<Alignment>(name.value);
    LoadRefusals::refuse(GET_ALIGNMENT_REPORTER,
                         "Failed to get corresponding control alignment for unsupported value '%s'.",
                         alignment ? alignment : "");
    return ALIGN_TOP_LEFT;
}

// Matching is case-insensitive, and any other string, or null, returns defaultValue.
Control::AutoSize Control::parseAutoSize(const char* autoSize, AutoSize defaultValue)
{
    if (!autoSize)
        return defaultValue;
    if (strcasecmp(autoSize, "AUTO_SIZE_WIDTH") == 0)
        return AUTO_SIZE_WIDTH;
    if (strcasecmp(autoSize, "AUTO_SIZE_HEIGHT") == 0)
        return AUTO_SIZE_HEIGHT;
    if (strcasecmp(autoSize, "AUTO_SIZE_BOTH") == 0)
        return AUTO_SIZE_BOTH;
    return defaultValue;
}

// --- Identity and geometry ----------------------------------------------------------------------

const char* Control::getId() const
{
    return _id.c_str();
}

void Control::setId(const char* id)
{
    _id = id ? id : "";
}

float Control::getX() const
{
    return _bounds.x;
}

float Control::getY() const
{
    return _bounds.y;
}

float Control::getWidth() const
{
    return _bounds.width;
}

float Control::getHeight() const
{
    return _bounds.height;
}

// _desiredBounds holds either pixels or a fraction, told apart by the bit in _boundsBits. A pixel
// value is copied into _bounds at once, while a fraction waits for computeBounds to scale it.
// Setting the same value and kind again does nothing and leaves the bounds clean.
void Control::updateDesired(float* field, float* computed, unsigned int bit, float value, bool percentage)
{
    const bool wasPercentage = (_boundsBits & bit) != 0;
    if (*field == value && wasPercentage == percentage)
        return;
    *field = value;
    if (percentage)
    {
        _boundsBits |= bit;
    }
    else
    {
        _boundsBits &= ~bit;
        *computed = value;
    }
    setDirty(DIRTY_BOUNDS);
}

void Control::setX(float x, bool percentage)
{
    updateDesired(&_desiredBounds.x, &_bounds.x, BOUNDS_X_PERCENTAGE_BIT, x, percentage);
}

void Control::setY(float y, bool percentage)
{
    updateDesired(&_desiredBounds.y, &_bounds.y, BOUNDS_Y_PERCENTAGE_BIT, y, percentage);
}

void Control::setWidth(float width, bool percentage)
{
    // Giving a width switches off automatic width, even when the width is a percentage.
    _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_WIDTH);
    updateDesired(&_desiredBounds.width, &_bounds.width, BOUNDS_WIDTH_PERCENTAGE_BIT, width, percentage);
}

void Control::setHeight(float height, bool percentage)
{
    _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_HEIGHT);
    updateDesired(&_desiredBounds.height, &_bounds.height, BOUNDS_HEIGHT_PERCENTAGE_BIT, height, percentage);
}

bool Control::isXPercentage() const
{
    return (_boundsBits & BOUNDS_X_PERCENTAGE_BIT) != 0;
}

bool Control::isYPercentage() const
{
    return (_boundsBits & BOUNDS_Y_PERCENTAGE_BIT) != 0;
}

bool Control::isWidthPercentage() const
{
    return (_boundsBits & BOUNDS_WIDTH_PERCENTAGE_BIT) != 0;
}

bool Control::isHeightPercentage() const
{
    return (_boundsBits & BOUNDS_HEIGHT_PERCENTAGE_BIT) != 0;
}

// Both coordinates are taken as pixels, which clears any percentage flags they had.
void Control::setPosition(float x, float y)
{
    setX(x, false);
    setY(y, false);
}

void Control::setSize(float width, float height)
{
    setWidth(width, false);
    setHeight(height, false);
}

void Control::setBounds(const Rectangle& bounds)
{
    setPosition(bounds.x, bounds.y);
    setSize(bounds.width, bounds.height);
}

const Rectangle& Control::getBounds() const
{
    return _bounds;
}

const Rectangle& Control::getAbsoluteBounds() const
{
    return _absoluteBounds;
}

const Rectangle& Control::getClipBounds() const
{
    return _clipBounds;
}

const Rectangle& Control::getClip() const
{
    return _clip;
}

const Rectangle& Control::getContentBounds() const
{
    return _contentBounds;
}

const Rectangle& Control::getContentClipBounds() const
{
    return _contentClipBounds;
}

Control::Alignment Control::getAlignment() const
{
    return _alignment;
}

void Control::setAlignment(Alignment alignment)
{
    if (_alignment == alignment)
        return;
    _alignment = alignment;
    setDirty(DIRTY_BOUNDS);
}

Control::AutoSize Control::getAutoSize() const
{
    return _autoSize;
}

void Control::setAutoSize(AutoSize mode)
{
    if (_autoSize == mode)
        return;
    _autoSize = mode;
    setDirty(DIRTY_BOUNDS);
}

bool Control::isVisible() const
{
    return _visible;
}

void Control::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // A hidden control is not laid out; shown again, it and its parent's layout must be.
    setDirty(DIRTY_BOUNDS);
    if (_parent)
        _parent->setDirty(DIRTY_BOUNDS);
}

bool Control::isVisibleInHierarchy() const
{
    for (const Control* control = this; control; control = control->_parent)
        if (!control->_visible)
            return false;
    return true;
}

bool Control::getConsumeInputEvents() const
{
    return _consumeInputEvents;
}

void Control::setConsumeInputEvents(bool consume)
{
    _consumeInputEvents = consume;
}

int Control::getZIndex() const
{
    return _zIndex;
}

void Control::setZIndex(int zIndex)
{
    if (_zIndex == zIndex)
        return;
    _zIndex = zIndex;
    // Only a parent with an absolute layout re-sorts its children at once; other parents keep
    // their order.
    if (_parent && _parent->getLayout() && _parent->getLayout()->getType() == Layout::LAYOUT_ABSOLUTE)
        _parent->sortControls();
}

int Control::getFocusIndex() const
{
    return _focusIndex;
}

void Control::setFocusIndex(int focusIndex)
{
    _focusIndex = focusIndex;
}

bool Control::canFocus() const
{
    return _canFocus;
}

void Control::setCanFocus(bool acceptsFocus)
{
    _canFocus = acceptsFocus;
}

// --- State and focus ----------------------------------------------------------------------------

void Control::setEnabled(bool enabled)
{
    // Nothing happens when the control is already in the requested state, and enabling from
    // DISABLED returns the control to NORMAL.
    if (enabled == (_state != DISABLED))
        return;
    // Any input the form holds for this control is released before it is disabled.
    if (!enabled)
        Form::releaseControlInput(this);
    setDirty(DIRTY_STATE);
    _state = enabled ? NORMAL : DISABLED;
}

bool Control::isEnabled() const
{
    return _state != DISABLED;
}

// A control counts as disabled when it or any of its ancestors is disabled.
bool Control::isEnabledInHierarchy() const
{
    for (const Control* control = this; control; control = control->_parent)
        if (control->_state == DISABLED)
            return false;
    return true;
}

bool Control::setFocus()
{
    // Returns false when the control already has focus or cannot take it; otherwise the form moves
    // focus here.
    if (hasFocus() || !_canFocus)
        return false;
    Form::changeFocus(this);
    return true;
}

bool Control::hasFocus() const
{
    return Form::getFocusControl() == this;
}

Control::State Control::getState() const
{
    // A hovered control that has focus reports FOCUS, so focus styling wins over hover.
    if (_state == HOVER && hasFocus())
        return FOCUS;
    return _state;
}

bool Control::isContainer() const
{
    return false;
}

const char* Control::getType() const
{
    return "control";
}

Container* Control::getParent() const
{
    return _parent;
}

// True when control is one of this control's ancestors; a null control gives false.
bool Control::isChild(Control* control) const
{
    if (!control)
        return false;
    for (const Control* parent = _parent; parent; parent = parent->_parent)
        if (parent == control)
            return true;
    return false;
}

// Walks to the root and returns it only if that root is a container that is a Form; otherwise
// returns null.
Form* Control::getTopLevelForm() const
{
    const Control* root = this;
    while (root->_parent)
        root = root->_parent;
    // The casts happen only after isContainer and isForm have confirmed the type.
    if (root->isContainer() && static_cast<const Container*>(root)->isForm())
        return static_cast<Form*>(const_cast<Control*>(root));
    return nullptr;
}

// --- Style --------------------------------------------------------------------------------------

Theme* Control::getTheme() const
{
    return _style ? _style->getTheme() : nullptr;
}

Theme::Style* Control::getStyle() const
{
    return _style;
}

void Control::setStyle(Theme::Style* style)
{
    // A null style, or the current one, changes nothing.
    if (!style || style == _style)
        return;
    Theme* theme = style->getTheme();
    // The new theme is referenced before the old one is released, so a theme shared by both styles
    // never drops to zero in between.
    theme->addRef();
    // An owned copy is deleted, and the new style belongs to the caller, so it is not owned.
    if (_styleOwned)
        delete _style;
    _styleOwned = false;
    _style = style;
    safeRelease(_theme);
    _theme = theme;
    // The cached skin may belong to the deleted copy.
    applyStateStyle(getState());
    setDirty(DIRTY_BOUNDS | DIRTY_STATE);
}

void Control::ownStyle()
{
    // Copy-on-write: the first change copies the shared style, and later calls return at once.
    // Without a style there is nothing to copy.
    if (_styleOwned || !_style)
        return;
    _style = new Theme::Style(*_style);
    _styleOwned = true;
    // Cached pieces must now come from the copy, which is what the setters change.
    applyStateStyle(getState());
    setDirty(DIRTY_STATE);
}

// Falls back to the normal overlay when the state has none. ACTIVE and HOVER first try their own
// overlay, then the focus overlay if the control has focus, so a hovered, focused control without
// a hover overlay uses the focus one.
Theme::Style::Overlay* Control::getStateOverlay(State state) const
{
    using Style = Theme::Style;
    Style::Overlay* normal = _style->getOverlay(Style::OVERLAY_NORMAL);
    Style::Overlay* overlay = nullptr;
    switch (state)
    {
    case FOCUS:
        overlay = _style->getOverlay(Style::OVERLAY_FOCUS);
        break;
    case ACTIVE:
    case HOVER:
        overlay = _style->getOverlay(state == ACTIVE ? Style::OVERLAY_ACTIVE : Style::OVERLAY_HOVER);
        if (!overlay && hasFocus())
            overlay = _style->getOverlay(Style::OVERLAY_FOCUS);
        break;
    case DISABLED:
        overlay = _style->getOverlay(Style::OVERLAY_DISABLED);
        break;
    default:
        break;
    }
    return overlay ? overlay : normal;
}

std::vector<Theme::Style::Overlay*> Control::collectOverlays(unsigned char states) const
{
    // The slot index is the overlay type and ORDER gives the state bit for each slot, so the two
    // orders must agree. Example: FOCUS|HOVER picks slots 1 and 4. Entries may come back null, and
    // forEachOverlay skips those.
    static const State ORDER[] = {NORMAL, FOCUS, ACTIVE, DISABLED, HOVER};
    std::vector<Theme::Style::Overlay*> overlays;
    for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        if (states & ORDER[slot])
            overlays.push_back(_style->getOverlay(static_cast<Theme::Style::OverlayType>(slot)));
    return overlays;
}

// A missing image list or image falls back to the theme's empty image.
Theme::ThemeImage* Control::getImage(const char* id, State state) const
{
    Theme::ImageList* list = getStateOverlay(state)->getImageList();
    Theme::ThemeImage* image = list ? list->getImage(id) : nullptr;
    return image ? image : getTheme()->getEmptyImage();
}

namespace
{

/** Runs `set` on each overlay of the mask that exists. */
template <class F>
void forEachOverlay(const std::vector<Theme::Style::Overlay*>& overlays, F set)
{
    for (Theme::Style::Overlay* overlay : overlays)
        if (overlay)
            set(overlay);
}

// Returns null when the overlay has no image list or no image under id.
Theme::ThemeImage* imageOf(Theme::Style::Overlay* overlay, const char* id)
{
    Theme::ImageList* list = overlay->getImageList();
    return list ? list->getImage(id) : nullptr;
}

} // namespace

// Each setter of this kind copies the style first, then changes every overlay that the states mask
// selects and that exists.
void Control::setOpacity(float opacity, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setOpacity(opacity); });
}

float Control::getOpacity(State state) const
{
    // Reads use the state's overlay with the normal fallback, so a state left unset shows the
    // normal value.
    return getStateOverlay(state)->getOpacity();
}

void Control::setFont(Font* font, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setFont(font); });
    // A new font changes the text size, so an auto-sized control needs new bounds while a fixed
    // one does not.
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
}

Font* Control::getFont(State state) const
{
    return getStateOverlay(state)->getFont();
}

void Control::setFontSize(unsigned int fontSize, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setFontSize(fontSize); });
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
}

unsigned int Control::getFontSize(State state) const
{
    return getStateOverlay(state)->getFontSize();
}

void Control::setTextColor(const Vector4& color, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setTextColor(color); });
}

const Vector4& Control::getTextColor(State state) const
{
    return getStateOverlay(state)->getTextColor();
}

void Control::setTextAlignment(Font::Justify alignment, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setTextAlignment(alignment); });
}

Font::Justify Control::getTextAlignment(State state) const
{
    return getStateOverlay(state)->getTextAlignment();
}

void Control::setTextRightToLeft(bool rightToLeft, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setTextRightToLeft(rightToLeft); });
}

bool Control::getTextRightToLeft(State state) const
{
    return getStateOverlay(state)->getTextRightToLeft();
}

// Only overlays with a skin take the border. The bounds are dirtied because the content bounds are
// inset by the border.
void Control::setBorder(float top, float bottom, float left, float right, unsigned char states)
{
    ownStyle();
    const Theme::SideRegions border(top, bottom, left, right);
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (o->getSkin())
                           o->getSkin()->setBorder(border);
                   });
    setDirty(DIRTY_BOUNDS);
}

const Theme::SideRegions& Control::getBorder(State state) const
{
    Theme::Skin* skin = getStateOverlay(state)->getSkin();
    // Without a skin the border reads as empty.
    return skin ? skin->getBorder() : Theme::SideRegions::empty();
}

void Control::setSkinRegion(const Rectangle& region, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (o->getSkin())
                           o->getSkin()->setRegion(region, _style->getTexelWidth(), _style->getTexelHeight());
                   });
}

const Rectangle& Control::getSkinRegion(State state) const
{
    Theme::Skin* skin = getStateOverlay(state)->getSkin();
    return skin ? skin->getRegion() : Rectangle::empty();
}

void Control::setSkinColor(const Vector4& color, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (o->getSkin())
                           o->getSkin()->setColor(color);
                   });
}

const Vector4& Control::getSkinColor(State state) const
{
    Theme::Skin* skin = getStateOverlay(state)->getSkin();
    // A state without a skin reports white, while missing images and cursors report the zero
    // colour.
    return skin ? skin->getColor() : white();
}

void Control::setImageRegion(const char* id, const Rectangle& region, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (Theme::ThemeImage* image = imageOf(o, id))
                           image->setRegion(region, _style->getTexelWidth(), _style->getTexelHeight());
                   });
}

const Rectangle& Control::getImageRegion(const char* id, State state) const
{
    Theme::ThemeImage* image = imageOf(getStateOverlay(state), id);
    return image ? image->getRegion() : Rectangle::empty();
}

void Control::setImageColor(const char* id, const Vector4& color, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (Theme::ThemeImage* image = imageOf(o, id))
                           image->setColor(color);
                   });
}

const Vector4& Control::getImageColor(const char* id, State state) const
{
    Theme::ThemeImage* image = imageOf(getStateOverlay(state), id);
    return image ? image->getColor() : zeroColor();
}

const Theme::UVs& Control::getImageUVs(const char* id, State state) const
{
    Theme::ThemeImage* image = imageOf(getStateOverlay(state), id);
    return image ? image->getUVs() : Theme::UVs::empty();
}

void Control::setCursorRegion(const Rectangle& region, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (o->getCursor())
                           o->getCursor()->setRegion(region, _style->getTexelWidth(), _style->getTexelHeight());
                   });
}

const Rectangle& Control::getCursorRegion(State state) const
{
    Theme::ThemeImage* cursor = getStateOverlay(state)->getCursor();
    return cursor ? cursor->getRegion() : Rectangle::empty();
}

void Control::setCursorColor(const Vector4& color, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states),
                   [&](Theme::Style::Overlay* o)
                   {
                       if (o->getCursor())
                           o->getCursor()->setColor(color);
                   });
}

const Vector4& Control::getCursorColor(State state) const
{
    Theme::ThemeImage* cursor = getStateOverlay(state)->getCursor();
    return cursor ? cursor->getColor() : zeroColor();
}

const Theme::UVs& Control::getCursorUVs(State state) const
{
    Theme::ThemeImage* cursor = getStateOverlay(state)->getCursor();
    return cursor ? cursor->getUVs() : Theme::UVs::empty();
}

// Margin and padding belong to the whole style, not to any single state.
void Control::setMargin(float top, float bottom, float left, float right)
{
    ownStyle();
    _style->setMargin(top, bottom, left, right);
    // The bounds are dirtied because alignment in computeBounds and the container's content
    // measuring both read the margin.
    setDirty(DIRTY_BOUNDS);
}

const Theme::SideRegions& Control::getMargin() const
{
    return _style->getMargin();
}

void Control::setPadding(float top, float bottom, float left, float right)
{
    ownStyle();
    _style->setPadding(top, bottom, left, right);
    setDirty(DIRTY_BOUNDS);
}

const Theme::SideRegions& Control::getPadding() const
{
    return _style->getPadding();
}

void Control::setImageList(Theme::ImageList* imageList, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setImageList(imageList); });
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
}

void Control::setCursor(Theme::ThemeImage* cursor, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setCursor(cursor); });
}

void Control::setSkin(Theme::Skin* skin, unsigned char states)
{
    ownStyle();
    forEachOverlay(collectOverlays(states), [&](Theme::Style::Overlay* o) { o->setSkin(skin); });
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
    // The state is dirtied so the cached _skin is fetched again from the changed overlays.
    setDirty(DIRTY_STATE);
}

Theme::Skin* Control::getSkin(State state) const
{
    return getStateOverlay(state)->getSkin();
}

// --- Events -------------------------------------------------------------------------------------

void Control::addListener(Control::Listener* listener, int eventFlags)
{
    // Registers the listener once for each flag among the events in LISTENED_EVENTS, ignoring
    // other bits, and creates the map on first use. Adding the same listener twice for an event
    // makes it be called twice.
    if (!listener)
        return;
    for (int type : LISTENED_EVENTS)
    {
        if ((eventFlags & type) == 0)
            continue;
        if (!_listeners)
            _listeners = new std::map<int, std::vector<Listener*>>();
        (*_listeners)[type].push_back(listener);
    }
}

// Removes every entry of the listener from every event, drops events left empty, and frees the map
// once it is empty.
void Control::removeListener(Control::Listener* listener)
{
    if (!_listeners)
        return;
    for (auto it = _listeners->begin(); it != _listeners->end();)
    {
        std::vector<Listener*>& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
        it = list.empty() ? _listeners->erase(it) : std::next(it);
    }
    if (_listeners->empty())
    {
        delete _listeners;
        _listeners = nullptr;
    }
}

bool Control::isListening(Listener* listener, int eventType) const
{
    if (!_listeners)
        return false;
    // fireControlEvent uses this to skip listeners removed while an event is being delivered.
    auto it = _listeners->find(eventType);
    return it != _listeners->end() && std::find(it->second.begin(), it->second.end(), listener) != it->second.end();
}

void Control::fireControlEvent(Control::Listener::EventType evt)
{
    // A listener may release the control; it lives until the script event has fired.
    addRef();
    // The control's own hook runs before the listeners and the script.
    controlEvent(evt);
    if (_listeners)
    {
        auto it = _listeners->find(evt);
        if (it != _listeners->end())
        {
            // A listener may add or remove listeners (itself included) while the list is walked:
            // walk a copy, and skip those removed meanwhile, which may no longer exist.
            const std::vector<Listener*> listeners = it->second;
            for (Listener* listener : listeners)
                if (isListening(listener, evt))
                    listener->controlEvent(this, evt);
        }
    }
    // The script receives the control pointer and the event as an int.
    fireScriptEvent<void>("controlEvent", static_cast<void*>(this), static_cast<int>(evt));
    release();
}

void Control::controlEvent(Control::Listener::EventType)
{
}

// --- Input --------------------------------------------------------------------------------------

bool Control::touchEvent(Touch::TouchEvent, int, int, unsigned int)
{
    // The base control handles no input and returns false, leaving the event unconsumed.
    return false;
}

bool Control::keyEvent(Keyboard::KeyEvent, int)
{
    return false;
}

bool Control::mouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}

bool Control::gamepadEvent(Gamepad::GamepadEvent, Gamepad*, unsigned int)
{
    return false;
}

// --- Layout -------------------------------------------------------------------------------------

void Control::setDirty(unsigned int bits)
{
    // Bits only accumulate here; applyStateStyle and refreshLayout clear them.
    _dirtyBits |= bits;
}

bool Control::isDirty(unsigned int bits) const
{
    return (_dirtyBits & bits) != 0;
}

void Control::update(float)
{
    const State state = getState();
    if (isDirty(DIRTY_STATE))
        applyStateStyle(state);
    // Effective opacity is this state's opacity times the parent's effective opacity, so the
    // parent must be updated first. Example: 0.5 under a parent at 0.8 gives 0.4.
    _opacity = getStateOverlay(state)->getOpacity() * (_parent ? _parent->_opacity : 1.0f);
}

void Control::applyStateStyle(State state)
{
    // Clears DIRTY_STATE and caches the state's skin, which drawing and the container's border
    // lookups read.
    _dirtyBits &= ~DIRTY_STATE;
    _skin = getStateOverlay(state)->getSkin();
}

bool Control::refreshLayout(const Vector2& offset)
{
    // The state is applied first, so the skin and borders are current before any bounds are
    // computed.
    if (isDirty(DIRTY_STATE))
        applyStateStyle(getState());
    const bool boundsDirty = isDirty(DIRTY_BOUNDS);
    _dirtyBits &= ~DIRTY_BOUNDS;
    bool changed = false;
    // Children are refreshed even when this control is clean, and their changes alone make the
    // result true.
    if (isContainer())
        changed = static_cast<Container*>(this)->refreshChildren();
    if (!boundsDirty)
        return changed;

    // The old rectangles are kept so the recomputation can tell whether anything changed.
    const Rectangle absolute = _absoluteBounds;
    const Rectangle clip = _clipBounds;
    const Rectangle content = _contentBounds;
    const Rectangle contentClip = _contentClipBounds;
    computeBounds();
    computeAbsoluteBounds(offset);
    if (absolute == _absoluteBounds && clip == _clipBounds && content == _contentBounds &&
        contentClip == _contentClipBounds)
        return changed;
    // The children were refreshed before this control's new bounds existed, so a change here marks
    // them dirty for a later refresh against the new bounds.
    if (isContainer())
        static_cast<Container*>(this)->markChildren(DIRTY_BOUNDS);
    return true;
}

void Control::computeBounds()
{
    // Percentages scale by the parent's content size, or by the viewport for a root: a width of
    // 0.5 in a parent 400 wide gives 200.
    Rectangle area;
    if (_parent)
        area = Rectangle(_parent->_contentBounds.width, _parent->_contentBounds.height);
    else
        area = viewportArea();

    _bounds = _desiredBounds;
    if (isXPercentage())
        _bounds.x *= area.width;
    if (isYPercentage())
        _bounds.y *= area.height;
    if (isWidthPercentage())
        _bounds.width *= area.width;
    if (isHeightPercentage())
        _bounds.height *= area.height;

    // Top-left alignment keeps the given position; any other alignment replaces x or y for each
    // axis its bits name.
    if (_alignment == ALIGN_TOP_LEFT)
        return;

    float width, height;
    if (_parent)
    {
        const Theme::SideRegions& border = _parent->_skin ? _parent->_skin->getBorder() : Theme::SideRegions::empty();
        const Theme::SideRegions& padding = _parent->getPadding();
        // Alignment measures against the parent's bounds less border, padding and, for a scrolling
        // parent, its bar images, so aligned children stay clear of the bars.
        width = _parent->_bounds.width - border.left - border.right - padding.left - padding.right;
        height = _parent->_bounds.height - border.top - border.bottom - padding.top - padding.bottom;
        if (_parent->getScroll() != Container::SCROLL_NONE)
        {
            const State state = _parent->getState();
            width -= _parent->getImage("verticalScrollBar", state)->getRegion().width;
            height -= _parent->getImage("horizontalScrollBar", state)->getRegion().height;
        }
    }
    else
    {
        width = area.width;
        height = area.height;
    }

    const Theme::SideRegions& margin = getMargin();
    // Example: ALIGN_BOTTOM_RIGHT in a 300 by 200 area, with a 100 by 50 control, a right margin
    // of 10 and a bottom margin of 5, gives x 190 and y 145. Centring ignores margins.
    if (_alignment & ALIGN_BOTTOM)
        _bounds.y = height - _bounds.height - margin.bottom;
    else if (_alignment & ALIGN_VCENTER)
        _bounds.y = height * 0.5f - _bounds.height * 0.5f;
    else if (_alignment & ALIGN_TOP)
        _bounds.y = margin.top;

    if (_alignment & ALIGN_RIGHT)
        _bounds.x = width - _bounds.width - margin.right;
    else if (_alignment & ALIGN_HCENTER)
        _bounds.x = width * 0.5f - _bounds.width * 0.5f;
    else if (_alignment & ALIGN_LEFT)
        _bounds.x = margin.left;
}

void Control::computeAbsoluteBounds(const Vector2& offset)
{
    Rectangle parentContent, parentContentClip;
    if (_parent)
    {
        parentContent = _parent->_contentBounds;
        parentContentClip = _parent->_contentClipBounds;
    }
    else
    {
        parentContent = viewportArea();
        parentContentClip = parentContent;
    }

    // Absolute position = offset + the parent's content origin + the relative position.
    _absoluteBounds.set(offset.x + parentContent.x + _bounds.x, offset.y + parentContent.y + _bounds.y, _bounds.width,
                        _bounds.height);
    // The visible part is the intersection with the parent's content clip.
    Rectangle::intersect(_absoluteBounds, parentContentClip, &_clipBounds);
    // _clip is the visible part in the control's own coordinates: an absolute x of 40 clipped at
    // 50 gives a clip x of 10.
    _clip.set(std::max(0.0f, _clipBounds.x - _absoluteBounds.x), std::max(0.0f, _clipBounds.y - _absoluteBounds.y),
              _clipBounds.width, _clipBounds.height);

    // The content rectangle is inset by padding and by the NORMAL state's border, whatever the
    // current state.
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    _contentBounds.set(_absoluteBounds.x + border.left + padding.left, _absoluteBounds.y + border.top + padding.top,
                       _absoluteBounds.width - (border.left + padding.left + border.right + padding.right),
                       _absoluteBounds.height - (border.top + padding.top + border.bottom + padding.bottom));
    Rectangle::intersect(_contentBounds, parentContentClip, &_contentClipBounds);
}

// --- Drawing ------------------------------------------------------------------------------------

unsigned int Control::draw(Form* form, const Rectangle& clip)
{
    // Returns the number of sprites drawn; a hidden control draws none.
    if (!_visible)
        return 0;
    unsigned int count = drawSkin(form, clip);
    count += drawIcons(form, clip);
    count += drawCaption(form, clip);
    return count;
}

unsigned int Control::drawSkin(Form* form, const Rectangle& clip)
{
    // No skin, no form, or a size that is not positive (or is NaN) draws nothing.
    if (!_skin || !form || !(_absoluteBounds.width > 0.0f) || !(_absoluteBounds.height > 0.0f))
        return 0;
    SpriteBatch* batch = getTheme()->getSpriteBatch();
    form->startBatch(batch);

    const Theme::SideRegions& border = getBorder(getState());
    const float t = border.top, b = border.bottom, l = border.left, r = border.right;
    Vector4 color = _skin->getColor();
    // The alpha is scaled by the effective opacity computed in update.
    color.w *= _opacity;
    const float x = _absoluteBounds.x, y = _absoluteBounds.y;
    const float w = _absoluteBounds.width, h = _absoluteBounds.height;

    unsigned int count = 0;
    auto slice = [&](Theme::Skin::SkinArea area, float sx, float sy, float sw, float sh)
    {
        const Theme::UVs& uvs = _skin->getUVs(area);
        batch->draw(sx, sy, sw, sh, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, clip);
        ++count;
    };
    // No border gives a single stretched centre. Otherwise the skin is drawn as nine slices:
    // corners need both adjoining borders, edges need their own, and the centre draws in both
    // cases. Example: 4-pixel borders on a 100 by 40 control draw a 92 by 32 centre at x+4, y+4.
    if (t == 0.0f && b == 0.0f && l == 0.0f && r == 0.0f)
    {
        slice(Theme::Skin::CENTER, x, y, w, h);
    }
    else
    {
        if (l != 0.0f && t != 0.0f)
            slice(Theme::Skin::TOP_LEFT, x, y, l, t);
        if (t != 0.0f)
            slice(Theme::Skin::TOP, x + l, y, w - l - r, t);
        if (r != 0.0f && t != 0.0f)
            slice(Theme::Skin::TOP_RIGHT, x + w - r, y, r, t);
        if (l != 0.0f)
            slice(Theme::Skin::LEFT, x, y + t, l, h - t - b);
        slice(Theme::Skin::CENTER, x + l, y + t, w - l - r, h - t - b);
        if (r != 0.0f)
            slice(Theme::Skin::RIGHT, x + w - r, y + t, r, h - t - b);
        if (b != 0.0f && l != 0.0f)
            slice(Theme::Skin::BOTTOM_LEFT, x, y + h - b, l, b);
        if (b != 0.0f)
            slice(Theme::Skin::BOTTOM, x + l, y + h - b, w - l - r, b);
        if (b != 0.0f && r != 0.0f)
            slice(Theme::Skin::BOTTOM_RIGHT, x + w - r, y + h - b, r, b);
    }

    // Without batching, the sprite batch is flushed here.
    if (!form->isBatchingEnabled())
        batch->finish();
    return count;
}

unsigned int Control::drawIcons(Form*, const Rectangle&)
{
    return 0;
}

unsigned int Control::drawCaption(Form*, const Rectangle&)
{
    return 0;
}

// --- Animation ----------------------------------------------------------------------------------

int Control::getAnimationPropertyComponentCount(int propertyId) const
{
    // Returns -1 for a property the control does not animate, and the getter and setter then skip
    // it.
    switch (propertyId)
    {
    case ANIMATE_POSITION:
    case ANIMATE_SIZE:
        return 2;
    case ANIMATE_POSITION_X:
    case ANIMATE_POSITION_Y:
    case ANIMATE_SIZE_WIDTH:
    case ANIMATE_SIZE_HEIGHT:
    case ANIMATE_OPACITY:
        return 1;
    default:
        return -1;
    }
}

void Control::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    const int count = getAnimationPropertyComponentCount(propertyId);
    // Unknown properties, and values with too few components, are left alone.
    if (count < 0 || value->getComponentCount() < static_cast<unsigned int>(count))
        return;
    switch (propertyId)
    {
    case ANIMATE_POSITION:
        // The values are the laid-out pixel bounds, not the desired ones, so percentages come out
        // as pixels.
        value->setFloat(0, _bounds.x);
        value->setFloat(1, _bounds.y);
        break;
    case ANIMATE_SIZE:
        value->setFloat(0, _bounds.width);
        value->setFloat(1, _bounds.height);
        break;
    case ANIMATE_POSITION_X:
        value->setFloat(0, _bounds.x);
        break;
    case ANIMATE_POSITION_Y:
        value->setFloat(0, _bounds.y);
        break;
    case ANIMATE_SIZE_WIDTH:
        value->setFloat(0, _bounds.width);
        break;
    case ANIMATE_SIZE_HEIGHT:
        value->setFloat(0, _bounds.height);
        break;
    case ANIMATE_OPACITY:
        value->setFloat(0, _opacity);
        break;
    default:
        break;
    }
}

void Control::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    const int count = getAnimationPropertyComponentCount(propertyId);
    if (count < 0 || value->getComponentCount() < static_cast<unsigned int>(count))
        return;
    // Example: current 100, target 200 and weight 0.25 give 125.
    auto blend = [&](unsigned int index, float current)
    { return (value->getFloat(index) - current) * blendWeight + current; };
    // The blended values are pixels; a field given as a percentage stays one, as the same
    // fraction of the area it is measured against.
    const Rectangle area =
        _parent ? Rectangle(_parent->_contentBounds.width, _parent->_contentBounds.height) : viewportArea();
    // A percentage field stays a percentage: a blended x of 125 in a parent 400 wide is stored as
    // 0.3125. A zero reference stores pixels and clears the percentage flag.
    auto store = [&](void (Control::*set)(float, bool), bool percentage, float pixels, float reference)
    {
        if (percentage && reference != 0.0f)
            (this->*set)(pixels / reference, true);
        else
            (this->*set)(pixels, false);
    };
    switch (propertyId)
    {
    case ANIMATE_POSITION:
    {
        const float x = blend(0, _bounds.x), y = blend(1, _bounds.y);
        store(&Control::setX, isXPercentage(), x, area.width);
        store(&Control::setY, isYPercentage(), y, area.height);
        break;
    }
    case ANIMATE_SIZE:
    {
        const float width = blend(0, _bounds.width), height = blend(1, _bounds.height);
        // Animating the size goes through setWidth and setHeight, so it also switches auto-size
        // off.
        store(&Control::setWidth, isWidthPercentage(), width, area.width);
        store(&Control::setHeight, isHeightPercentage(), height, area.height);
        break;
    }
    case ANIMATE_POSITION_X:
        store(&Control::setX, isXPercentage(), blend(0, _bounds.x), area.width);
        break;
    case ANIMATE_POSITION_Y:
        store(&Control::setY, isYPercentage(), blend(0, _bounds.y), area.height);
        break;
    case ANIMATE_SIZE_WIDTH:
        store(&Control::setWidth, isWidthPercentage(), blend(0, _bounds.width), area.width);
        break;
    case ANIMATE_SIZE_HEIGHT:
        store(&Control::setHeight, isHeightPercentage(), blend(0, _bounds.height), area.height);
        break;
    case ANIMATE_OPACITY:
        // Opacity is blended from the effective opacity and written to every state's overlay,
        // which copies the style.
        setOpacity(blend(0, _opacity), STATE_ALL);
        break;
    default:
        break;
    }
}

} // namespace tessera
