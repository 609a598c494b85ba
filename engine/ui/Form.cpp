/*
 * Runs the forms UI: it reads a form from a properties file, keeps every initialised form in one
 * program-wide list, and routes pointer, key and gamepad input to those forms' controls. The
 * shared state is module-wide, so focus and pointer state span all forms: the list, the focused
 * control, a per-contact table of the control each pointer hovers or presses, and the shift key.
 * For a pointer event, pointerTarget updates the contact table and fires PRESS, RELEASE and CLICK.
 * pointerEventInternal then offers the event up the parent chain, and keys go from the focus
 * control upward. ControlHold references keep controls alive while their listeners run.
 */
#include "ui/Form.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/SpriteBatch.h"
#include "math/Plane.h"
#include "math/Ray.h"
#include "math/Vector3.h"
#include "platform/Platform.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace tessera
{
namespace
{

// The UI's input state: one of each for the whole program. The list is never destroyed, so a
// form released during static destruction still finds it.
std::vector<Form*>& forms = *new std::vector<Form*>();
// The control with keyboard focus across all forms; it holds no reference, and forgetControl
// clears it.
Control* focusControl = nullptr;
// One entry per touch contact, with the mouse as contact 0: the control that contact hovers or
// presses. The entries hold no reference.
Control* pointerControls[Form::MAX_CONTACTS] = {};
// Tracked in keyEventInternal so that Tab moves focus backwards while shift is down.
bool shiftDown = false;

// The warnings of a form file's read are made under the name the engine's developers know it by.
const char* const CREATE_REPORTER = "tessera::Form::create";

// Game::CLEAR_DEPTH: a screen form draws over whatever the scene left in the depth buffer.
const unsigned int CLEAR_DEPTH_FLAG = 0x100;

// Keeps a control alive while the events it fires run listeners that may release it.
class ControlHold
{
public:
    // Takes a new reference; adopt instead takes over one the caller already holds.
    explicit ControlHold(Control* control = nullptr) : _control(control)
    {
        if (_control)
            _control->addRef();
    }
    /** Takes over a reference the caller already holds. */
    static ControlHold adopt(Control* control)
    {
        ControlHold hold;
        hold._control = control;
        return hold;
    }
    // The move leaves the source empty, so the reference is released only once.
    ControlHold(ControlHold&& other) noexcept : _control(other._control) { other._control = nullptr; }
    ~ControlHold()
    {
        if (_control)
            _control->release();
    }
    ControlHold(const ControlHold&) = delete;
    ControlHold& operator=(const ControlHold&) = delete;
    // Swaps instead of releasing, so the old reference goes when `other` is destroyed.
    ControlHold& operator=(ControlHold&& other) noexcept
    {
        std::swap(_control, other._control);
        return *this;
    }

private:
    Control* _control;
};

// 2^30; a float whose magnitude is below this converts to int without overflow.
const float INT_LIMIT = static_cast<float>(1 << 30);

bool fitsInt(float value)
{
    return std::isfinite(value) && std::fabs(value) < INT_LIMIT;
}

// A pointer position relative to a control: the control's bounds come from a form file and
// may be of any size, the difference must still be an int.
int relative(int position, float origin)
{
    // The subtraction is done in float so that a huge origin cannot overflow int arithmetic; for
    // example, position 10 and origin 4.5 give 5.5, which truncates to 5.
    const float local = static_cast<float>(position) - origin;
    // A NaN or infinite origin maps to 0 instead of converting a non-finite float.
    if (!std::isfinite(local))
        return 0;
    // The value is clamped to ±2^30 before it is converted.
    return static_cast<int>(std::max(-INT_LIMIT, std::min(INT_LIMIT, local)));
}

} // namespace

// --- creation --------------------------------------------------------------------------------

Form::Form() = default;

Form::~Form()
{
    // The form leaves the global list when it is destroyed, so later routing and getForm calls do
    // not reach it.
    auto it = std::find(forms.begin(), forms.end(), this);
    if (it != forms.end())
        forms.erase(it);
    _batches.clear();
}

Form* Form::create(const char* url)
{
    return loadOrReport<Form>([&](Form** form, LoadError* error) { return parse(url, form, error); });
}

bool Form::parse(const char* url, Form** result, LoadError* error)
{
    // What the controls read far below (a value that is no number, an unknown alignment) is
    // refused here; the form read so far goes with it.
    return parseRefusingInto(result, error, [&](Form** form, LoadError* e) { return read(url, form, e); });
}

bool Form::read(const char* url, Form** result, LoadError* error)
{
    *result = nullptr;
    Properties* file = nullptr;
    if (!Properties::parse(url, &file, error))
        return false;
    std::unique_ptr<Properties> properties(file);
    // Here the result stays null but true is returned: only a parse error fails the read, not a
    // missing or wrongly shaped file.
    if (!properties)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_REPORTER, "Failed to load properties file for Form.");
        return true;
    }
    Properties* space = properties.get();
    // When the top namespace has no name, the namespaces sit inside it, and the first of them must
    // be the form.
    if (space->getNamespace()[0] == '\0')
    {
        space->rewind();
        space = space->getNextNamespace();
    }
    // The namespace name is compared without regard to case.
    if (!space || strcasecmp(space->getNamespace(), "form") != 0)
    {
        Logger::report(Logger::LEVEL_WARN, CREATE_REPORTER, "Invalid properties file for form: %s", url ? url : "");
        return true;
    }

    RefPtr<Theme> named;
    std::string themePath;
    // A named theme is parsed here, and its parse error fails the whole read; with no theme key
    // the default theme is used.
    if (space->exists("theme") && space->getPath("theme", &themePath))
    {
        Theme* parsed = nullptr;
        if (!Theme::parse(themePath.c_str(), &parsed, error))
            return false;
        named = adoptRef(parsed);
    }
    Theme* theme = named ? named.get() : Theme::getDefault();
    // The style name defaults to "Form"; an unknown name takes the theme's empty style instead of
    // failing.
    Theme::Style* style = theme->getStyle(space->getString("style", "Form"));
    if (!style)
        style = theme->getEmptyStyle();
    // RefPtr owns the new form until take() passes its one reference to the caller.
    RefPtr<Form> form = adoptRef(new Form());
    // Batching is on by default; it decides whether draw finishes the sprite batches itself.
    form->_batched = space->getBool("batchingEnabled", true);

    // The form and its controls hold the theme once initialised. The reference the load gave
    // goes back even when the file named the default theme itself, which would otherwise stay.
    form->initialize("Form", style, space);
    *result = form.take();
    return true;
}

