// The members every control shares, compiled once for all control classes, and those bound per
// class for the text and button controls; split from the other control classes so that the
// binding files build side by side.

#include "bindings/ControlMembers.h"
#include "bindings/UIControlMembers.h"

#include "ui/CheckBox.h"
#include "ui/Label.h"

namespace tessera
{

// Registers on one SharedMembers<Control> builder the script names of the members every control
// has. Each lambda takes a Control pointer, const for the getters, so every call goes through
// Control's own interface whatever the derived class. The name getAlignment is bound twice: as a
// method it returns the control's alignment, and as a static method it passes a string to
// Control::getAlignment(const char*). addListener, removeListener and cloneInto take their
// argument by reference and pass its address on. setFocus hands back whatever Control::setFocus
// returns.
void sharedControlMembers(SharedMembers<Control>& c)
{
    using State = Control::State;
    using binding::mask;
    // When two lambdas follow one name, both forms are bound under that name: the short one calls
    // Control with one argument fewer, and the long one passes the extra argument on, as in
    // setX(x) and setX(x, p). In the per-state pairs the setter's extra argument arrives as a
    // plain int and goes through binding::mask, while the getter takes one State. Some getters,
    // such as getImageRegion, getImageColor, getImageUVs and the cursor getters, have only the
    // State form, and setMargin and setPadding have no per-state form. An explicit const reference
    // return type keeps the reference Control hands out, where a plain lambda would deduce a value
    // type and return a copy.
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

// These are explicit instantiation definitions: each line makes this file compile
// bindSharedControlMembers for that class, so code that sees only a declaration of the template
// can link against it. A program may hold only one explicit instantiation definition of a given
// specialization, so a class listed here must not also be listed in another binding file.
template void bindSharedControlMembers<Label>(ClassBinding<Label>&);
template void bindSharedControlMembers<Button>(ClassBinding<Button>&);
template void bindSharedControlMembers<CheckBox>(ClassBinding<CheckBox>&);
template void bindSharedControlMembers<RadioButton>(ClassBinding<RadioButton>&);

} // namespace tessera
