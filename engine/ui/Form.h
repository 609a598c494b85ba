#pragma once

// Stand-in until the forms land: the focus and pointer bookkeeping that controls call, and a
// screen form that updates and draws its children. Replaced whole by the real form.

#include "core/GameServices.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"
#include "ui/Container.h"

#include <algorithm>
#include <vector>

namespace tessera
{

class Form : public Container
{
public:
    static Form* create(const char* id, Theme::Style* style, Layout::Type type = Layout::LAYOUT_ABSOLUTE)
    {
        Form* form = new Form();
        form->setId(id);
        form->initialize("Form", style, nullptr);
        (void)type;
        forms().push_back(form);
        form->refreshLayout(Vector2());
        return form;
    }

    static Control* getFocusControl() { return focus(); }

    static void changeFocus(Control* control)
    {
        Control* old = focus();
        focus() = control;
        if (old)
        {
            old->setDirty(DIRTY_STATE);
            old->fireControlEvent(Listener::FOCUS_LOST);
        }
        if (control)
        {
            control->setDirty(DIRTY_STATE);
            control->fireControlEvent(Listener::FOCUS_GAINED);
        }
    }

    static void releaseControlInput(Control* control)
    {
        if (focus() && (focus() == control || focus()->isChild(control)))
            changeFocus(nullptr);
    }

    static void forgetControl(Control* control)
    {
        if (focus() == control)
            focus() = nullptr;
    }

    static void updateInternal(float elapsedTime)
    {
        for (Form* form : std::vector<Form*>(forms()))
            if (form->isVisible() && form->isEnabled())
                form->update(elapsedTime);
    }

    bool isForm() const override { return true; }
    const char* getType() const override { return "form"; }

    void startBatch(SpriteBatch* batch)
    {
        if (batch->isStarted())
            return;
        batch->setProjectionMatrix(_projection);
        batch->start();
        if (_batched)
            _batches.push_back(batch);
    }

    bool isBatchingEnabled() const { return _batched; }
    void setBatchingEnabled(bool enabled) { _batched = enabled; }

    unsigned int draw()
    {
        if (!isVisible())
            return 0;
        Rectangle viewport = gameServices::viewport();
        _projection = Matrix::zero();
        _projection.m[0] = 2.0f / viewport.width;
        _projection.m[5] = -2.0f / viewport.height;
        _projection.m[10] = -1.0f;
        _projection.m[12] = -1.0f;
        _projection.m[13] = 1.0f;
        _projection.m[15] = 1.0f;
        unsigned int count = Container::draw(this, _clipBounds);
        if (!_batched)
            return count;
        for (SpriteBatch* batch : _batches)
            batch->finish();
        count = static_cast<unsigned int>(_batches.size());
        _batches.clear();
        return count;
    }

protected:
    Form() = default;
    ~Form() override
    {
        std::vector<Form*>& list = forms();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    void update(float elapsedTime) override
    {
        Container::update(elapsedTime);
        if (refreshLayout(Vector2()))
            refreshLayout(Vector2());
    }

private:
    static Control*& focus()
    {
        static Control* control = nullptr;
        return control;
    }

    static std::vector<Form*>& forms()
    {
        static std::vector<Form*>* list = new std::vector<Form*>();
        return *list;
    }

    Matrix _projection;
    std::vector<SpriteBatch*> _batches;
    bool _batched = true;
};

} // namespace tessera