// The code path without a file: the caller supplies the layout type and style, no properties are
// read, and the caller owns the reference from new.
Form* Form::create(const char* id, Theme::Style* style, Layout::Type layoutType)
{
    Form* form = new Form();
    form->_layout = createLayout(layoutType);
    form->setId(id);
    form->initialize("Form", style, nullptr);
    return form;
}

void Form::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Container::initialize(typeName, style, properties);
    // _listed stops the form from being listed twice if initialize runs again.
    if (!_listed)
    {
        forms.push_back(this);
        _listed = true;
    }
    // Lays the form out at once, so its bounds are valid before the first update.
    refreshForm();
}

void Form::refreshForm()
{
    // A change in one pass can move rectangles that were computed earlier in the same pass, so a
    // second pass settles them; any change after that waits for the next update.
    if (refreshLayout(Vector2::zero()))
        refreshLayout(Vector2::zero());
}

Form* Form::getForm(const char* id)
{
    if (!id)
        return nullptr;
    // A linear search; if several forms share an id, the first one listed wins.
    for (Form* form : forms)
    {
        if (std::strcmp(form->getId(), id) == 0)
            return form;
    }
    return nullptr;
}

Control* Form::getFocusControl()
{
    return focusControl;
}

const char* Form::getType() const
{
    return "form";
}

void Form::setNode(Node* node)
{
    _node = node;
}

Animation* Form::findAnimation(const char* id) const
{
    return getAnimation(id);
}

Form* Node::getForm() const
{
    return static_cast<Form*>(attachment(NodeAttachment::FORM));
}

void Node::setForm(Form* form)
{
    attach(NodeAttachment::FORM, form);
}

// --- frame -----------------------------------------------------------------------------------

void Form::update(float elapsedTime)
{
    Container::update(elapsedTime);
    // The refresh runs after Container::update, so draw sees rectangles that reflect the state
    // changes the update made.
    refreshForm();
}

