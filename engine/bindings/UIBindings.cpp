#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/ControlMembers.h"
#include "bindings/PhysicsUIBindingSupport.h"
#include "bindings/TargetMembers.h"
#include "bindings/UIControlMembers.h"

#include "core/Properties.h"
#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptBinding.h"
#include "ui/CheckBox.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"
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

/** A container's controls as a table, each as its own kind, in the container's order. */
template <class T>
int pushControls(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, 1, binding::ClassInfo<T>::key());
    if (!object || !object->instance)
    {
        error.argument = 1;
        ScriptUtil::fail(L, error, "'%s' expected.", binding::ClassInfo<T>::metatable());
        error.kind = ScriptUtil::CallError::ARGUMENT;
        return -1;
    }
    const std::vector<Control*>& controls = static_cast<const T*>(object->instance)->getControls();
    lua_createtable(L, static_cast<int>(controls.size()), 0);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        ScriptUtil::pushObject(L, controls[i], binding::ClassInfo<Control>::metatable(), false);
        RetypeControl::top(L);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

void bindThemeValues(lua_State* L)
{
    ClassBinding<Theme::UVs> uvs(L, "Theme::UVs");
    uvs.constructor<>()
        .constructor<float, float, float, float>()
        .staticMethod("empty", &Theme::UVs::empty)
        .staticMethod("of", &Theme::UVs::of);
    binding::field<&Theme::UVs::u1>(uvs, "u1");
    binding::field<&Theme::UVs::v1>(uvs, "v1");
    binding::field<&Theme::UVs::u2>(uvs, "u2");
    binding::field<&Theme::UVs::v2>(uvs, "v2");

    ClassBinding<Theme::SideRegions> sides(L, "Theme::SideRegions");
    sides.constructor<>().constructor<float, float, float, float>().staticMethod("empty", &Theme::SideRegions::empty);
    binding::field<&Theme::SideRegions::top>(sides, "top");
    binding::field<&Theme::SideRegions::bottom>(sides, "bottom");
    binding::field<&Theme::SideRegions::left>(sides, "left");
    binding::field<&Theme::SideRegions::right>(sides, "right");
}

void bindThemePieces(lua_State* L)
{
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

void bindThemeStyles(lua_State* L)
{
    using Style = Theme::Style;
    using Overlay = Theme::Style::Overlay;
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

void bindTheme(lua_State* L)
{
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

void bindControl(lua_State* L)
{
    // Scripts cannot implement a listener; they hear a control through its "controlEvent" script event.
    using Listener = Control::Listener;
    ClassBinding<Listener>(L, "Control::Listener")
        .method("controlEvent",
                [](Listener* self, Control* control, Listener::EventType type) { self->controlEvent(control, type); })
        .enumeration<Listener::EventType>();

    ClassBinding<Control>(L, "Control")
        .base<AnimationTarget, ScriptTarget>()
        .members(controlMembers<Control>)
        .enumeration<Control::State>()
        .enumeration<Control::Alignment>()
        .enumeration<Control::AutoSize>();
}

void bindControlTypeRegistry(lua_State* L)
{
    ClassBinding<ControlTypeRegistry>(L, "ControlTypeRegistry")
        .staticMethod("getInstance", &ControlTypeRegistry::getInstance)
        .method("createControl",
                [](const ControlTypeRegistry* self, const char* type, Theme::Style* style, Properties* properties)
                { return owned(self->createControl(type, style, properties)); })
        .method("registerStandardTypes", &ControlTypeRegistry::registerStandardTypes);
    binding::retypeMember<RetypeControl>(L, "ControlTypeRegistry", "createControl");
}

} // namespace

/** The members of containers, bound again for forms. */
template <class T>
void containerMembers(ClassBinding<T>& c)
{
    c.method("getLayout", [](const T* self) { return self->getLayout(); })
        .method("setLayout", [](T* self, Layout::Type type) { self->setLayout(type); })
        .method("addControl", [](T* self, Control& control) { return self->addControl(&control); })
        // At the end at most: the index may equal the count.
        .method("insertControl",
                [](T* self, Control& control, unsigned int index)
                {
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
        .overload("getControls", ScriptUtil::Overload{1, &binding::acceptsObject, &pushControls<T>, nullptr})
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
                          const EnumTable& scrolls = enumTable<Container::Scroll>();
                          if (name && std::strcmp(scrolls.nameOf(scrolls.valueOf(name)), name) != 0)
                              throw binding::ArgumentError{std::string("Parameter 1: '") + name +
                                                           "' is no Container::Scroll."};
                          return Container::getScroll(name);
                      });
}

namespace
{

void bindLayouts(lua_State* L)
{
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

void bindUIClasses(lua_State* state)
{
    bindThemeValues(state);
    bindThemePieces(state);
    bindThemeStyles(state);
    bindTheme(state);
    bindControl(state);
    bindControlTypeRegistry(state);
    bindLayouts(state);
    bindContainer(state);
    bindForm(state);
    for (const char* name : {"Control", "Container", "Form"})
        retypeControlResults(state, name);
    binding::retypeStatic<RetypeControl>(state, "Form", "getFocusControl");

    using binding::setConstant;
    setConstant(state, "Control", "STATE_ALL", Control::STATE_ALL);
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
    setConstant(state, "Form", "MAX_CONTACTS", Form::MAX_CONTACTS);
    setConstant(state, "Theme::Style::Overlay", "ANIMATE_OPACITY", Theme::Style::Overlay::ANIMATE_OPACITY);
}

void retypeControlResults(lua_State* L, const char* name)
{
    binding::retypeMember<RetypeContainer>(L, name, "getParent");
    binding::retypeMember<RetypeControl>(L, name, "getControl");
    binding::retypeMember<RetypeControl>(L, name, "getActiveControl");
    binding::retypeMember<RetypeLayout>(L, name, "getLayout");
    binding::retypeStatic<RetypeControl>(L, name, "create");
    binding::retypeStatic<RetypeLayout>(L, name, "createLayout");
}

} // namespace tessera
