#pragma once

#include "ui/Label.h"

#include <vector>

namespace tessera
{

/** A button with a square "checked"/"unchecked" image in front of its text; a click toggles it. */
class CheckBox : public Button
{
public:
    static CheckBox* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;
    void addListener(Control::Listener* listener, int eventFlags) override;

    bool isChecked() const { return _checked; }
    /** A change fires VALUE_CHANGED. */
    void setChecked(bool checked);

protected:
    CheckBox();
    ~CheckBox() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;
    void controlEvent(Control::Listener::EventType evt) override;
    void applyStateStyle(State state) override;
    void computeBounds() override;
    void computeAbsoluteBounds(const Vector2& offset) override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;

    /** The state image's id for the current value. */
    const char* stateImageId() const;

    bool _checked = false;
    Theme::ThemeImage* _image = nullptr;
};

/**
 * A button with a square "selected"/"unselected" image, of which one in a group is selected:
 * selecting a button clears every other button whose group id is the same. Every radio button
 * is listed from its creation to its destruction so groups can be cleared.
 */
class RadioButton : public Button
{
public:
    static RadioButton* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;
    void addListener(Control::Listener* listener, int eventFlags) override;

    const char* getGroupId() const { return _groupId.c_str(); }
    void setGroupId(const char* groupId) { _groupId = groupId ? groupId : ""; }

    bool isSelected() const { return _selected; }
    /** Selecting clears the group first, this button included. */
    void setSelected(bool selected);

protected:
    RadioButton();
    ~RadioButton() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;
    void controlEvent(Control::Listener::EventType evt) override;
    void applyStateStyle(State state) override;
    void computeBounds() override;
    void computeAbsoluteBounds(const Vector2& offset) override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;

    /** The state image's id for the current value. */
    const char* stateImageId() const;

    /** Unselects every listed selected button of group `groupId`, each firing VALUE_CHANGED. */
    static void clearGroup(const std::string& groupId);
    void selectFromInput();

    std::string _groupId;
    bool _selected = false;
    Theme::ThemeImage* _image = nullptr;
    bool _listed = false;
};

} // namespace tessera