void Form::updateInternal(float elapsedTime)
{
    // The gamepad that navigates: the first without a form of its own, else the first.
    if (const unsigned int count = gameServices::gamepadCount())
    {
        // Starts with the first gamepad, so there is a navigator even when every gamepad has a
        // form of its own.
        Gamepad* navigator = gameServices::gamepad(0);
        for (unsigned int i = 0; i < count; ++i)
            if (Gamepad* gamepad = gameServices::gamepad(i); gamepad && !gamepad->getForm())
            {
                navigator = gamepad;
                break;
            }
        if (navigator)
            navigateWithGamepad(navigator);
    }
    // Updates run listeners and scripts that may make or release forms: the walk goes over the
    // forms listed when it began, each held until the walk is over, and skips those that left.
    const std::vector<Form*> listed = forms;
    for (Form* form : listed)
        form->addRef();
    for (Form* form : listed)
    {
        // A form released by an earlier update has left the list but is still alive through the
        // hold, so it is skipped instead of updated.
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            continue;
        // Hidden or disabled forms are not updated.
        if (form->isVisible() && form->isEnabled())
            form->update(elapsedTime);
    }
    for (Form* form : listed)
        form->release();
}

void Form::resizeEventInternal(unsigned int width, unsigned int height)
{
    (void)width;
    (void)height;
    // The size is ignored; each form is only marked dirty, so it refreshes at its next update.
    for (Form* form : forms)
        form->setDirty(DIRTY_STATE);
}

void Form::startBatch(SpriteBatch* batch)
{
    // A batch that was already started this frame is neither restarted nor listed a second time.
    if (!batch || batch->isStarted())
        return;
    batch->setProjectionMatrix(_projection);
    batch->start();
    // With batching off, the batch is started but not recorded, so draw does not finish it.
    if (_batched)
        _batches.push_back(batch);
}

unsigned int Form::draw()
{
    // A form with an empty clip area draws nothing and keeps its previous _projection.
    if (!_visible || _clipBounds.width == 0.0f || _clipBounds.height == 0.0f)
        return 0;

    if (_node)
    {
        // The form lies in the node's x-y plane, its bottom-left corner at the node's origin,
        // y up: flip y and move the top edge down by the height.
        Matrix flip;
        // An identity matrix with m[5] set to -1, which negates y.
        flip.m[5] = -1.0f;
        Matrix down;
        Matrix::createTranslation(0.0f, -_clipBounds.height, 0.0f, &down);
        // Applied to a point from right to left: down, flip, the node's world matrix, then the
        // camera's view-projection. For a form 200 high, the top edge y=0 goes to -200 and then to
        // 200, and the bottom edge y=200 goes to 0, which is the node's origin.
        _projection = _node->getViewProjectionMatrix() * _node->getWorldMatrix() * flip * down;
    }
    else
    {
        gameServices::clear(CLEAR_DEPTH_FLAG, Vector4::zero(), 1.0f, 0);
        const Rectangle viewport = gameServices::viewport();
        _projection = Matrix();
        std::fill(_projection.m, _projection.m + 16, 0.0f);
        // An orthographic screen projection: x in [0,w] maps to [-1,1] and y in [0,h] maps to
        // [1,-1], so y grows downward. For example, with width 800, x=400 gives 400*2/800-1 = 0. A
        // zero-sized viewport gets a zero scale instead of a division by zero.
        _projection.m[0] = viewport.width > 0.0f ? 2.0f / viewport.width : 0.0f;
        _projection.m[5] = viewport.height > 0.0f ? -2.0f / viewport.height : 0.0f;
        _projection.m[10] = -1.0f;
        _projection.m[12] = -1.0f;
        _projection.m[13] = 1.0f;
        _projection.m[15] = 1.0f;
    }

    // As controls draw, Container::draw starts their batches through startBatch.
    const unsigned int count = Container::draw(this, _clipBounds);
    if (!_batched)
        return count;
    for (SpriteBatch* batch : _batches)
        batch->finish();
    const unsigned int batches = static_cast<unsigned int>(_batches.size());
    _batches.clear();
    // With batching on, the result is the number of batches finished, not the count of draws.
    return batches;
}

// --- focus and the pointer table ---------------------------------------------------------------

