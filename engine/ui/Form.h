#pragma once

#include "core/Keyboard.h"
#include "foundation/WeakLink.h"
#include "math/Matrix.h"
#include "scene/NodeAttachment.h"
#include "ui/Container.h"

#include <vector>

namespace tessera
{

struct LoadError;
class Node;
class SpriteBatch;
class Vector3;

/**
 * The top-level container, read from a form file. Every initialised form is listed, updated
 * once a frame and offered key and pointer input before the game sees it. A form draws in
 * screen space, or, attached to a node, on the node's x-y plane in the scene (pointer positions
 * are then projected onto that plane). The class also keeps the UI's input state: the focus
 * control, the controls each pointer contact holds, and the shift key.
 */
class Form : public Container, public NodeAttachment
{
public:
    /** Contacts 0 to 9 hold controls; the mouse is contact 0. */
    static const unsigned int MAX_CONTACTS = 10;

    /**
     * From a form file; one reference for the caller, or null with a warning. A file the load
     * refuses (a value that is no number, a name no control knows) is fatal.
     */
    static Form* create(const char* url);
    /** As create(url), into `*form`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* url, Form** form, LoadError* error);
    static Form* create(const char* id, Theme::Style* style, Layout::Type layoutType = Layout::LAYOUT_ABSOLUTE);

    /** The first listed form with this id (compared exactly), or null. */
    static Form* getForm(const char* id);

    static Control* getFocusControl();

    ~Form() override;

    const char* getType() const override;
    bool isForm() const override { return true; }

    void update(float elapsedTime) override;

    /** Draws the form; the number of batches finished, or of draw calls when not batching. */
    unsigned int draw();

    Node* getNode() const override { return _node; }
    void setNode(Node* node) override;

    bool isBatchingEnabled() const { return _batched; }
    void setBatchingEnabled(bool enabled) { _batched = enabled; }

    /** Starts a batch with this form's projection, once per draw. */
    void startBatch(SpriteBatch* batch);

    // --- called by the runtime core ---------------------------------------------------------

    /** Updates every listed form that is visible and enabled. */
    static void updateInternal(float elapsedTime);
    /** Mouse (param: wheel delta) or touch (param: contact index) input; true when consumed. */
    static bool pointerEventInternal(bool mouse, int evt, int x, int y, int param);
    static bool keyEventInternal(Keyboard::KeyEvent evt, int key);
    /** After a resize every form refreshes its style data on its next update. */
    static void resizeEventInternal(unsigned int width, unsigned int height);
    /**
     * Moves the focus by the gamepad's direction buttons or first stick (at once, then at most
     * every 300 ms while held) and scrolls the focus's scrolling container by its last stick;
     * true when a direction is held or the stick scrolls.
     */
    static bool navigateWithGamepad(Gamepad* gamepad);

    // --- called by controls and containers --------------------------------------------------

    static void changeFocus(Control* control);
    static void releaseControlInput(Control* control);
    /** Lets go of a control leaving the tree or going away: focus and every pointer entry. */
    static void forgetControl(Control* control);

protected:
    Form();

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    using Container::draw;

private:
    static bool read(const char* url, Form** form, LoadError* error);
    static Control* pressAt(int& x, int& y, bool pressed, unsigned int contact);
    static Control* moveAt(int& x, int& y, unsigned int contact);
    static Control* findControlAt(int& x, int& y, unsigned int contact);
    /**
     * The control a pointer event is for, with x and y turned into form coordinates: the one a
     * press, release or move gives, else the one under the point. A press or release hands back
     * a reference of its own to the control, written to *pressed.
     */
    static Control* pointerTarget(bool mouse, int evt, int& x, int& y, unsigned int contact, Control** pressed);
    /** The first control from the target up that takes the focus has it; else nothing has. */
    static void focusOnPress(Control* target);
    /** Mouse (param: wheel delta) or touch (param: contact) event for one control; true when consumed. */
    static bool offerToControl(Control* control, bool mouse, int evt, int formX, int formY, int param);
    static Container* scrollingContainerOf(Control* control);
    static bool offerToScroller(Container* scroller, bool mouse, int evt, int formX, int formY, int param);
    static Control* hitTest(Control* control, const Vector2& point);
    static void setPointerState(Control* control, Control::State state);
    static bool toFormCoordinates(Control* control, int& x, int& y);
    bool projectScreenPoint(int x, int y, Vector3* point) const;
    void refreshForm();

    /** Those of the form's controls and their descendants, as getAnimation finds them. */
    Animation* findAnimation(const char* id) const override;
    Ref* attachmentRef() override { return this; }

    // Set by the node that holds the form, or by a script alone: it may go first.
    WeakLink<Node> _node;
    Matrix _projection;
    std::vector<SpriteBatch*> _batches;
    bool _batched = true;
    bool _listed = false;
};

} // namespace tessera
