#pragma once

// The members every control class shares, bound again for each derived control class. Only the
// binding files that bind control classes include this; each instantiates it for its own classes.

#include "bindings/TargetMembers.h"

#include "graphics/Font.h"
#include "graphics/Texture.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptBinding.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/Theme.h"

namespace tessera
{
namespace binding
{

/** The states a control style setter applies to, as the script passes them. */
inline unsigned char mask(int states)
{
    return static_cast<unsigned char>(states);
}

} // namespace binding

/**
 * The members every control class shares, bound again for each derived class (containers and
 * forms take them with `.members(controlMembers<Container>)`).
 */
template <class T>
void controlMembers(ClassBinding<T>& c)
{
    using State = Control::State;
    using binding::mask;
    c.method("getId", [](const T* self) { return self->getId(); })
        .method("setId", [](T* self, const char* id) { self->setId(id); })
        .method("getX", [](const T* self) { return self->getX(); })
        .method("getY", [](const T* self) { return self->getY(); })
        .method("getWidth", [](const T* self) { return self->getWidth(); })
        .method("getHeight", [](const T* self) { return self->getHeight(); })
        .method(
            "setX", [](T* self, float x) { self->setX(x); }, [](T* self, float x, bool p) { self->setX(x, p); })
        .method(
            "setY", [](T* self, float y) { self->setY(y); }, [](T* self, float y, bool p) { self->setY(y, p); })
        .method(
            "setWidth", [](T* self, float w) { self->setWidth(w); },
            [](T* self, float w, bool p) { self->setWidth(w, p); })
        .method(
            "setHeight", [](T* self, float h) { self->setHeight(h); },
            [](T* self, float h, bool p) { self->setHeight(h, p); })
        .method("isXPercentage", [](const T* self) { return self->isXPercentage(); })
        .method("isYPercentage", [](const T* self) { return self->isYPercentage(); })
        .method("isWidthPercentage", [](const T* self) { return self->isWidthPercentage(); })
        .method("isHeightPercentage", [](const T* self) { return self->isHeightPercentage(); })
        .method("setPosition", [](T* self, float x, float y) { self->setPosition(x, y); })
        .method("setSize", [](T* self, float w, float h) { self->setSize(w, h); })
        .method("setBounds", [](T* self, const Rectangle& bounds) { self->setBounds(bounds); })
        .method("getBounds", [](const T* self) -> const Rectangle& { return self->getBounds(); })
        .method("getAbsoluteBounds", [](const T* self) -> const Rectangle& { return self->getAbsoluteBounds(); })
        .method("getClipBounds", [](const T* self) -> const Rectangle& { return self->getClipBounds(); })
        .method("getClip", [](const T* self) -> const Rectangle& { return self->getClip(); })
        .method("getContentBounds", [](const T* self) -> const Rectangle& { return self->getContentBounds(); })
        .method("getContentClipBounds", [](const T* self) -> const Rectangle& { return self->getContentClipBounds(); })
        .method("getAlignment", [](const T* self) { return self->getAlignment(); })
        .staticMethod("getAlignment", [](const char* alignment) { return Control::getAlignment(alignment); })
        .staticMethod("parseAutoSize", [](const char* autoSize, Control::AutoSize defaultValue)
                      { return Control::parseAutoSize(autoSize, defaultValue); })
        .method("setAlignment", [](T* self, Control::Alignment a) { self->setAlignment(a); })
        .method("getAutoSize", [](const T* self) { return self->getAutoSize(); })
        .method("setAutoSize", [](T* self, Control::AutoSize a) { self->setAutoSize(a); })
        .method("isVisible", [](const T* self) { return self->isVisible(); })
        .method("setVisible", [](T* self, bool visible) { self->setVisible(visible); })
        .method("isVisibleInHierarchy", [](const T* self) { return self->isVisibleInHierarchy(); })
        .method("getConsumeInputEvents", [](const T* self) { return self->getConsumeInputEvents(); })
        .method("setConsumeInputEvents", [](T* self, bool consume) { self->setConsumeInputEvents(consume); })
        .method("getZIndex", [](const T* self) { return self->getZIndex(); })
        .method("setZIndex", [](T* self, int z) { self->setZIndex(z); })
        .method("getFocusIndex", [](const T* self) { return self->getFocusIndex(); })
        .method("setFocusIndex", [](T* self, int index) { self->setFocusIndex(index); })
        .method("canFocus", [](const T* self) { return self->canFocus(); })
        .method("setCanFocus", [](T* self, bool can) { self->setCanFocus(can); })
        .method("isEnabled", [](const T* self) { return self->isEnabled(); })
        .method("setEnabled", [](T* self, bool enabled) { self->setEnabled(enabled); })
        .method("isEnabledInHierarchy", [](const T* self) { return self->isEnabledInHierarchy(); })
        .method("setFocus", [](T* self) { return self->setFocus(); })
        .method("hasFocus", [](const T* self) { return self->hasFocus(); })
        .method("getState", [](const T* self) { return self->getState(); })
        .method("isContainer", [](const T* self) { return self->isContainer(); })
        .method("getType", [](const T* self) { return self->getType(); })
        .method("isChild", [](const T* self, Control* control) { return self->isChild(control); })
        .method("getParent", [](const T* self) { return self->getParent(); })
        .method("getTopLevelForm", [](const T* self) { return self->getTopLevelForm(); })
        .method("getTheme", [](const T* self) { return self->getTheme(); })
        .method("getStyle", [](const T* self) { return self->getStyle(); })
        .method("setStyle", [](T* self, Theme::Style* style) { self->setStyle(style); })
        .method(
            "setOpacity", [](T* self, float o) { self->setOpacity(o); },
            [](T* self, float o, int states) { self->setOpacity(o, mask(states)); })
        .method(
            "getOpacity", [](const T* self) { return self->getOpacity(); },
            [](const T* self, State s) { return self->getOpacity(s); })
        .method(
            "setFont", [](T* self, Font* f) { self->setFont(f); },
            [](T* self, Font* f, int states) { self->setFont(f, mask(states)); })
        .method(
            "getFont", [](const T* self) { return self->getFont(); },
            [](const T* self, State s) { return self->getFont(s); })
        .method(
            "setFontSize", [](T* self, unsigned int size) { self->setFontSize(size); },
            [](T* self, unsigned int size, int states) { self->setFontSize(size, mask(states)); })
        .method(
            "getFontSize", [](const T* self) { return self->getFontSize(); },
            [](const T* self, State s) { return self->getFontSize(s); })
        .method(
            "setTextColor", [](T* self, const Vector4& color) { self->setTextColor(color); },
            [](T* self, const Vector4& color, int states) { self->setTextColor(color, mask(states)); })
        .method(
            "getTextColor", [](const T* self) -> const Vector4& { return self->getTextColor(); },
            [](const T* self, State s) -> const Vector4& { return self->getTextColor(s); })
        .method(
            "setTextAlignment", [](T* self, Font::Justify j) { self->setTextAlignment(j); },
            [](T* self, Font::Justify j, int states) { self->setTextAlignment(j, mask(states)); })
        .method(
            "getTextAlignment", [](const T* self) { return self->getTextAlignment(); },
            [](const T* self, State s) { return self->getTextAlignment(s); })
        .method(
            "setTextRightToLeft", [](T* self, bool rtl) { self->setTextRightToLeft(rtl); },
            [](T* self, bool rtl, int states) { self->setTextRightToLeft(rtl, mask(states)); })
        .method(
            "getTextRightToLeft", [](const T* self) { return self->getTextRightToLeft(); },
            [](const T* self, State s) { return self->getTextRightToLeft(s); })
        .method(
            "setBorder", [](T* self, float t, float b, float l, float r) { self->setBorder(t, b, l, r); },
            [](T* self, float t, float b, float l, float r, int states) { self->setBorder(t, b, l, r, mask(states)); })
        .method(
            "getBorder", [](const T* self) -> const Theme::SideRegions& { return self->getBorder(); },
            [](const T* self, State s) -> const Theme::SideRegions& { return self->getBorder(s); })
        .method(
            "setSkinRegion", [](T* self, const Rectangle& r) { self->setSkinRegion(r); },
            [](T* self, const Rectangle& r, int states) { self->setSkinRegion(r, mask(states)); })
        .method(
            "getSkinRegion", [](const T* self) -> const Rectangle& { return self->getSkinRegion(); },
            [](const T* self, State s) -> const Rectangle& { return self->getSkinRegion(s); })
        .method(
            "setSkinColor", [](T* self, const Vector4& color) { self->setSkinColor(color); },
            [](T* self, const Vector4& color, int states) { self->setSkinColor(color, mask(states)); })
        .method(
            "getSkinColor", [](const T* self) -> const Vector4& { return self->getSkinColor(); },
            [](const T* self, State s) -> const Vector4& { return self->getSkinColor(s); })
        .method(
            "setImageRegion", [](T* self, const char* id, const Rectangle& r) { self->setImageRegion(id, r); },
            [](T* self, const char* id, const Rectangle& r, int states) { self->setImageRegion(id, r, mask(states)); })
        .method("getImageRegion",
                [](const T* self, const char* id, State s) -> const Rectangle& { return self->getImageRegion(id, s); })
        .method(
            "setImageColor", [](T* self, const char* id, const Vector4& color) { self->setImageColor(id, color); },
            [](T* self, const char* id, const Vector4& color, int states)
            { self->setImageColor(id, color, mask(states)); })
        .method("getImageColor",
                [](const T* self, const char* id, State s) -> const Vector4& { return self->getImageColor(id, s); })
        .method("getImageUVs",
                [](const T* self, const char* id, State s) -> const Theme::UVs& { return self->getImageUVs(id, s); })
        .method(
            "setCursorRegion", [](T* self, const Rectangle& r) { self->setCursorRegion(r); },
            [](T* self, const Rectangle& r, int states) { self->setCursorRegion(r, mask(states)); })
        .method("getCursorRegion", [](const T* self, State s) -> const Rectangle& { return self->getCursorRegion(s); })
        .method(
            "setCursorColor", [](T* self, const Vector4& color) { self->setCursorColor(color); },
            [](T* self, const Vector4& color, int states) { self->setCursorColor(color, mask(states)); })
        .method("getCursorColor", [](const T* self, State s) -> const Vector4& { return self->getCursorColor(s); })
        .method("getCursorUVs", [](const T* self, State s) -> const Theme::UVs& { return self->getCursorUVs(s); })
        .method("setMargin", [](T* self, float t, float b, float l, float r) { self->setMargin(t, b, l, r); })
        .method("getMargin", [](const T* self) -> const Theme::SideRegions& { return self->getMargin(); })
        .method("setPadding", [](T* self, float t, float b, float l, float r) { self->setPadding(t, b, l, r); })
        .method("getPadding", [](const T* self) -> const Theme::SideRegions& { return self->getPadding(); })
        .method("addListener",
                [](T* self, Control::Listener& listener, int eventFlags) { self->addListener(&listener, eventFlags); })
        .method("removeListener", [](T* self, Control::Listener& listener) { self->removeListener(&listener); })
        .members(animationTargetMembers<T>)
        .method("cloneInto", [](const T* self, AnimationTarget& target, NodeCloneContext& context)
                { self->cloneInto(&target, context); })
        .members(scriptTargetMembers<T>);
}

/** The shared members for one control class; UISharedMembers*.cpp instantiate it. */
template <class T>
void bindSharedControlMembers(ClassBinding<T>& c)
{
    c.members(controlMembers<T>);
}

} // namespace tessera