void Form::changeFocus(Control* control)
{
    Control* old = focusControl;
    // The global is set before any listener runs, so FOCUS_LOST and FOCUS_GAINED handlers already
    // see the new focus.
    focusControl = control;
    ControlHold holdOld(old);
    ControlHold holdNew(control);
    if (old)
    {
        old->setDirty(DIRTY_STATE);
        old->fireControlEvent(Control::Listener::FOCUS_LOST);
    }
    if (!control)
        return;
    control->setDirty(DIRTY_STATE);
    control->fireControlEvent(Control::Listener::FOCUS_GAINED);
    Container* parent = control->_parent;
    if (!parent)
        return;
    // The parent records the focused child as its active control.
    parent->_activeControl = control;
    const Rectangle& content = parent->_contentBounds;
    // A parent that does not scroll, or whose content bounds are all zero, keeps its scroll
    // position.
    if (parent->_scroll == SCROLL_NONE ||
        (content.x == 0.0f && content.y == 0.0f && content.width == 0.0f && content.height == 0.0f))
        return;
    // Bring the control into view; the container applies the position at its next layout.
    const Rectangle& b = control->getBounds();
    Vector2& s = parent->_scrollPosition;
    // The scroll is the negated offset of the view. A control left of the view is aligned to the
    // left edge, and one past the right edge is aligned to the right edge. For example, with
    // content width 100, s.x 0, and a control at x 150 of width 20, s.x becomes -(170-100) = -70.
    if (b.x < -s.x)
        s.x = -b.x;
    else if (b.x + b.width > content.width - s.x)
        s.x = -(b.x + b.width - content.width);
    if (b.y < -s.y)
        s.y = -b.y;
    else if (b.y + b.height > content.height - s.y)
        s.y = -(b.y + b.height - content.height);
}

void Form::releaseControlInput(Control* control)
{
    if (!control)
        return;
    // Focus is cleared when it is on the control or inside it; isChild is true when `control` is
    // an ancestor of the focus control.
    if (focusControl && (focusControl == control || focusControl->isChild(control)))
        changeFocus(nullptr);
    // Entries are cleared only while the control is ACTIVE or HOVER, and its state stays as it is.
    if (control->_state == ACTIVE || control->_state == HOVER)
    {
        for (Control*& entry : pointerControls)
        {
            if (entry == control)
                entry = nullptr;
        }
    }
}

void Form::forgetControl(Control* control)
{
    if (!control)
        return;
    // Cleared directly, so no FOCUS_LOST event fires, unlike with changeFocus.
    if (focusControl == control)
        focusControl = nullptr;
    // Every entry goes, whatever the control's state: two contacts can hold one control, and
    // the first to leave it sets it back to NORMAL while the other still points at it.
    for (Control*& entry : pointerControls)
    {
        if (entry == control)
            entry = nullptr;
    }
    // The state goes back to NORMAL so the control is not left hovered or pressed.
    if (control->_state == ACTIVE || control->_state == HOVER)
    {
        control->_state = NORMAL;
        control->setDirty(DIRTY_STATE);
    }
}

void Form::setPointerState(Control* control, Control::State state)
{
    // Each pointer state change marks the state dirty, so the next refresh applies that state's
    // overlay.
    control->_state = state;
    control->setDirty(DIRTY_STATE);
}

// --- pointer routing -----------------------------------------------------------------------------

bool Form::toFormCoordinates(Control* control, int& x, int& y)
{
    // Only a control inside a form can be mapped; on false, x and y are left as they were.
    Form* form = control ? control->getTopLevelForm() : nullptr;
    if (!form)
        return false;
    // For a screen form, screen pixels are already form coordinates.
    if (!form->_node)
        return true;
    Vector3 point;
    if (!form->projectScreenPoint(x, y, &point))
        return false;
    // The plane's y runs up from the bottom-left corner and the form's y runs down from the top.
    // For example, with height 200, a plane y of 150.7 gives 200 - 150 = 50.
    const float formY = form->_absoluteBounds.height - std::trunc(point.y);
    // A hit point outside int range fails the mapping instead of being converted.
    if (!fitsInt(point.x) || !fitsInt(formY))
        return false;
    x = static_cast<int>(point.x);
    y = static_cast<int>(formY);
    return true;
}

