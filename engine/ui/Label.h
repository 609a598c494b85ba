#pragma once

#include "ui/Control.h"

#include <string>

namespace tessera
{

/**
 * A string drawn in its style's font inside the content area; with auto-size on, the label
 * measures its text at the NORMAL font size and sizes itself to it.
 */
class Label : public Control
{
public:
    /** A label with that id and style; one reference for the caller. */
    static Label* create(const char* id, Theme::Style* style = nullptr);
    /** The registry's form-file creation. */
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getText() const;
    /** Null gives the empty string; an auto-sized label measures itself again. */
    virtual void setText(const char* text);

    const char* getType() const override;
    /** Refuses TEXT_CHANGED and VALUE_CHANGED: a plain label neither edits nor holds a value. */
    void addListener(Control::Listener* listener, int eventFlags) override;

protected:
    Label();
    ~Label() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    void update(float elapsedTime) override;
    void applyStateStyle(State state) override;
    void computeBounds() override;
    void computeAbsoluteBounds(const Vector2& offset) override;
    unsigned int drawCaption(Form* form, const Rectangle& clip) override;

    /** Draws `text` in the text bounds with the state's size and direction and this alignment. */
    unsigned int drawString(Form* form, const char* text, Font::Justify alignment);

    /** The refusals shared by Label and its subclasses; `reporter` names the refusing member. */
    static void refuseEvents(int eventFlags, int refused, const char* reporter, const char* subject);

    std::string _text;
    Font* _font = nullptr;
    Vector4 _textColor;
    Rectangle _textBounds;
};

/**
 * A focusable label that the form's input routing turns into PRESS, RELEASE and CLICK events;
 * its mapping names the gamepad button it stands for on a virtual gamepad.
 */
class Button : public Label
{
public:
    static Button* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;

    Gamepad::ButtonMapping getMapping() const { return _mapping; }
    void setMapping(Gamepad::ButtonMapping mapping) { _mapping = mapping; }

protected:
    Button();
    ~Button() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    // The square state image in front of the text of check boxes and radio buttons.
    /** Room for the image of that id (its NORMAL region height) beside the measured text. */
    void computeStateImageBounds(const char* imageId);
    /** Moves the text right of the image, a square as high as the control. */
    void computeStateImageTextBounds();
    /** Draws the image as a square of the content height at the content's top-left corner. */
    unsigned int drawStateImage(Form* form, Theme::ThemeImage* image);

    Gamepad::ButtonMapping _mapping = Gamepad::BUTTON_A;
};

} // namespace tessera
