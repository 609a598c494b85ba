#pragma once

#include "ui/Label.h"

#include <string>

namespace tessera
{

/**
 * One editable string with a caret: typing inserts at the caret, Backspace and Delete erase,
 * Home, End and the arrows move (word by word with Ctrl held), a press places the caret. In
 * PASSWORD mode every character shows as the password character.
 */
class TextBox : public Label
{
public:
    enum InputMode
    {
        TEXT = 0x01,
        PASSWORD = 0x02
    };

    static TextBox* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    /** "TEXT" or "PASSWORD", exactly; any other value is fatal, or a load's refusal and TEXT. */
    static InputMode getInputMode(const char* inputMode);

    const char* getType() const override;
    /** Accepts TEXT_CHANGED, refuses VALUE_CHANGED. */
    void addListener(Control::Listener* listener, int eventFlags) override;

    /** Keeps the caret inside the new text. */
    void setText(const char* text) override;

    unsigned int getCaretLocation() const;
    /** Stores min(index, text length). */
    void setCaretLocation(unsigned int index);
    int getLastKeypress() const { return _lastKeypress; }
    char getPasswordChar() const { return _passwordChar; }
    void setPasswordChar(char character) { _passwordChar = character; }
    InputMode getInputMode() const { return _inputMode; }
    void setInputMode(InputMode mode) { _inputMode = mode; }

    /** The text, or as many password characters as it has characters. */
    std::string getDisplayedText() const;

protected:
    TextBox();
    ~TextBox() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;
    void applyStateStyle(State state) override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;
    unsigned int drawCaption(Form* form, const Rectangle& clip) override;

private:
    void clampCaret();
    void setCaretFromPoint(int x, int y);
    unsigned int wordStartBefore(unsigned int position) const;
    unsigned int wordStartAfter(unsigned int position) const;

    unsigned int _caretLocation = 0;
    int _lastKeypress = 0;
    unsigned int _fontSize = 0;
    Theme::ThemeImage* _caretImage = nullptr;
    char _passwordChar = '*';
    InputMode _inputMode = TEXT;
    bool _ctrlDown = false;
};

template <>
const EnumTable& enumTable<TextBox::InputMode>();

} // namespace tessera