bool Form::projectScreenPoint(int x, int y, Vector3* point) const
{
    if (!_node)
        return false;
    Scene* scene = _node->getScene();
    Camera* camera = scene ? scene->getActiveCamera() : nullptr;
    if (!camera)
        return false;

    // The node's forward vector is the normal of the form's plane.
    Vector3 normal = _node->getForwardVectorWorld();
    normal.normalize();
    // The form's plane holds the node's origin t: normal . t + distance = 0.
    const Plane plane(normal, -normal.dot(_node->getTranslationWorld()));

    Ray ray;
    camera->pickRay(gameServices::viewport(), static_cast<float>(x), static_cast<float>(y), &ray);
    const float distance = ray.intersects(plane);
    if (distance == Ray::INTERSECTS_NONE)
        return false;
    Vector3 hit = ray.getOrigin() + ray.getDirection() * distance;
    Matrix inverse;
    // A world matrix that cannot be inverted (for example, zero scale) gives no point in the
    // node's space.
    if (!_node->getWorldMatrix().invert(&inverse))
        return false;
    // Moves the hit into node-local space, where the form spans x and y from the origin.
    inverse.transformPoint(&hit);
    *point = hit;
    return true;
}

Control* Form::hitTest(Control* control, const Vector2& point)
{
    // A hidden or disabled control hides its whole subtree from hit tests.
    if (!control->isVisible() || !control->isEnabled())
        return nullptr;
    Control* result = nullptr;
    // Only a control that consumes input can be hit itself, but a control that does not still lets
    // its children be found.
    if (control->getConsumeInputEvents() && control->getClipBounds().contains(point.x, point.y))
        result = control;
    if (control->isContainer())
    {
        // Children are tested in list order and a later hit overwrites an earlier one, so the last
        // matching child wins, and any descendant that matches wins over its container.
        for (Control* child : static_cast<Container*>(control)->_controls)
        {
            if (Control* found = hitTest(child, point))
                result = found;
        }
    }
    return result;
}

Control* Form::findControlAt(int& x, int& y, unsigned int contact)
{
    (void)contact;
    // Forms are tried from the last one listed back to the first.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    {
        Form* form = *it;
        if (!form->isVisible() || !form->isEnabled())
            continue;
        int formX = x;
        int formY = y;
        // A form that cannot map the point, for example when its camera is missing or the ray
        // misses, is skipped.
        if (!toFormCoordinates(form, formX, formY))
            continue;
        const Vector2 point(static_cast<float>(formX), static_cast<float>(formY));
        if (Control* control = hitTest(form, point))
        {
            // x and y are rewritten into form coordinates only when a control is found.
            x = formX;
            y = formY;
            return control;
        }
        if (form->getConsumeInputEvents() && form->getClipBounds().contains(point.x, point.y))
            return nullptr;
    }
    return nullptr;
}

Control* Form::moveAt(int& x, int& y, unsigned int contact)
{
    if (contact >= MAX_CONTACTS)
        return nullptr;
    Control*& entry = pointerControls[contact];
    // While a contact presses a control, its moves stay with that control even outside its bounds;
    // only x and y are mapped.
    if (entry && entry->_state == ACTIVE)
    {
        toFormCoordinates(entry, x, y);
        return entry;
    }
    Control* control = findControlAt(x, y, contact);
    if (control)
    {
        // Staying on the same hovered control changes nothing; otherwise the old entry goes back
        // to NORMAL and the new control hovers.
        if (!(entry == control && control->_state == HOVER))
        {
            if (entry)
                setPointerState(entry, NORMAL);
            entry = control;
            setPointerState(control, HOVER);
        }
    }
    else if (entry)
    {
        setPointerState(entry, NORMAL);
        entry = nullptr;
    }
    return control;
}

