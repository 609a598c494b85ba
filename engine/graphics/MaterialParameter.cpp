/*
 * MaterialParameter holds one uniform value of a tagged kind and sends it to GL when bind is
 * called with an effect. The kinds are a float or int, int and float arrays, vectors, matrices,
 * one sampler or an array of samplers, or a method binding. Every setter first runs clearValue,
 * which releases held samplers, frees storage that _owned marks as this parameter's, and resets
 * the kind to NONE with count 1. Setters called with copy false keep the caller's pointer, so that
 * memory must outlive the setting. bind looks up the uniform once per effect and caches its
 * location. Cloning reproduces the value, copying what the source owns. The animation methods read
 * and blend the value as a flat run of floats.
 */
#include "graphics/MaterialParameter.h"

#include "animation/AnimationValue.h"
#include "foundation/Logger.h"
#include "graphics/RenderState.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tessera
{

namespace
{

// Maps the Type enumerators to their names for enumTable.
const EnumName typeNames[] = {
    {"NONE", MaterialParameter::NONE},
    {"FLOAT", MaterialParameter::FLOAT},
    {"FLOAT_ARRAY", MaterialParameter::FLOAT_ARRAY},
    {"INT", MaterialParameter::INT},
    {"INT_ARRAY", MaterialParameter::INT_ARRAY},
    {"VECTOR2", MaterialParameter::VECTOR2},
    {"VECTOR3", MaterialParameter::VECTOR3},
    {"VECTOR4", MaterialParameter::VECTOR4},
    {"MATRIX", MaterialParameter::MATRIX},
    {"SAMPLER", MaterialParameter::SAMPLER},
    {"SAMPLER_ARRAY", MaterialParameter::SAMPLER_ARRAY},
    {"METHOD", MaterialParameter::METHOD},
};

/** Floats per element of the float-backed kinds; 0 for the others. */
unsigned int floatsPerElement(MaterialParameter::Type type)
{
    // The FLOAT kind returns 0 here because it is stored inline rather than behind a pointer.
    switch (type)
    {
    case MaterialParameter::FLOAT_ARRAY:
        return 1;
    case MaterialParameter::VECTOR2:
        return 2;
    case MaterialParameter::VECTOR3:
        return 3;
    case MaterialParameter::VECTOR4:
        return 4;
    case MaterialParameter::MATRIX:
        return 16;
    default:
        return 0;
    }
}

using Vector3Getter = Vector3 (Node::*)() const;
using FloatGetter = float (Node::*)() const;

struct NodeVector3Binding
{
    const char* name;
    Vector3Getter getter;
};

struct NodeFloatBinding
{
    const char* name;
    FloatGetter getter;
};

// Binding names are matched as whole strings, including the "&Node::" prefix, against the text
// given to bindValue.
const NodeVector3Binding nodeVector3Bindings[] = {
    {"&Node::getBackVector", &Node::getBackVector},
    {"&Node::getDownVector", &Node::getDownVector},
    {"&Node::getTranslationWorld", &Node::getTranslationWorld},
    {"&Node::getTranslationView", &Node::getTranslationView},
    {"&Node::getForwardVector", &Node::getForwardVector},
    {"&Node::getForwardVectorWorld", &Node::getForwardVectorWorld},
    {"&Node::getForwardVectorView", &Node::getForwardVectorView},
    {"&Node::getLeftVector", &Node::getLeftVector},
    {"&Node::getRightVector", &Node::getRightVector},
    {"&Node::getRightVectorWorld", &Node::getRightVectorWorld},
    {"&Node::getUpVector", &Node::getUpVector},
    {"&Node::getUpVectorWorld", &Node::getUpVectorWorld},
    {"&Node::getActiveCameraTranslationWorld", &Node::getActiveCameraTranslationWorld},
    {"&Node::getActiveCameraTranslationView", &Node::getActiveCameraTranslationView},
};

const NodeFloatBinding nodeFloatBindings[] = {
    {"&Node::getScaleX", &Node::getScaleX},
    {"&Node::getScaleY", &Node::getScaleY},
    {"&Node::getScaleZ", &Node::getScaleZ},
    {"&Node::getTranslationX", &Node::getTranslationX},
    {"&Node::getTranslationY", &Node::getTranslationY},
    {"&Node::getTranslationZ", &Node::getTranslationZ},
};

} // namespace

template <>
const EnumTable& enumTable<MaterialParameter::Type>()
{
    static const EnumTable table = makeEnumTable("MaterialParameter::Type", typeNames);
    return table;
}

// A null name becomes an empty string. Starting with a null pointer keeps clearValue from freeing
// anything.
MaterialParameter::MaterialParameter(const char* name) : _name(name ? name : "")
{
    _value.floatPtrValue = nullptr;
}

MaterialParameter::~MaterialParameter()
{
    clearValue();
}

const char* MaterialParameter::getName() const
{
    return _name.c_str();
}

Texture::Sampler* MaterialParameter::getSampler(unsigned int index) const
{
    // A single sampler ignores the index.
    if (_type == SAMPLER)
        return const_cast<Texture::Sampler*>(_value.samplerValue);
    // Out-of-range indices and unset arrays give null.
    if (_type == SAMPLER_ARRAY && _value.samplerArrayValue && index < _count)
        return const_cast<Texture::Sampler*>(_value.samplerArrayValue[index]);
    return nullptr;
}

void MaterialParameter::clearValue()
{
    _autoMatrix = 0;
    _autoState = nullptr;
    // Each held sampler was given a reference when set, so this returns it. This runs before the
    // array itself is freed.
    if (_type == SAMPLER && _value.samplerValue)
        const_cast<Texture::Sampler*>(_value.samplerValue)->release();
    else if (_type == SAMPLER_ARRAY && _value.samplerArrayValue)
    {
        for (unsigned int i = 0; i < _count; ++i)
            if (const Texture::Sampler* sampler = _value.samplerArrayValue[i])
                const_cast<Texture::Sampler*>(sampler)->release();
    }

    if (_owned)
    {
        switch (_type)
        {
        case METHOD:
            if (_value.method)
                _value.method->release();
            break;
        // An owned single sampler has no storage beyond the reference released above.
        case SAMPLER:
            break;
        case SAMPLER_ARRAY:
            delete[] _value.samplerArrayValue;
            break;
        case INT_ARRAY:
            delete[] _value.intPtrValue;
            break;
        case FLOAT:
        case INT:
        case NONE:
            break;
        default:
            // The small inline buffer is part of this object and is never deleted.
            if (_value.floatPtrValue != _inlineFloats)
                delete[] _value.floatPtrValue;
            break;
        }
        _owned = false;
    }
    // After clearing, the parameter is NONE with count 1 and nothing owned.
    _count = 1;
    _value.floatPtrValue = nullptr;
    _type = NONE;
}

float* MaterialParameter::ownFloats(unsigned int floats)
{
    clearValue();
    // Small counts use the inline buffer and larger ones go to the heap. The choice depends on the
    // buffer's size.
    _value.floatPtrValue = floats <= std::size(_inlineFloats) ? _inlineFloats : new float[floats];
    _owned = true;
    return _value.floatPtrValue;
}

void MaterialParameter::setFloats(Type type, const float* values, unsigned int count, unsigned int floats, bool copy)
{
    // With copy set but a null source, the else branch stores the null pointer with the count.
    // bind then sends nothing.
    if (copy && values)
    {
        float* storage = ownFloats(count * floats);
        // The values may be this parameter's own, kept in place.
        std::memmove(storage, values, sizeof(float) * count * floats);
    }
    else
    {
        clearValue();
        // Borrowed storage: the caller keeps it alive and must not free it while it is set.
        _value.floatPtrValue = const_cast<float*>(values);
    }
    _count = count;
    _type = type;
}

void MaterialParameter::setValue(float value)
{
    setFloat(value);
}

void MaterialParameter::setValue(int value)
{
    setInt(value);
}

// The pointer overloads of setValue borrow the caller's array. The single-value overloads copy.
void MaterialParameter::setValue(const float* values, unsigned int count)
{
    setFloatArray(values, count, false);
}

void MaterialParameter::setValue(const int* values, unsigned int count)
{
    setIntArray(values, count, false);
}

void MaterialParameter::setValue(const Vector2& value)
{
    setVector2(value);
}

void MaterialParameter::setValue(const Vector2* values, unsigned int count)
{
    setVector2Array(values, count, false);
}

void MaterialParameter::setValue(const Vector3& value)
{
    setVector3(value);
}

void MaterialParameter::setValue(const Vector3* values, unsigned int count)
{
    setVector3Array(values, count, false);
}

void MaterialParameter::setValue(const Vector4& value)
{
    setVector4(value);
}

void MaterialParameter::setValue(const Vector4* values, unsigned int count)
{
    setVector4Array(values, count, false);
}

void MaterialParameter::setValue(const Matrix& value)
{
    setMatrix(value);
}

void MaterialParameter::setValue(const Matrix* values, unsigned int count)
{
    setMatrixArray(values, count, false);
}

void MaterialParameter::setValue(const Texture::Sampler* sampler)
{
    setSampler(sampler);
}

void MaterialParameter::setValue(const Texture::Sampler** samplers, unsigned int count)
{
    clearValue();
    // Null entries are allowed and simply hold no reference. The array itself is borrowed.
    if (samplers)
        for (unsigned int i = 0; i < count; ++i)
            if (samplers[i])
                const_cast<Texture::Sampler*>(samplers[i])->addRef();
    _value.samplerArrayValue = samplers;
    _count = count;
    _type = SAMPLER_ARRAY;
}

void MaterialParameter::setSamplerArray(const Texture::Sampler** samplers, unsigned int count, bool copy)
{
    if (!copy || !samplers)
    {
        setValue(samplers, count);
        return;
    }
    // The copy is made before setValue, because setValue clears the old value first.
    const Texture::Sampler** own = new const Texture::Sampler*[count];
    std::copy(samplers, samplers + count, own);
    setValue(own, count);
    // This is set after setValue because its clearValue resets _owned to false.
    _owned = true;
}

Texture::Sampler* MaterialParameter::setValue(const char* texturePath, bool generateMipmaps)
{
    // setSampler creates the sampler. On a null path or a failed create, the parameter is left
    // NONE and null is returned.
    return setSampler(texturePath, generateMipmaps);
}

void MaterialParameter::setFloat(float value)
{
    clearValue();
    _value.floatValue = value;
    _type = FLOAT;
}

void MaterialParameter::setFloatArray(const float* values, unsigned int count, bool copy)
{
    setFloats(FLOAT_ARRAY, values, count, 1, copy);
}

void MaterialParameter::setInt(int value)
{
    clearValue();
    _value.intValue = value;
    _type = INT;
}

void MaterialParameter::setIntArray(const int* values, unsigned int count, bool copy)
{
    clearValue();
    if (copy && values)
    {
        // The copy is owned and freed by clearValue. An uncopied or null array is only pointed at.
        _value.intPtrValue = new int[count];
        std::memcpy(_value.intPtrValue, values, sizeof(int) * count);
        _owned = true;
    }
    else
        _value.intPtrValue = const_cast<int*>(values);
    _count = count;
    _type = INT_ARRAY;
}

void MaterialParameter::setVector2(const Vector2& value)
{
    // Takes x and the following floats as the vector's components. The value is always copied, as
    // the reference may be a temporary.
    setFloats(VECTOR2, &value.x, 1, 2, true);
}

void MaterialParameter::setVector2Array(const Vector2* values, unsigned int count, bool copy)
{
    setFloats(VECTOR2, values ? &values[0].x : nullptr, count, 2, copy);
}

void MaterialParameter::setVector3(const Vector3& value)
{
    setFloats(VECTOR3, &value.x, 1, 3, true);
}

void MaterialParameter::setVector3Array(const Vector3* values, unsigned int count, bool copy)
{
    setFloats(VECTOR3, values ? &values[0].x : nullptr, count, 3, copy);
}

void MaterialParameter::setVector4(const Vector4& value)
{
    setFloats(VECTOR4, &value.x, 1, 4, true);
}

void MaterialParameter::setVector4Array(const Vector4* values, unsigned int count, bool copy)
{
    setFloats(VECTOR4, values ? &values[0].x : nullptr, count, 4, copy);
}

void MaterialParameter::setMatrix(const Matrix& value)
{
    // Matrices set every frame keep their storage.
    if (_type == MATRIX && _owned && _count == 1 && _value.floatPtrValue)
    {
        std::memcpy(_value.floatPtrValue, value.m, sizeof(float) * 16);
        return;
    }
    setFloats(MATRIX, value.m, 1, 16, true);
}

void MaterialParameter::setMatrixArray(const Matrix* values, unsigned int count, bool copy)
{
    setFloats(MATRIX, values ? values[0].m : nullptr, count, 16, copy);
}

Texture::Sampler* MaterialParameter::setSampler(const char* texturePath, bool generateMipmaps)
{
    clearValue();
    if (!texturePath)
        return nullptr;
    // The reference from create is the one this parameter holds. No extra addRef is made.
    Texture::Sampler* sampler = Texture::Sampler::create(texturePath, generateMipmaps);
    if (sampler)
    {
        _value.samplerValue = sampler;
        _type = SAMPLER;
    }
    return sampler;
}

void MaterialParameter::setSampler(const Texture::Sampler* value)
{
    clearValue();
    if (value)
    {
        // The sampler is shared with the caller, with one more reference that clearValue releases.
        const_cast<Texture::Sampler*>(value)->addRef();
        _value.samplerValue = value;
        _type = SAMPLER;
    }
}

void MaterialParameter::bindValue(Node* node, const char* binding)
{
    if (binding)
    {
        // Vector getters are searched first, then float getters. The matching getter is handed to
        // the templated bindValue.
        for (const NodeVector3Binding& b : nodeVector3Bindings)
            if (std::strcmp(binding, b.name) == 0)
            {
                bindValue<Node, Vector3>(node, b.getter);
                return;
            }
        for (const NodeFloatBinding& b : nodeFloatBindings)
            if (std::strcmp(binding, b.name) == 0)
            {
                bindValue<Node, float>(node, b.getter);
                return;
            }
    }
    // An unknown or null name only warns and leaves the current value untouched.
    TESSERA_WARN("Unsupported material parameter binding '%s'.", binding ? binding : "");
}

void MaterialParameter::send(Effect*, float value)
{
    // Each send overload writes to the location cached by bind and ignores the effect argument.
    glUniform1f(_location, value);
}

void MaterialParameter::send(Effect*, const Vector2& value)
{
    glUniform2f(_location, value.x, value.y);
}

void MaterialParameter::send(Effect*, const Vector3& value)
{
    glUniform3f(_location, value.x, value.y, value.z);
}

void MaterialParameter::send(Effect*, const Vector4& value)
{
    glUniform4f(_location, value.x, value.y, value.z, value.w);
}

void MaterialParameter::send(Effect*, const Matrix& value)
{
    glUniformMatrix4fv(_location, 1, GL_FALSE, value.m);
}

void MaterialParameter::send(Effect*, const float* values, unsigned int count)
{
    glUniform1fv(_location, static_cast<GLsizei>(count), values);
}

void MaterialParameter::send(Effect*, const Vector2* values, unsigned int count)
{
    // The vectors are passed as one packed run of floats starting at the first element's x.
    glUniform2fv(_location, static_cast<GLsizei>(count), &values[0].x);
}

void MaterialParameter::send(Effect*, const Vector3* values, unsigned int count)
{
    glUniform3fv(_location, static_cast<GLsizei>(count), &values[0].x);
}

void MaterialParameter::send(Effect*, const Vector4* values, unsigned int count)
{
    glUniform4fv(_location, static_cast<GLsizei>(count), &values[0].x);
}

void MaterialParameter::send(Effect*, const Matrix* values, unsigned int count)
{
    glUniformMatrix4fv(_location, static_cast<GLsizei>(count), GL_FALSE, values[0].m);
}

bool MaterialParameter::isAutoBinding() const
{
    return _type == METHOD && _value.method && _value.method->_autoBinding;
}

void MaterialParameter::bind(Effect* effect)
{
    if (!effect)
        return;
    // The lookup is redone when the effect changes or the last lookup failed. A parameter whose
    // uniform is missing therefore retries on each call but warns only once.
    if (!_uniform || _uniformEffect != effect)
    {
        _uniform = effect->getUniform(_name.c_str());
        _uniformEffect = _uniform ? effect : nullptr;
        _location = _uniform ? _uniform->getLocation() : -1;
        if (!_uniform)
        {
            if (!(_loggerDirtyBits & UNIFORM_NOT_FOUND))
            {
                TESSERA_WARN("Material parameter for uniform '%s' not found in effect: '%s'.", _name.c_str(),
                             effect->getId());
                _loggerDirtyBits |= UNIFORM_NOT_FOUND;
            }
            return;
        }
    }

    // The most common kind on a draw (the node's matrices), before the checks of stored values.
    if (_type == METHOD)
    {
        // A nonzero matrix code sends that matrix from the render state instead of calling the
        // method. With no state set, nothing is sent.
        if (_autoMatrix)
        {
            if (const RenderState* state = _autoState)
                glUniformMatrix4fv(_location, 1, GL_FALSE, state->autoBindingGetMatrix(_autoMatrix).m);
            return;
        }
        if (_value.method)
            _value.method->setValue(effect);
        return;
    }
    // Pointer-backed kinds are FLOAT_ARRAY, INT_ARRAY, vectors and matrices. floatsPerElement
    // alone would miss FLOAT_ARRAY at 1 float per element. With no storage set, nothing is sent.
    const bool arrayKind = _type == FLOAT_ARRAY || _type == INT_ARRAY || floatsPerElement(_type) > 1;
    if (arrayKind && !_value.floatPtrValue)
        return;
    switch (_type)
    {
    case FLOAT:
        glUniform1f(_location, _value.floatValue);
        break;
    case FLOAT_ARRAY:
        glUniform1fv(_location, static_cast<GLsizei>(_count), _value.floatPtrValue);
        break;
    case INT:
        glUniform1i(_location, _value.intValue);
        break;
    case INT_ARRAY:
        glUniform1iv(_location, static_cast<GLsizei>(_count), _value.intPtrValue);
        break;
    case VECTOR2:
        glUniform2fv(_location, static_cast<GLsizei>(_count), _value.floatPtrValue);
        break;
    case VECTOR3:
        glUniform3fv(_location, static_cast<GLsizei>(_count), _value.floatPtrValue);
        break;
    case VECTOR4:
        glUniform4fv(_location, static_cast<GLsizei>(_count), _value.floatPtrValue);
        break;
    case MATRIX:
        glUniformMatrix4fv(_location, static_cast<GLsizei>(_count), GL_FALSE, _value.floatPtrValue);
        break;
    case SAMPLER:
        if (_value.samplerValue)
            effect->setValue(_uniform, _value.samplerValue);
        break;
    case SAMPLER_ARRAY:
        // The effect records units in a table of a fixed size: a longer array is not sent.
        if (_count > MAX_SAMPLER_ARRAY)
        {
            // Each warning bit is set once, so a parameter bound every frame logs each problem
            // only once.
            if (!(_loggerDirtyBits & SAMPLER_ARRAY_TOO_LONG))
            {
                TESSERA_WARN("Sampler array '%s' holds %u samplers; at most %u can be bound.", _name.c_str(), _count,
                             MAX_SAMPLER_ARRAY);
                _loggerDirtyBits |= SAMPLER_ARRAY_TOO_LONG;
            }
            break;
        }
        if (_value.samplerArrayValue)
            effect->setValue(_uniform, _value.samplerArrayValue, _count);
        break;
    case METHOD:
        break;
    case NONE:
        if (!(_loggerDirtyBits & PARAMETER_VALUE_NOT_SET))
        {
            TESSERA_WARN("Material parameter value not set for: '%s' in effect: '%s'.", _name.c_str(), effect->getId());
            _loggerDirtyBits |= PARAMETER_VALUE_NOT_SET;
        }
        break;
    }
}

void MaterialParameter::cloneInto(MaterialParameter* target) const
{
    // A throwaway context serves callers that have none.
    NodeCloneContext context;
    cloneInto(target, context);
}

void MaterialParameter::cloneInto(MaterialParameter* target, NodeCloneContext& context) const
{
    cloneValueInto(target);
    AnimationTarget::cloneInto(target, context);
}

void MaterialParameter::cloneValueInto(MaterialParameter* target) const
{
    target->clearValue();
    // The cached lookup is carried over, so the clone skips the uniform search while bound to the
    // same effect.
    target->_uniform = _uniform;
    target->_uniformEffect = _uniformEffect;
    target->_location = _location;

    switch (_type)
    {
    case NONE:
        break;
    case FLOAT:
        target->setFloat(_value.floatValue);
        break;
    case INT:
        target->setInt(_value.intValue);
        break;
    case INT_ARRAY:
        // What this parameter owns dies with it: the clone gets its own copy.
        target->setIntArray(_value.intPtrValue, _count, _owned);
        break;
    case FLOAT_ARRAY:
    case VECTOR2:
    case VECTOR3:
    case VECTOR4:
    case MATRIX:
        // The value is copied when the source owns it or holds one vector or matrix. Otherwise the
        // clone shares the caller's pointer. For example, a borrowed five-element VECTOR3 array is
        // shared, while a value from setVector3 is copied.
        target->setFloats(_type, _value.floatPtrValue, _count, floatsPerElement(_type),
                          _owned || (_count == 1 && _type != FLOAT_ARRAY));
        break;
    case SAMPLER:
        target->setSampler(_value.samplerValue);
        break;
    case SAMPLER_ARRAY:
        // An owned array gets a new array for the clone. setValue adds a reference to each
        // sampler, and _owned is marked after it, since setValue clears the flag.
        if (_owned && _value.samplerArrayValue)
        {
            const Texture::Sampler** copy = new const Texture::Sampler*[_count];
            std::memcpy(copy, _value.samplerArrayValue, sizeof(*copy) * _count);
            target->setValue(copy, _count);
            target->_owned = true;
        }
        else
            target->setValue(_value.samplerArrayValue, _count);
        break;
    case METHOD:
        // A binding of its own, so the clone sends to its own uniform, never the source's.
        if (_value.method)
        {
            // The copied binding is owned by the clone and released by its clearValue. _autoMatrix
            // and _autoState stay cleared on the target.
            target->_value.method = _value.method->cloneFor(target);
            target->_value.method->_autoBinding = _value.method->_autoBinding;
            target->_owned = true;
        }
        target->_type = METHOD;
        break;
    default:
        // Kinds not listed above are reported as errors and leave the target at NONE.
        TESSERA_ERROR("Unsupported material parameter type(%d).", static_cast<int>(_type));
    }
}

int MaterialParameter::getAnimationPropertyComponentCount(int propertyId) const
{
    if (propertyId != ANIMATE_UNIFORM)
        return 0;
    // Matrices, samplers and methods report 0 components, so animation leaves them alone. A
    // VECTOR3 array of 4 gives 12 components, and FLOAT gives 1 because clearValue sets the count
    // to 1.
    switch (_type)
    {
    case FLOAT:
    case FLOAT_ARRAY:
    case INT:
    case INT_ARRAY:
        return static_cast<int>(_count);
    case VECTOR2:
        return static_cast<int>(2 * _count);
    case VECTOR3:
        return static_cast<int>(3 * _count);
    case VECTOR4:
        return static_cast<int>(4 * _count);
    default:
        return 0;
    }
}

void MaterialParameter::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    const int components = getAnimationPropertyComponentCount(propertyId);
    if (components <= 0 || !value)
        return;
    // Never touches more components than the animation value holds.
    const unsigned int count = std::min(static_cast<unsigned int>(components), value->getComponentCount());
    switch (_type)
    {
    case FLOAT:
        value->setFloat(0, _value.floatValue);
        break;
    case INT:
        value->setFloat(0, static_cast<float>(_value.intValue));
        break;
    case INT_ARRAY:
        if (_value.intPtrValue)
            for (unsigned int i = 0; i < count; ++i)
                value->setFloat(i, static_cast<float>(_value.intPtrValue[i]));
        break;
    // FLOAT_ARRAY, vectors and matrices are read as one flat float array.
    default:
        if (_value.floatPtrValue)
            value->setFloats(0, _value.floatPtrValue, count);
        break;
    }
}

