/*
 * Binds the engine's UI classes into a Lua state so that scripts can build themes, styles,
 * layouts, containers, forms and the individual controls. bindUIClasses binds the theme value
 * types and pieces, the styles and overlays, Theme, Control, ControlTypeRegistry, the layouts,
 * Container and Form; bindUIControlsClasses then adds labels, buttons, check boxes, radio buttons,
 * text boxes, sliders, image and joystick controls, and gamepads. Each class is declared through a
 * chained ClassBinding, and member sets used by several classes (controls, containers, labels,
 * buttons) are written once as SharedMembers functions and attached with members(). Once a group
 * of classes is bound, members and statics that return Control, Container or Layout pointers are
 * retyped, so scripts receive the concrete kind.
 */
#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/ControlMembers.h"
#include "bindings/PhysicsUIBindingSupport.h"
#include "bindings/TargetMembers.h"

#include "core/Properties.h"
#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptBinding.h"
#include "script/ScriptValues.h"
#include "ui/CheckBox.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"
#include "ui/Gamepad.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/Theme.h"

#include <cstring>
#include <string>

namespace tessera
{
namespace
{

// Controls and layouts handed out as their base class reach the script as their own kind.
using RetypeControl = binding::Retype<Control, Form, Container, RadioButton, CheckBox, Button, TextBox, Slider, Label,
                                      ImageControl, JoystickControl>;
using RetypeContainer = binding::Retype<Container, Form>;
using RetypeLayout = binding::Retype<Layout, AbsoluteLayout, FlowLayout, VerticalLayout>;

/**
 * Makes the members and statics of a bound control class that hand out controls or layouts as
 * their base class (getParent, getControl, create ...) hand them out as their own kind; call it
 * once the class is bound.
 */
void retypeControlResults(lua_State* L, const char* name)
{
    // A parent is only ever a container, so getParent retypes among Container and Form alone. The
    // other members and statics may return any control or layout kind.
    binding::retypeMember<RetypeContainer>(L, name, "getParent");
    binding::retypeMember<RetypeControl>(L, name, "getControl");
    binding::retypeMember<RetypeControl>(L, name, "getActiveControl");
    binding::retypeMember<RetypeLayout>(L, name, "getLayout");
    binding::retypeStatic<RetypeControl>(L, name, "create");
    binding::retypeStatic<RetypeLayout>(L, name, "createLayout");
}

/** A container's controls as a table, each as its own kind, in the container's order. */
template <class T>
int pushControls(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // A null self means the first argument is not a T. Returning -1 reports that failure to the
    // caller, and error, which was passed to selfOf, carries the details.
    const T* self = binding::selfOf<T>(L, error);
    if (!self)
        return -1;
    // This is a reference to the container's own vector, so the loop reads the live list without
    // copying it.
    const std::vector<Control*>& controls = self->getControls();
    // The table is sized for the controls in its array part and has no hash part, so the rawseti
    // calls below do not grow it.
    lua_createtable(L, static_cast<int>(controls.size()), 0);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // Each control is pushed under the base Control tag. RetypeControl::top then re-tags the
        // value on top of the stack as its concrete kind, so a Slider in the list reaches the
        // script as a Slider.
        ScriptUtil::pushObject(L, controls[i], &binding::ClassInfo<Control>::tag(), false, 1);
        RetypeControl::top(L);
        // Lua arrays start at 1, so the control at C++ index 0 is stored at key 1. Index -2 is the
        // table just below the pushed control, and rawseti pops that control, leaving the table
        // back on top for the next pass.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    // There is one result, the table. An empty container yields an empty table rather than nil.
    return 1;
}

// Binds the two plain value types of a theme. Each type gets a default constructor, a four-float
// constructor and its statics, and every float field is exposed to scripts under its own name.
void bindThemeValues(lua_State* L)
{
    // empty and of are static factories on the UVs type itself, so scripts call them on the class
    // table rather than on an instance.
    ClassBinding<Theme::UVs> uvs(L, "Theme::UVs");
    uvs.constructor<>()
        .constructor<float, float, float, float>()
        .staticMethod("empty", &Theme::UVs::empty)
        .staticMethod("of", &Theme::UVs::of);
    binding::field<&Theme::UVs::u1>(uvs, "u1");
    binding::field<&Theme::UVs::v1>(uvs, "v1");
    binding::field<&Theme::UVs::u2>(uvs, "u2");
    binding::field<&Theme::UVs::v2>(uvs, "v2");

    // SideRegions is bound the same way as UVs, but without an of factory. Its four fields are
    // top, bottom, left and right.
    ClassBinding<Theme::SideRegions> sides(L, "Theme::SideRegions");
    sides.constructor<>().constructor<float, float, float, float>().staticMethod("empty", &Theme::SideRegions::empty);
    binding::field<&Theme::SideRegions::top>(sides, "top");
    binding::field<&Theme::SideRegions::bottom>(sides, "bottom");
    binding::field<&Theme::SideRegions::left>(sides, "left");
    binding::field<&Theme::SideRegions::right>(sides, "right");
}

// Binds the images, image lists and skins that make up a theme. The results of create and copy
// pass through owned, while the getters hand back their values directly.
void bindThemePieces(lua_State* L)
{
    // create takes the texel width and height along with a region and a colour, and forwards all
    // five arguments unchanged to ThemeImage::create.
    ClassBinding<Theme::ThemeImage>(L, "Theme::ThemeImage")
        .staticMethod("create", [](const char* id, float tw, float th, const Rectangle& region, const Vector4& color)
                      { return owned(Theme::ThemeImage::create(id, tw, th, region, color)); })
        .method("getId", &Theme::ThemeImage::getId)
        .method("getUVs", &Theme::ThemeImage::getUVs)
        .method("getRegion", &Theme::ThemeImage::getRegion)
        .method("getColor", &Theme::ThemeImage::getColor)
        .method("copy", [](const Theme::ThemeImage* self) { return owned(self->copy()); })
        .method("setRegion", &Theme::ThemeImage::setRegion)
        .method("setColor", &Theme::ThemeImage::setColor);

    // getImage is bound as two overloads: a string argument looks an image up by id, and a number
    // looks it up by index. The index is checked against getImageCount as argument 1 under the
    // name "images". With three images, indices 0 to 2 pass and 3 is refused.
    ClassBinding<Theme::ImageList>(L, "Theme::ImageList")
        .staticMethod("create",
                      [](const char* id, const Vector4& color) { return owned(Theme::ImageList::create(id, color)); })
        .method("getId", &Theme::ImageList::getId)
        .method("getColor", &Theme::ImageList::getColor)
        .method(
            "getImage", [](const Theme::ImageList* self, const char* id) { return self->getImage(id); },
            [](const Theme::ImageList* self, unsigned int index)
            { return self->getImage(binding::checkedIndex(index, self->getImageCount(), 1, "images")); })
        .method("copy", [](const Theme::ImageList* self) { return owned(self->copy()); })
        .method("getImageCount", &Theme::ImageList::getImageCount)
        .method("addImage", [](Theme::ImageList* self, Theme::ThemeImage& image) { self->addImage(&image); });

    // Skin::create also takes a SideRegions border, so the value types bound above are needed
    // here. The SkinArea enumeration is attached to the Skin class table.
    ClassBinding<Theme::Skin>(L, "Theme::Skin")
        .staticMethod("create", [](const char* id, float tw, float th, const Rectangle& region,
                                   const Theme::SideRegions& border, const Vector4& color)
                      { return owned(Theme::Skin::create(id, tw, th, region, border, color)); })
        .method("getId", &Theme::Skin::getId)
        .method("getBorder", &Theme::Skin::getBorder)
        .method("getUVs", &Theme::Skin::getUVs)
        .method("getColor", &Theme::Skin::getColor)
        .method("getRegion", &Theme::Skin::getRegion)
        .method("copy", [](const Theme::Skin* self) { return owned(self->copy()); })
        .method("setBorder", &Theme::Skin::setBorder)
        .method("setColor", &Theme::Skin::setColor)
        .method("setRegion", &Theme::Skin::setRegion)
        .enumeration<Theme::Skin::SkinArea>();
}

// Styles get no create binding. Scripts reach a style only through a theme or a control (getStyle,
// getEmptyStyle), and change only its margin and padding.
void bindThemeStyles(lua_State* L)
{
    using Style = Theme::Style;
    using Overlay = Theme::Style::Overlay;
    // getTheme leads from a style back to the theme that holds it. getOverlay takes an
    // OverlayType, which is bound here as an enumeration of Style.
    ClassBinding<Style>(L, "Theme::Style")
        .method("getTheme", &Style::getTheme)
        .method("getId", &Style::getId)
        .method("getTexelWidth", &Style::getTexelWidth)
        .method("getTexelHeight", &Style::getTexelHeight)
        .method("getOverlay", &Style::getOverlay)
        .method("getMargin", &Style::getMargin)
        .method("getPadding", &Style::getPadding)
        .method("setMargin", &Style::setMargin)
        .method("setPadding", &Style::setPadding)
        .enumeration<Style::OverlayType>();

    // An overlay is an AnimationTarget to scripts: it gains that base and the shared
    // animation-target members. It can be created fresh or copied, and both results pass through
    // owned. cloneInto takes the target by reference and passes its address on.
    ClassBinding<Overlay>(L, "Theme::Style::Overlay")
        .base<AnimationTarget>()
        .staticMethod("create", []() { return owned(Overlay::create()); })
        .method("copy", [](const Overlay* self) { return owned(self->copy()); })
        .method("getOpacity", &Overlay::getOpacity)
        .method("setOpacity", &Overlay::setOpacity)
        .method("getSkin", &Overlay::getSkin)
        .method("setSkin", &Overlay::setSkin)
        .method("getCursor", &Overlay::getCursor)
        .method("setCursor", &Overlay::setCursor)
        .method("getImageList", &Overlay::getImageList)
        .method("setImageList", &Overlay::setImageList)
        .method("getFont", &Overlay::getFont)
        .method("setFont", &Overlay::setFont)
        .method("getFontSize", &Overlay::getFontSize)
        .method("setFontSize", &Overlay::setFontSize)
        .method("getTextAlignment", &Overlay::getTextAlignment)
        .method("setTextAlignment", &Overlay::setTextAlignment)
        .method("getTextRightToLeft", &Overlay::getTextRightToLeft)
        .method("setTextRightToLeft", &Overlay::setTextRightToLeft)
        .method("getTextColor", &Overlay::getTextColor)
        .method("setTextColor", &Overlay::setTextColor)
        .members(animationTargetMembers<Overlay>)
        .method("cloneInto", [](const Overlay* self, AnimationTarget& target, NodeCloneContext& context)
                { self->cloneInto(&target, context); });
}

// A theme is created from a URL and its result passes through owned. getDefault, by contrast, is
// bound directly, without owned.
void bindTheme(lua_State* L)
{
    // getStyle, getSpriteBatch and getTexture expose the pieces that the theme is built from.
    ClassBinding<Theme>(L, "Theme")
        .staticMethod("create", [](const char* url) { return owned(Theme::create(url)); })
        .staticMethod("getDefault", &Theme::getDefault)
        .method("getUrl", &Theme::getUrl)
        .method("getStyle", &Theme::getStyle)
        .method("getEmptyStyle", &Theme::getEmptyStyle)
        .method("getSpriteBatch", &Theme::getSpriteBatch)
        .method("getTexture", &Theme::getTexture)
        .method("getEmptyImage", &Theme::getEmptyImage)
        .method("getTexelWidth", &Theme::getTexelWidth)
        .method("getTexelHeight", &Theme::getTexelHeight);
}

// Binds the listener interface and the base Control class. Every method of the base class comes
// from controlMembers<Control>.
void bindControl(lua_State* L)
{
    // Scripts cannot implement a listener; they hear a control through its "controlEvent" script event.
    using Listener = Control::Listener;
    // controlEvent here calls into an existing native listener. The EventType enumeration gives
    // scripts the names of the event flags that addListener takes.
    ClassBinding<Listener>(L, "Control::Listener")
        .method("controlEvent",
                [](Listener* self, Control* control, Listener::EventType type) { self->controlEvent(control, type); })
        .enumeration<Listener::EventType>();

    // The State, Alignment and AutoSize enumerations belong to Control, so scripts reach them
    // through the Control class table.
    ClassBinding<Control>(L, "Control")
        .base<AnimationTarget, ScriptTarget>()
        .members(controlMembers<Control>)
        .enumeration<Control::State>()
        .enumeration<Control::Alignment>()
        .enumeration<Control::AutoSize>();
}

void bindControlTypeRegistry(lua_State* L)
{
    // getInstance is bound as a static, so scripts fetch the registry rather than construct one.
    ClassBinding<ControlTypeRegistry>(L, "ControlTypeRegistry")
        .staticMethod("getInstance", &ControlTypeRegistry::getInstance)
        .method("createControl",
                [](const ControlTypeRegistry* self, const char* type, Theme::Style* style, Properties* properties)
                { return owned(self->createControl(type, style, properties)); })
        .method("registerStandardTypes", &ControlTypeRegistry::registerStandardTypes);
    // createControl returns a base Control pointer, so its result is retyped to the concrete
    // control kind. This happens right after the class is bound, because the registry is not part
    // of the control loop in bindUIClasses.
    binding::retypeMember<RetypeControl>(L, "ControlTypeRegistry", "createControl");
}

/** The members of containers, compiled once for containers and forms (a form hides none of them). */
void sharedContainerMembers(SharedMembers<Container>& c)
{
    using T = Container;
    // Every lambda takes a Container, so these bindings work unchanged on a Form, which is a
    // Container.
    c.method("getLayout", [](const T* self) { return self->getLayout(); })
        .method("setLayout", [](T* self, Layout::Type type) { self->setLayout(type); })
        .method("addControl", [](T* self, Control& control) { return self->addControl(&control); })
        // At the end at most: the index may equal the count.
        .method("insertControl",
                [](T* self, Control& control, unsigned int index)
                {
                    // The bound here is one above the count. With three controls, indices 0 to 3
                    // pass, where 3 appends at the end, and 4 is refused as argument 2.
                    // checkedIndex is called only for its check: index goes on unchanged to
                    // insertControl.
                    binding::checkedIndex(index, self->getControlCount() + 1u, 2, "places among the controls");
                    self->insertControl(&control, index);
                })
        .method(
            "removeControl", [](T* self, Control& control) { self->removeControl(&control); },
            [](T* self, unsigned int index)
            { self->removeControl(binding::checkedIndex(index, self->getControlCount(), 1, "controls")); },
            [](T* self, const char* id) { self->removeControl(id); })
        .method(
            "getControl",
            [](const T* self, unsigned int index)
            { return self->getControl(binding::checkedIndex(index, self->getControlCount(), 1, "controls")); },
            [](const T* self, const char* id) { return self->getControl(id); })
        .method("getControlCount", [](const T* self) { return self->getControlCount(); })
        .method("getActiveControl", [](const T* self) { return self->getActiveControl(); })
        .method("setActiveControl", [](T* self, Control* control) { self->setActiveControl(control); })
        .method("getScroll", [](const T* self) { return self->getScroll(); })
        .method("setScroll", [](T* self, Container::Scroll scroll) { self->setScroll(scroll); })
        .method("getScrollPosition", [](const T* self) -> const Vector2& { return self->getScrollPosition(); })
        .method("setScrollPosition", [](T* self, const Vector2& position) { self->setScrollPosition(position); })
        .method("isScrollBarsAutoHide", [](const T* self) { return self->isScrollBarsAutoHide(); })
        .method("setScrollBarsAutoHide", [](T* self, bool autoHide) { self->setScrollBarsAutoHide(autoHide); })
        .method("getScrollWheelRequiresFocus", [](const T* self) { return self->getScrollWheelRequiresFocus(); })
        .method("setScrollWheelRequiresFocus",
                [](T* self, bool required) { self->setScrollWheelRequiresFocus(required); })
        .method("getScrollingFriction", [](const T* self) { return self->getScrollingFriction(); })
        .method("setScrollingFriction", [](T* self, float friction) { self->setScrollingFriction(friction); })
        .method("getScrollWheelSpeed", [](const T* self) { return self->getScrollWheelSpeed(); })
        .method("setScrollWheelSpeed", [](T* self, float speed) { self->setScrollWheelSpeed(speed); })
        .method("isScrolling", [](const T* self) { return self->isScrolling(); })
        .method("stopScrolling", [](T* self) { self->stopScrolling(); })
        .method("isForm", [](const T* self) { return self->isForm(); })
        .method("getScrollBarOpacity", [](const T* self) { return self->getScrollBarOpacity(); })
        .method("getScrollBarBounds", [](const T* self) -> const Rectangle& { return self->getScrollBarBounds(); })
        .method("getScrollingVelocity", [](const T* self) -> const Vector2& { return self->getScrollingVelocity(); })
        .method("sortControls", [](T* self) { self->sortControls(); })
        // One direction by name, or several joined as a number of their bits.
        .method(
            "shiftFocus", [](T* self, Container::Direction direction) { return self->shiftFocus(direction); },
            [](T* self, int directions) { return self->shiftFocus(directions); })
        .staticMethod("canTakeFocus", [](Control* control) { return Container::canTakeFocus(control); })
        .staticMethod("createLayout", [](Layout::Type type) { return owned(Container::createLayout(type)); })
        .staticMethod("getLayoutType", [](const char* name) { return Container::getLayoutType(name); })
        // The engine's parse ends the program on an unknown name: the script gets the error instead.
        .staticMethod("getScroll",
                      [](const char* name)
                      {
                          // The name is checked by a round trip: a known name maps to its value
                          // and back to the same name. Any name that does not come back equal is
                          // refused as parameter 1. A null name skips the check.
                          const EnumTable& scrolls = enumTable<Container::Scroll>();
                          if (name && std::strcmp(scrolls.nameOf(scrolls.valueOf(name)), name) != 0)
                              throw binding::ArgumentError{std::string("Parameter 1: '") + name +
                                                           "' is no Container::Scroll."};
                          // This is reached only for a null name or one that has just passed the
                          // round trip.
                          return Container::getScroll(name);
                      });
}

/** The members of containers, bound again for forms; getControls is written against the stack for each. */
template <class T>
void containerMembers(ClassBinding<T>& c)
{
    // getControls is added as a raw overload taking one argument, with acceptsObject as its check
    // and pushControls<T> as its body. Because pushControls reads self as a T, it must be
    // registered per class and cannot live among the shared members.
    c.members(sharedContainerMembers)
        .overload("getControls", ScriptUtil::Overload{1, &binding::acceptsObject, &pushControls<T>, nullptr});
}

// Binds Layout first and then the three concrete layouts. Each concrete layout names Layout as its
// base and binds getType and touchEvent again through lambdas on its own type. FlowLayout adds
// spacing and VerticalLayout adds direction and spacing.
void bindLayouts(lua_State* L)
{
    // The Type enumeration lives on Layout. setLayout and createLayout take it, and getLayoutType
    // returns it from a name.
    ClassBinding<Layout>(L, "Layout")
        .method("getType", &Layout::getType)
        .method("touchEvent", &Layout::touchEvent)
        .enumeration<Layout::Type>();
    ClassBinding<AbsoluteLayout>(L, "AbsoluteLayout")
        .base<Layout>()
        .staticMethod("create", []() { return owned(AbsoluteLayout::create()); })
        .method("getType", [](const AbsoluteLayout* self) { return self->getType(); })
        .method("touchEvent", [](AbsoluteLayout* self, Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
                { return self->touchEvent(evt, x, y, contactIndex); });
    ClassBinding<FlowLayout>(L, "FlowLayout")
        .base<Layout>()
        .staticMethod("create", []() { return owned(FlowLayout::create()); })
        .method("getType", [](const FlowLayout* self) { return self->getType(); })
        .method("touchEvent", [](FlowLayout* self, Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
                { return self->touchEvent(evt, x, y, contactIndex); })
        .method("getHorizontalSpacing", &FlowLayout::getHorizontalSpacing)
        .method("getVerticalSpacing", &FlowLayout::getVerticalSpacing)
        .method("setSpacing", &FlowLayout::setSpacing);
    ClassBinding<VerticalLayout>(L, "VerticalLayout")
        .base<Layout>()
        .staticMethod("create", []() { return owned(VerticalLayout::create()); })
        .method("getType", [](const VerticalLayout* self) { return self->getType(); })
        .method("touchEvent", [](VerticalLayout* self, Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
                { return self->touchEvent(evt, x, y, contactIndex); })
        .method("getBottomToTop", &VerticalLayout::getBottomToTop)
        .method("setBottomToTop", &VerticalLayout::setBottomToTop)
        .method("getSpacing", &VerticalLayout::getSpacing)
        .method("setSpacing", &VerticalLayout::setSpacing);
}

// A container gets the Control members and the container members. Its create has four overloads:
// by id, by id and style, by id, style and layout type, or by style and a Properties object. The
// Properties object is taken by reference and passed on by address.
void bindContainer(lua_State* L)
{
    ClassBinding<Container>(L, "Container")
        .base<Control, AnimationTarget, ScriptTarget>()
        .members(controlMembers<Container>)
        .members(containerMembers<Container>)
        .staticMethod(
            "create", [](const char* id) { return owned(Container::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Container::create(id, style)); },
            [](const char* id, Theme::Style* style, Layout::Type layout)
            { return owned(Container::create(id, style, layout)); },
            [](Theme::Style* style, Properties& properties) { return owned(Container::create(style, &properties)); })
        .enumeration<Container::Scroll>()
        .enumeration<Container::Direction>();
}

// A form binds the same member sets as a container, plus its own statics and node access. Its
// one-argument create takes a URL rather than an id, and there is no Properties overload.
// getFocusControl is retyped later, in bindUIClasses.
void bindForm(lua_State* L)
{
    ClassBinding<Form>(L, "Form")
        .base<Container, Control, AnimationTarget, ScriptTarget>()
        .members(controlMembers<Form>)
        .members(containerMembers<Form>)
        .staticMethod(
            "create", [](const char* url) { return owned(Form::create(url)); },
            [](const char* id, Theme::Style* style) { return owned(Form::create(id, style)); },
            [](const char* id, Theme::Style* style, Layout::Type layout)
            { return owned(Form::create(id, style, layout)); })
        .staticMethod("changeFocus", [](Control* control) { Form::changeFocus(control); })
        .staticMethod("getForm", &Form::getForm)
        .staticMethod("getFocusControl", &Form::getFocusControl)
        .method("draw", [](Form* self) { return self->draw(); })
        .method("getNode", &Form::getNode)
        .method("setNode", &Form::setNode)
        .method("isBatchingEnabled", &Form::isBatchingEnabled)
        .method("setBatchingEnabled", &Form::setBatchingEnabled);
}

} // namespace

// Compiled once here for every control class (ControlMembers.h binds it for each).
void sharedControlMembers(SharedMembers<Control>& c)
{
    using State = Control::State;
    using binding::mask;
    // The two-argument forms of setX, setY, setWidth and setHeight forward the bool unchanged. The
    // states-taking setters pass an int through mask, so bits for several states can be combined,
    // while each getter reads a single State. Getters that return rectangles, colours, UVs or side
    // regions declare a reference return type, because a lambda's deduced return type would be a
    // copy. addListener, removeListener and cloneInto take their arguments by reference and pass
    // them on by address.
    c.method("getId", [](const Control* self) { return self->getId(); })
        .method("setId", [](Control* self, const char* id) { self->setId(id); })
        .method("getX", [](const Control* self) { return self->getX(); })
        .method("getY", [](const Control* self) { return self->getY(); })
        .method("getWidth", [](const Control* self) { return self->getWidth(); })
        .method("getHeight", [](const Control* self) { return self->getHeight(); })
        .method(
            "setX", [](Control* self, float x) { self->setX(x); },
            [](Control* self, float x, bool p) { self->setX(x, p); })
        .method(
            "setY", [](Control* self, float y) { self->setY(y); },
            [](Control* self, float y, bool p) { self->setY(y, p); })
        .method(
            "setWidth", [](Control* self, float w) { self->setWidth(w); },
            [](Control* self, float w, bool p) { self->setWidth(w, p); })
        .method(
            "setHeight", [](Control* self, float h) { self->setHeight(h); },
            [](Control* self, float h, bool p) { self->setHeight(h, p); })
        .method("isXPercentage", [](const Control* self) { return self->isXPercentage(); })
        .method("isYPercentage", [](const Control* self) { return self->isYPercentage(); })
        .method("isWidthPercentage", [](const Control* self) { return self->isWidthPercentage(); })
        .method("isHeightPercentage", [](const Control* self) { return self->isHeightPercentage(); })
        .method("setPosition", [](Control* self, float x, float y) { self->setPosition(x, y); })
        .method("setSize", [](Control* self, float w, float h) { self->setSize(w, h); })
        .method("setBounds", [](Control* self, const Rectangle& bounds) { self->setBounds(bounds); })
        .method("getBounds", [](const Control* self) -> const Rectangle& { return self->getBounds(); })
        .method("getAbsoluteBounds", [](const Control* self) -> const Rectangle& { return self->getAbsoluteBounds(); })
        .method("getClipBounds", [](const Control* self) -> const Rectangle& { return self->getClipBounds(); })
        .method("getClip", [](const Control* self) -> const Rectangle& { return self->getClip(); })
        .method("getContentBounds", [](const Control* self) -> const Rectangle& { return self->getContentBounds(); })
        .method("getContentClipBounds",
                [](const Control* self) -> const Rectangle& { return self->getContentClipBounds(); })
        .method("getAlignment", [](const Control* self) { return self->getAlignment(); })
        .staticMethod("getAlignment", [](const char* alignment) { return Control::getAlignment(alignment); })
        .staticMethod("parseAutoSize", [](const char* autoSize, Control::AutoSize defaultValue)
                      { return Control::parseAutoSize(autoSize, defaultValue); })
        .method("setAlignment", [](Control* self, Control::Alignment a) { self->setAlignment(a); })
        .method("getAutoSize", [](const Control* self) { return self->getAutoSize(); })
        .method("setAutoSize", [](Control* self, Control::AutoSize a) { self->setAutoSize(a); })
        .method("isVisible", [](const Control* self) { return self->isVisible(); })
        .method("setVisible", [](Control* self, bool visible) { self->setVisible(visible); })
        .method("isVisibleInHierarchy", [](const Control* self) { return self->isVisibleInHierarchy(); })
        .method("getConsumeInputEvents", [](const Control* self) { return self->getConsumeInputEvents(); })
        .method("setConsumeInputEvents", [](Control* self, bool consume) { self->setConsumeInputEvents(consume); })
        .method("getZIndex", [](const Control* self) { return self->getZIndex(); })
        .method("setZIndex", [](Control* self, int z) { self->setZIndex(z); })
        .method("getFocusIndex", [](const Control* self) { return self->getFocusIndex(); })
        .method("setFocusIndex", [](Control* self, int index) { self->setFocusIndex(index); })
        .method("canFocus", [](const Control* self) { return self->canFocus(); })
        .method("setCanFocus", [](Control* self, bool can) { self->setCanFocus(can); })
        .method("isEnabled", [](const Control* self) { return self->isEnabled(); })
        .method("setEnabled", [](Control* self, bool enabled) { self->setEnabled(enabled); })
        .method("isEnabledInHierarchy", [](const Control* self) { return self->isEnabledInHierarchy(); })
        .method("setFocus", [](Control* self) { return self->setFocus(); })
        .method("hasFocus", [](const Control* self) { return self->hasFocus(); })
        .method("getState", [](const Control* self) { return self->getState(); })
        .method("isContainer", [](const Control* self) { return self->isContainer(); })
        .method("getType", [](const Control* self) { return self->getType(); })
        .method("isChild", [](const Control* self, Control* control) { return self->isChild(control); })
        .method("getParent", [](const Control* self) { return self->getParent(); })
        .method("getTopLevelForm", [](const Control* self) { return self->getTopLevelForm(); })
        .method("getTheme", [](const Control* self) { return self->getTheme(); })
        .method("getStyle", [](const Control* self) { return self->getStyle(); })
        .method("setStyle", [](Control* self, Theme::Style* style) { self->setStyle(style); })
        .method(
            "setOpacity", [](Control* self, float o) { self->setOpacity(o); },
            [](Control* self, float o, int states) { self->setOpacity(o, mask(states)); })
        .method(
            "getOpacity", [](const Control* self) { return self->getOpacity(); },
            [](const Control* self, State s) { return self->getOpacity(s); })
        .method(
            "setFont", [](Control* self, Font* f) { self->setFont(f); },
            [](Control* self, Font* f, int states) { self->setFont(f, mask(states)); })
        .method(
            "getFont", [](const Control* self) { return self->getFont(); },
            [](const Control* self, State s) { return self->getFont(s); })
        .method(
            "setFontSize", [](Control* self, unsigned int size) { self->setFontSize(size); },
            [](Control* self, unsigned int size, int states) { self->setFontSize(size, mask(states)); })
        .method(
            "getFontSize", [](const Control* self) { return self->getFontSize(); },
            [](const Control* self, State s) { return self->getFontSize(s); })
        .method(
            "setTextColor", [](Control* self, const Vector4& color) { self->setTextColor(color); },
            [](Control* self, const Vector4& color, int states) { self->setTextColor(color, mask(states)); })
        .method(
            "getTextColor", [](const Control* self) -> const Vector4& { return self->getTextColor(); },
            [](const Control* self, State s) -> const Vector4& { return self->getTextColor(s); })
        .method(
            "setTextAlignment", [](Control* self, Font::Justify j) { self->setTextAlignment(j); },
            [](Control* self, Font::Justify j, int states) { self->setTextAlignment(j, mask(states)); })
        .method(
            "getTextAlignment", [](const Control* self) { return self->getTextAlignment(); },
            [](const Control* self, State s) { return self->getTextAlignment(s); })
        .method(
            "setTextRightToLeft", [](Control* self, bool rtl) { self->setTextRightToLeft(rtl); },
            [](Control* self, bool rtl, int states) { self->setTextRightToLeft(rtl, mask(states)); })
        .method(
            "getTextRightToLeft", [](const Control* self) { return self->getTextRightToLeft(); },
            [](const Control* self, State s) { return self->getTextRightToLeft(s); })
        .method(
            "setBorder", [](Control* self, float t, float b, float l, float r) { self->setBorder(t, b, l, r); },
            [](Control* self, float t, float b, float l, float r, int states)
            { self->setBorder(t, b, l, r, mask(states)); })
        .method(
            "getBorder", [](const Control* self) -> const Theme::SideRegions& { return self->getBorder(); },
            [](const Control* self, State s) -> const Theme::SideRegions& { return self->getBorder(s); })
        .method(
            "setSkinRegion", [](Control* self, const Rectangle& r) { self->setSkinRegion(r); },
            [](Control* self, const Rectangle& r, int states) { self->setSkinRegion(r, mask(states)); })
        .method(
            "getSkinRegion", [](const Control* self) -> const Rectangle& { return self->getSkinRegion(); },
            [](const Control* self, State s) -> const Rectangle& { return self->getSkinRegion(s); })
        .method(
            "setSkinColor", [](Control* self, const Vector4& color) { self->setSkinColor(color); },
            [](Control* self, const Vector4& color, int states) { self->setSkinColor(color, mask(states)); })
        .method(
            "getSkinColor", [](const Control* self) -> const Vector4& { return self->getSkinColor(); },
            [](const Control* self, State s) -> const Vector4& { return self->getSkinColor(s); })
        .method(
            "setImageRegion", [](Control* self, const char* id, const Rectangle& r) { self->setImageRegion(id, r); },
            [](Control* self, const char* id, const Rectangle& r, int states)
            { self->setImageRegion(id, r, mask(states)); })
        .method("getImageRegion",
                [](const Control* self, const char* id, State s) -> const Rectangle&
                { return self->getImageRegion(id, s); })
        .method(
            "setImageColor",
            [](Control* self, const char* id, const Vector4& color) { self->setImageColor(id, color); },
            [](Control* self, const char* id, const Vector4& color, int states)
            { self->setImageColor(id, color, mask(states)); })
        .method("getImageColor",
                [](const Control* self, const char* id, State s) -> const Vector4&
                { return self->getImageColor(id, s); })
        .method("getImageUVs",
                [](const Control* self, const char* id, State s) -> const Theme::UVs&
                { return self->getImageUVs(id, s); })
        .method(
            "setCursorRegion", [](Control* self, const Rectangle& r) { self->setCursorRegion(r); },
            [](Control* self, const Rectangle& r, int states) { self->setCursorRegion(r, mask(states)); })
        .method("getCursorRegion",
                [](const Control* self, State s) -> const Rectangle& { return self->getCursorRegion(s); })
        .method(
            "setCursorColor", [](Control* self, const Vector4& color) { self->setCursorColor(color); },
            [](Control* self, const Vector4& color, int states) { self->setCursorColor(color, mask(states)); })
        .method("getCursorColor",
                [](const Control* self, State s) -> const Vector4& { return self->getCursorColor(s); })
        .method("getCursorUVs", [](const Control* self, State s) -> const Theme::UVs& { return self->getCursorUVs(s); })
        .method("setMargin", [](Control* self, float t, float b, float l, float r) { self->setMargin(t, b, l, r); })
        .method("getMargin", [](const Control* self) -> const Theme::SideRegions& { return self->getMargin(); })
        .method("setPadding", [](Control* self, float t, float b, float l, float r) { self->setPadding(t, b, l, r); })
        .method("getPadding", [](const Control* self) -> const Theme::SideRegions& { return self->getPadding(); })
        .method("addListener", [](Control* self, Control::Listener& listener, int eventFlags)
                { self->addListener(&listener, eventFlags); })
        .method("removeListener", [](Control* self, Control::Listener& listener) { self->removeListener(&listener); })
        .method("cloneInto", [](const Control* self, AnimationTarget& target, NodeCloneContext& context)
                { self->cloneInto(&target, context); });
}

// Binds the UI core. Layout, Control and Container are each bound before any class that names them
// as a base.
void bindUIClasses(lua_State* state)
{
    // The value types come first, because the skin, style and control bindings after them take and
    // return UVs and SideRegions.
    bindThemeValues(state);
    bindThemePieces(state);
    bindThemeStyles(state);
    bindTheme(state);
    // Control is bound before Container and Form, which list it among their bases.
    bindControl(state);
    bindControlTypeRegistry(state);
    bindLayouts(state);
    // Container is bound before Form, which derives from it.
    bindContainer(state);
    bindForm(state);
    // Retyping runs only after all three classes exist, since it rewrites members already
    // registered on them.
    for (const char* name : {"Control", "Container", "Form"})
        retypeControlResults(state, name);
    // getFocusControl is a static of Form alone, so the shared retype list does not cover it and
    // it is retyped here.
    binding::retypeStatic<RetypeControl>(state, "Form", "getFocusControl");

    using binding::setConstant;
    // STATE_ALL is a mask value that scripts can pass to the states-taking setters, for example to
    // set one opacity for every state at once.
    setConstant(state, "Control", "STATE_ALL", Control::STATE_ALL);
    // The ANIMATE_ constants are placed on the class tables for scripts to use when animating
    // controls.
    setConstant(state, "Control", "ANIMATE_POSITION", Control::ANIMATE_POSITION);
    setConstant(state, "Control", "ANIMATE_POSITION_X", Control::ANIMATE_POSITION_X);
    setConstant(state, "Control", "ANIMATE_POSITION_Y", Control::ANIMATE_POSITION_Y);
    setConstant(state, "Control", "ANIMATE_SIZE", Control::ANIMATE_SIZE);
    setConstant(state, "Control", "ANIMATE_SIZE_WIDTH", Control::ANIMATE_SIZE_WIDTH);
    setConstant(state, "Control", "ANIMATE_SIZE_HEIGHT", Control::ANIMATE_SIZE_HEIGHT);
    setConstant(state, "Control", "ANIMATE_OPACITY", Control::ANIMATE_OPACITY);
    setConstant(state, "Control", "DIRTY_BOUNDS", Control::DIRTY_BOUNDS);
    setConstant(state, "Control", "DIRTY_STATE", Control::DIRTY_STATE);
    setConstant(state, "Container", "ANIMATE_SCROLLBAR_OPACITY", Container::ANIMATE_SCROLLBAR_OPACITY);
    // MAX_CONTACTS is exposed as a read-only-style constant on the Form table.
    setConstant(state, "Form", "MAX_CONTACTS", Form::MAX_CONTACTS);
    // The overlay has its own ANIMATE_OPACITY, separate from the one on Control.
    setConstant(state, "Theme::Style::Overlay", "ANIMATE_OPACITY", Theme::Style::Overlay::ANIMATE_OPACITY);
    // A style ends with its theme (or a control's copy with the control): the values scripts were
    // lent of it empty then.
    scriptValues::track(state, binding::ClassInfo<Theme::Style>::metatable());
}

// The text and input controls and the gamepads made of them, bound after the UI core.
namespace
{

/** Every control class is a Control, an animation target and a script target to scripts. */
template <class T, class... Bases>
ClassBinding<T> bindControlClass(lua_State* L, const char* name)
{
    // Bases is listed ahead of the common three. For example, CheckBox gets Button, Label,
    // Control, AnimationTarget and ScriptTarget in that order.
    ClassBinding<T> c(L, name);
    c.template base<Bases..., Control, AnimationTarget, ScriptTarget>();
    c.members(controlMembers<T>);
    // The binding is returned by value, so each caller can keep chaining its own members onto it.
    return c;
}

/** What labels and everything derived from them share, compiled once for all of them. */
void labelMembers(SharedMembers<Label>& c)
{
    // The text is set from a C string. getText returns whatever Label::getText yields.
    c.method("getText", [](const Label* self) { return self->getText(); })
        .method("setText", [](Label* self, const char* text) { self->setText(text); });
}

void buttonMembers(SharedMembers<Button>& c)
{
    // These members are attached to Button and to both classes derived from it, CheckBox and
    // RadioButton. The mapping is taken and returned as the Gamepad::ButtonMapping enumeration.
    c.method("getMapping", [](const Button* self) { return self->getMapping(); })
        .method("setMapping", [](Button* self, Gamepad::ButtonMapping mapping) { self->setMapping(mapping); });
}

void bindLabels(lua_State* L)
{
    // Each class derived from Label attaches labelMembers itself, next to its base list. Every
    // create has the same three overloads: by id, by id and style, or by style and a Properties
    // object passed on by address.
    bindControlClass<Label>(L, "Label")
        .members(labelMembers)
        .staticMethod(
            "create", [](const char* id) { return owned(Label::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Label::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Label::create(style, &properties)); });
    // Button names Label as its extra base and adds the button members after the label members.
    bindControlClass<Button, Label>(L, "Button")
        .members(labelMembers)
        .members(buttonMembers)
        .staticMethod(
            "create", [](const char* id) { return owned(Button::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Button::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Button::create(style, &properties)); });
    // CheckBox carries both Button and Label as bases and adds its checked state.
    bindControlClass<CheckBox, Button, Label>(L, "CheckBox")
        .members(labelMembers)
        .members(buttonMembers)
        .method("isChecked", [](const CheckBox* self) { return self->isChecked(); })
        .method("setChecked", [](CheckBox* self, bool checked) { self->setChecked(checked); })
        .staticMethod(
            "create", [](const char* id) { return owned(CheckBox::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(CheckBox::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(CheckBox::create(style, &properties)); });
    // RadioButton's group and selection methods are bound straight to the member functions rather
    // than through lambdas.
    bindControlClass<RadioButton, Button, Label>(L, "RadioButton")
        .members(labelMembers)
        .members(buttonMembers)
        .method("getGroupId", &RadioButton::getGroupId)
        .method("setGroupId", &RadioButton::setGroupId)
        .method("isSelected", &RadioButton::isSelected)
        .method("setSelected", &RadioButton::setSelected)
        .staticMethod(
            "create", [](const char* id) { return owned(RadioButton::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(RadioButton::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(RadioButton::create(style, &properties)); });
}

void bindTextBox(lua_State* L)
{
    // The password character travels to scripts as a one-character string, built with
    // std::string(1, c), rather than as a number.
    bindControlClass<TextBox, Label>(L, "TextBox")
        .members(labelMembers)
        .method("getCaretLocation", &TextBox::getCaretLocation)
        .method("setCaretLocation", &TextBox::setCaretLocation)
        .method("getLastKeypress", &TextBox::getLastKeypress)
        .method("getPasswordChar", [](const TextBox* self) { return std::string(1, self->getPasswordChar()); })
        .method("setPasswordChar",
                [](TextBox* self, const char* character)
                {
                    // A null or empty string is ignored and keeps the current character. Only the
                    // first byte is used, so "ab" sets 'a'.
                    if (character && *character)
                        self->setPasswordChar(*character);
                })
        .method("getInputMode", [](const TextBox* self) { return self->getInputMode(); })
        .method("setInputMode", [](TextBox* self, TextBox::InputMode mode) { self->setInputMode(mode); })
        .method("getDisplayedText", [](const TextBox* self) { return self->getDisplayedText(); })
        .staticMethod("getInputMode", [](const char* name) { return TextBox::getInputMode(name); })
        .staticMethod(
            "create", [](const char* id) { return owned(TextBox::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(TextBox::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(TextBox::create(style, &properties)); })
        .enumeration<TextBox::InputMode>();
}

void bindSlider(lua_State* L)
{
    // A slider is a Label to scripts, so its text members come along with the range, step, value
    // and value-text members.
    bindControlClass<Slider, Label>(L, "Slider")
        .members(labelMembers)
        .method("getMin", &Slider::getMin)
        .method("setMin", &Slider::setMin)
        .method("getMax", &Slider::getMax)
        .method("setMax", &Slider::setMax)
        .method("getStep", &Slider::getStep)
        .method("setStep", &Slider::setStep)
        .method("getValue", &Slider::getValue)
        .method("setValue", &Slider::setValue)
        .method("isValueTextVisible", &Slider::isValueTextVisible)
        .method("setValueTextVisible", &Slider::setValueTextVisible)
        .method("getValueTextAlignment", &Slider::getValueTextAlignment)
        .method("setValueTextAlignment", &Slider::setValueTextAlignment)
        .method("getValueTextPrecision", &Slider::getValueTextPrecision)
        .method("setValueTextPrecision", &Slider::setValueTextPrecision)
        .method("getValueText", &Slider::getValueText)
        .staticMethod(
            "create", [](const char* id) { return owned(Slider::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Slider::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Slider::create(style, &properties)); });
}

void bindImageControl(lua_State* L)
{
    // ImageControl names no extra base and takes no label members. Its source and destination
    // regions can be set from a Rectangle or from four floats.
    bindControlClass<ImageControl>(L, "ImageControl")
        .method("setImage", &ImageControl::setImage)
        .method("getRegionSrc", &ImageControl::getRegionSrc)
        .method(
            "setRegionSrc", [](ImageControl* self, const Rectangle& region) { self->setRegionSrc(region); },
            [](ImageControl* self, float x, float y, float width, float height)
            { self->setRegionSrc(x, y, width, height); })
        .method("getRegionDst", &ImageControl::getRegionDst)
        .method("getUVs", &ImageControl::getUVs)
        .method(
            "setRegionDst", [](ImageControl* self, const Rectangle& region) { self->setRegionDst(region); },
            [](ImageControl* self, float x, float y, float width, float height)
            { self->setRegionDst(x, y, width, height); })
        .staticMethod(
            "create", [](const char* id) { return owned(ImageControl::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(ImageControl::create(id, style)); },
            [](Theme::Style* style, Properties& properties)
            { return owned(ImageControl::create(style, &properties)); });
}

void bindJoystickControl(lua_State* L)
{
    // A joystick control is bound with no extra base. Its value, displacement and region sizes are
    // bound straight to the member functions.
    bindControlClass<JoystickControl>(L, "JoystickControl")
        .method("getValue", &JoystickControl::getValue)
        .method("getRadius", &JoystickControl::getRadius)
        .method("setRadius", &JoystickControl::setRadius)
        .method("isRelative", &JoystickControl::isRelative)
        .method("setRelative", &JoystickControl::setRelative)
        .method("getIndex", &JoystickControl::getIndex)
        .method("setIndex", &JoystickControl::setIndex)
        .method("getDisplacement", &JoystickControl::getDisplacement)
        .method("getInnerRegionSize", &JoystickControl::getInnerRegionSize)
        .method("setInnerRegionSize", &JoystickControl::setInnerRegionSize)
        .method("getOuterRegionSize", &JoystickControl::getOuterRegionSize)
        .method("setOuterRegionSize", &JoystickControl::setOuterRegionSize)
        .staticMethod(
            "create", [](const char* id) { return owned(JoystickControl::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(JoystickControl::create(id, style)); },
            [](Theme::Style* style, Properties& properties)
            { return owned(JoystickControl::create(style, &properties)); });
}

// Gamepad is not a control, so it is bound without bindControlClass and has no create or owned
// result. The GamepadEvent and ButtonMapping enumerations belong to its table.
void bindGamepad(lua_State* L)
{
    // The game's list owns its gamepads: scripts only borrow them.
    ClassBinding<Gamepad>(L, "Gamepad")
        .staticMethod("getButtonMappingFromString", &Gamepad::getButtonMappingFromString)
        .method("isButtonDown", &Gamepad::isButtonDown)
        .method("getJoystickValues", &Gamepad::getJoystickValues)
        .method("getTriggerValue", &Gamepad::getTriggerValue)
        .method("isVirtual", &Gamepad::isVirtual)
        .method("getForm", &Gamepad::getForm)
        .method("getButtonCount", &Gamepad::getButtonCount)
        .method("getJoystickCount", &Gamepad::getJoystickCount)
        .method("getTriggerCount", &Gamepad::getTriggerCount)
        .method("getVendorId", &Gamepad::getVendorId)
        .method("getProductId", &Gamepad::getProductId)
        .method("getVendorString", &Gamepad::getVendorString)
        .method("getProductString", &Gamepad::getProductString)
        .method("draw", &Gamepad::draw)
        .method("update", &Gamepad::update)
        .enumeration<Gamepad::GamepadEvent>()
        .enumeration<Gamepad::ButtonMapping>();
}

} // namespace

// Binds the controls built on the UI core. It must run after bindUIClasses, because the classes
// here name Control, AnimationTarget and ScriptTarget as bases.
void bindUIControlsClasses(lua_State* state)
{
    bindLabels(state);
    bindTextBox(state);
    bindSlider(state);
    bindImageControl(state);
    bindJoystickControl(state);
    bindGamepad(state);
    // Gamepad is left out of this list, since it has none of the control members that are retyped.
    for (const char* name :
         {"Label", "Button", "CheckBox", "RadioButton", "TextBox", "Slider", "ImageControl", "JoystickControl"})
        retypeControlResults(state, name);
    // This constant gives scripts the upper limit that applies to setValueTextPrecision.
    binding::setConstant(state, "Slider", "MAX_VALUE_TEXT_PRECISION", Slider::MAX_VALUE_TEXT_PRECISION);
}

} // namespace tessera