// Each non-null return carries a reference added here, which pointerEventInternal adopts.
Control* Form::pressAt(int& x, int& y, bool pressed, unsigned int contact)
{
    if (contact >= MAX_CONTACTS)
        return nullptr;
    Control*& entry = pointerControls[contact];
    if (pressed)
    {
        Control* control = findControlAt(x, y, contact);
        if (!control)
            return nullptr;
        if (!(entry == control && control->_state == ACTIVE))
        {
            if (entry)
                setPointerState(entry, NORMAL);
            entry = control;
            setPointerState(control, ACTIVE);
        }
        // The caller's reference: PRESS listeners may release the control.
        control->addRef();
        control->fireControlEvent(Control::Listener::PRESS);
        return control;
    }

    // A release while the contact holds a pressed control goes to that control, wherever the
    // pointer is.
    if (entry && entry->_state == ACTIVE)
    {
        Control* control = entry;
        control->addRef();
        toFormCoordinates(control, x, y);
        // The state and the entry are cleared before RELEASE fires, so listeners see a NORMAL
        // control and a free contact.
        setPointerState(control, NORMAL);
        entry = nullptr;
        control->fireControlEvent(Control::Listener::RELEASE);
        // CLICK fires only when the release is inside the control's clip bounds and its parent is
        // not scrolling, so a drag that scrolls does not click.
        if (control->getClipBounds().contains(static_cast<float>(x), static_cast<float>(y)) &&
            (!control->_parent || !control->_parent->isScrolling()))
            control->fireControlEvent(Control::Listener::CLICK);
        return control;
    }

    // A release with nothing pressed works like a move and only updates the hover.
    Control* control = findControlAt(x, y, contact);
    if (control)
    {
        if (!(entry == control && control->_state == HOVER))
        {
            if (entry)
                setPointerState(entry, NORMAL);
            entry = control;
            setPointerState(control, HOVER);
        }
        control->addRef();
    }
    else if (entry)
    {
        setPointerState(entry, NORMAL);
        entry = nullptr;
    }
    return control;
}

Control* Form::pointerTarget(bool mouse, int evt, int& x, int& y, unsigned int contact, Control** pressed)
{
    const int screenX = x;
    const int screenY = y;
    Control* target = nullptr;
    // Codes 0 and 1 go through pressAt as press and release; pointerEventInternal also treats 0 as
    // a press for both mouse and touch.
    if (evt == 0 || evt == 1)
    {
        target = pressAt(x, y, evt == 0, contact);
        *pressed = target;
    }
    else if (mouse ? evt == Mouse::MOUSE_MOVE : evt == Touch::TOUCH_MOVE)
    {
        target = moveAt(x, y, contact);
    }
    // When pressAt and moveAt do not handle the event, or return null, the control is looked up
    // again from the original screen point, and the contact table is left untouched.
    if (!target)
    {
        x = screenX;
        y = screenY;
        target = findControlAt(x, y, contact);
    }
    return target;
}

void Form::focusOnPress(Control* target)
{
    bool focused = false;
    // Focus goes to the first control, from the target upward, that accepts it; if none accepts,
    // focus is cleared.
    for (Control* control = target; control && !focused; control = control->_parent)
        focused = control->setFocus();
    if (!focused)
        changeFocus(nullptr);
}

bool Form::offerToControl(Control* control, bool mouse, int evt, int formX, int formY, int param)
{
    // Controls receive coordinates relative to their absolute bounds; param holds the wheel delta
    // for the mouse and the contact index for touch.
    const int localX = relative(formX, control->getAbsoluteBounds().x);
    const int localY = relative(formY, control->getAbsoluteBounds().y);
    if (!mouse)
        return control->touchEvent(static_cast<Touch::TouchEvent>(evt), localX, localY,
                                   static_cast<unsigned int>(param));
    if (control->mouseEvent(static_cast<Mouse::MouseEvent>(evt), localX, localY, param))
        return true;
    // What the mouse's left button does, it does as the first touch contact.
    if (evt != Mouse::MOUSE_PRESS_LEFT_BUTTON && evt != Mouse::MOUSE_RELEASE_LEFT_BUTTON && evt != Mouse::MOUSE_MOVE)
        return false;
    const Touch::TouchEvent touchEvt = evt == Mouse::MOUSE_PRESS_LEFT_BUTTON     ? Touch::TOUCH_PRESS
                                       : evt == Mouse::MOUSE_RELEASE_LEFT_BUTTON ? Touch::TOUCH_RELEASE
                                                                                 : Touch::TOUCH_MOVE;
    return control->touchEvent(touchEvt, localX, localY, 0);
}

Container* Form::scrollingContainerOf(Control* control)
{
    for (Control* c = control; c; c = c->_parent)
    {
        // The nearest container, the control itself included, whose scroll mode is not
        // SCROLL_NONE.
        if (c->isContainer() && static_cast<Container*>(c)->_scroll != SCROLL_NONE)
            return static_cast<Container*>(c);
    }
    return nullptr;
}