void MaterialParameter::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    const int components = getAnimationPropertyComponentCount(propertyId);
    if (components <= 0 || !value)
        return;
    const unsigned int count = std::min(static_cast<unsigned int>(components), value->getComponentCount());
    // Linear blend: from 2 toward 6 at weight 0.25 gives 3. Integers are truncated, so 1 toward 2
    // at weight 0.5 gives 1.5, stored as 1.
    auto blend = [blendWeight](float from, float to) { return from + (to - from) * blendWeight; };
    switch (_type)
    {
    case FLOAT:
        _value.floatValue = blend(_value.floatValue, value->getFloat(0));
        break;
    case INT:
        _value.intValue = static_cast<int>(blend(static_cast<float>(_value.intValue), value->getFloat(0)));
        break;
    case INT_ARRAY:
        if (_value.intPtrValue)
            for (unsigned int i = 0; i < count; ++i)
                _value.intPtrValue[i] =
                    static_cast<int>(blend(static_cast<float>(_value.intPtrValue[i]), value->getFloat(i)));
        break;
    default:
        // Borrowed storage is written in place, so the caller's own array changes with the
        // animation.
        if (_value.floatPtrValue)
            for (unsigned int i = 0; i < count; ++i)
                _value.floatPtrValue[i] = blend(_value.floatPtrValue[i], value->getFloat(i));
        break;
    }
}

} // namespace tessera