bool Form::offerToScroller(Container* scroller, bool mouse, int evt, int formX, int formY, int param)
{
    const int scrollX = relative(formX, scroller->getAbsoluteBounds().x);
    const int scrollY = relative(formY, scroller->getAbsoluteBounds().y);
    return mouse ? scroller->scrollMouse(static_cast<Mouse::MouseEvent>(evt), scrollX, scrollY, param)
                 : scroller->scrollTouch(static_cast<Touch::TouchEvent>(evt), scrollX, scrollY,
                                         static_cast<unsigned int>(param));
}

bool Form::pointerEventInternal(bool mouse, int evt, int x, int y, int param)
{
    // While the platform captures the mouse, the UI ignores mouse input.
    if (mouse && Platform::isMouseCaptured())
        return false;

    // Middle and right presses count as presses for focus, but only code 0 goes through the
    // contact table.
    const bool press =
        evt == 0 || (mouse && (evt == Mouse::MOUSE_PRESS_MIDDLE_BUTTON || evt == Mouse::MOUSE_PRESS_RIGHT_BUTTON));
    const unsigned int contact = mouse ? 0u : static_cast<unsigned int>(param);

    int formX = x;
    int formY = y;
    // pressAt hands back a reference of its own, kept until the event is handled: its PRESS
    // listeners may already have released the control, or its form.
    Control* pressedTarget = nullptr;
    Control* target = pointerTarget(mouse, evt, formX, formY, contact, &pressedTarget);
    ControlHold pressed = ControlHold::adopt(pressedTarget);
    if (!target)
    {
        // A press on empty space clears focus.
        if (press)
            changeFocus(nullptr);
        return false;
    }
    ControlHold holdTarget(target);
    // The form too: focus changes and the walk up the containers run listeners of their own.
    Control* top = target;
    // top is the root of the target's parent chain.
    while (top->_parent)
        top = top->_parent;
    ControlHold holdTop(top);

    if (press)
        focusOnPress(target);

    Container* offeredScroll = nullptr;
    for (Control* control = target; control;)
    {
        ControlHold hold(control);
        // The event is offered to each control from the target upward, and the first to consume it
        // ends the routing.
        if (offerToControl(control, mouse, evt, formX, formY, param))
            return true;
        // Each scrolling container hears an event once, however many of the controls inside
        // it pass the event on: a wheel notch is one notch.
        Container* scroller = scrollingContainerOf(control);
        if (scroller && scroller != offeredScroll)
        {
            offeredScroll = scroller;
            if (offerToScroller(scroller, mouse, evt, formX, formY, param))
                return true;
        }
        // A control that consumes input stops the event even when it did not handle it, so its
        // ancestors never see it.
        if (control->getConsumeInputEvents())
            return true;
        control = control->_parent;
    }
    return false;
}

// --- keys ----------------------------------------------------------------------------------------

bool Form::keyEventInternal(Keyboard::KeyEvent evt, int key)
{
    // Escape is always returned unhandled, before shift tracking or focus are checked.
    if (key == Keyboard::KEY_ESCAPE)
        return false;
    if (key == Keyboard::KEY_SHIFT)
    {
        if (evt == Keyboard::KEY_PRESS)
            shiftDown = true;
        else if (evt == Keyboard::KEY_RELEASE)
            shiftDown = false;
    }
    Control* focus = focusControl;
    if (!focus)
        return false;
    ControlHold holdFocus(focus);
    // Tab arrives as a KEY_CHAR event. The focus control's parent moves focus to the next control,
    // or to the previous one while shift is down; if it cannot, the key is passed on to the
    // controls.
    if (evt == Keyboard::KEY_CHAR && key == Keyboard::KEY_TAB && focus->_parent)
    {
        if (focus->_parent->shiftFocus(shiftDown ? PREVIOUS : NEXT))
            return true;
    }
    for (Control* control = focus; control;)
    {
        ControlHold hold(control);
        // Disabled or hidden controls in the chain are skipped, but their parents still get the
        // key.
        if (control->isEnabled() && control->isVisible() && control->keyEvent(evt, key))
            return true;
        control = control->_parent;
    }
    return false;
}

} // namespace tessera
