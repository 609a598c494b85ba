#pragma once

#include "animation/AnimationTarget.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "foundation/WeakLink.h"
#include "graphics/Effect.h"
#include "graphics/Texture.h"

#include <string>
#include <type_traits>

namespace tessera
{

class Matrix;
class Node;
class NodeCloneContext;
class Vector2;
class Vector3;
class Vector4;

/**
 * One named uniform value of a render state: a number, vector, matrix, an array of these, a
 * sampler or sampler array, or a method binding read from an object at every bind. Arrays
 * given without copying stay the caller's and must outlive the parameter's use.
 */
class MaterialParameter : public AnimationTarget, public Ref
{
    friend class Pass;
    friend class RenderState;

public:
    enum Type
    {
        NONE = 0,
        FLOAT = 1,
        FLOAT_ARRAY = 2,
        INT = 3,
        INT_ARRAY = 4,
        VECTOR2 = 5,
        VECTOR3 = 6,
        VECTOR4 = 7,
        MATRIX = 8,
        SAMPLER = 9,
        SAMPLER_ARRAY = 10,
        METHOD = 11
    };

    /** The animatable property: the uniform's value. */
    static const int ANIMATE_UNIFORM = 1;

    /** The most samplers one sampler array may bind: the size of the effect's unit table. */
    static const unsigned int MAX_SAMPLER_ARRAY = 32;

    /** Fetches the value from an object whenever its parameter is bound. */
    class MethodBinding : public Ref
    {
        friend class MaterialParameter;
        friend class RenderState;

    public:
        virtual void setValue(Effect* effect) = 0;

    protected:
        explicit MethodBinding(MaterialParameter* param) : _parameter(param) {}
        ~MethodBinding() override = default;

        /** The same binding made for another parameter (a clone's). */
        virtual MethodBinding* cloneFor(MaterialParameter* param) const = 0;

        MaterialParameter* _parameter;
        bool _autoBinding = false;

    private:
        MethodBinding(const MethodBinding&) = delete;
        MethodBinding& operator=(const MethodBinding&) = delete;
    };

    // The object a method binding reads. A node a script binds, or the render state that
    // auto-binds a parameter shared into another state, may go before the parameter: its link
    // empties with it, and the uniform is then left as it is.
    template <class ClassType>
    using BoundInstance = std::conditional_t<
        std::is_same_v<ClassType, Node>, WeakLink<Node>,
        std::conditional_t<std::is_same_v<ClassType, RenderState>, WeakLink<RenderState>, ClassType*>>;

    template <class ClassType, class ParameterType>
    class MethodValueBinding : public MethodBinding
    {
    public:
        using ValueMethod = ParameterType (ClassType::*)() const;

        MethodValueBinding(MaterialParameter* param, ClassType* instance, ValueMethod valueMethod)
            : MethodBinding(param), _valueMethod(valueMethod)
        {
            _instance = instance;
        }

        void setValue(Effect* effect) override
        {
            if (ClassType* instance = _instance)
                _parameter->send(effect, (instance->*_valueMethod)());
        }

    protected:
        MethodBinding* cloneFor(MaterialParameter* param) const override
        {
            return new MethodValueBinding(param, _instance, _valueMethod);
        }

    private:
        BoundInstance<ClassType> _instance;
        ValueMethod _valueMethod;
    };

    template <class ClassType, class ParameterType>
    class MethodArrayBinding : public MethodBinding
    {
    public:
        using ValueMethod = ParameterType (ClassType::*)() const;
        using CountMethod = unsigned int (ClassType::*)() const;

        MethodArrayBinding(MaterialParameter* param, ClassType* instance, ValueMethod valueMethod,
                           CountMethod countMethod)
            : MethodBinding(param), _valueMethod(valueMethod), _countMethod(countMethod)
        {
            _instance = instance;
        }

        void setValue(Effect* effect) override
        {
            ClassType* instance = _instance;
            if (!instance)
                return;
            ParameterType values = (instance->*_valueMethod)();
            const unsigned int count = (instance->*_countMethod)();
            // Nothing to send (a node without a skin, say): GL would read no element anyway.
            if (values && count)
                _parameter->send(effect, values, count);
        }

    protected:
        MethodBinding* cloneFor(MaterialParameter* param) const override
        {
            return new MethodArrayBinding(param, _instance, _valueMethod, _countMethod);
        }

    private:
        BoundInstance<ClassType> _instance;
        ValueMethod _valueMethod;
        CountMethod _countMethod;
    };

    explicit MaterialParameter(const char* name);

    const char* getName() const;
    Type getType() const { return _type; }
    unsigned int getCount() const { return _count; }

    /** The sampler of a SAMPLER, or element `index` of a SAMPLER_ARRAY; else null. */
    Texture::Sampler* getSampler(unsigned int index = 0) const;

    void setValue(float value);
    void setValue(int value);
    void setValue(const float* values, unsigned int count = 1);
    void setValue(const int* values, unsigned int count = 1);
    void setValue(const Vector2& value);
    void setValue(const Vector2* values, unsigned int count = 1);
    void setValue(const Vector3& value);
    void setValue(const Vector3* values, unsigned int count = 1);
    void setValue(const Vector4& value);
    void setValue(const Vector4* values, unsigned int count = 1);
    void setValue(const Matrix& value);
    void setValue(const Matrix* values, unsigned int count = 1);
    void setValue(const Texture::Sampler* sampler);
    /** Null entries are kept and skipped when bound. */
    void setValue(const Texture::Sampler** samplers, unsigned int count);
    /** A new sampler over the cached texture of the path; null (and cleared) on failure. */
    Texture::Sampler* setValue(const char* texturePath, bool generateMipmaps);
    /** As setValue(samplers, count); with `copy` the parameter keeps an array of its own. */
    void setSamplerArray(const Texture::Sampler** samplers, unsigned int count, bool copy = false);

    void setFloat(float value);
    void setFloatArray(const float* values, unsigned int count, bool copy = false);
    void setInt(int value);
    void setIntArray(const int* values, unsigned int count, bool copy = false);
    void setVector2(const Vector2& value);
    void setVector2Array(const Vector2* values, unsigned int count, bool copy = false);
    void setVector3(const Vector3& value);
    void setVector3Array(const Vector3* values, unsigned int count, bool copy = false);
    void setVector4(const Vector4& value);
    void setVector4Array(const Vector4* values, unsigned int count, bool copy = false);
    void setMatrix(const Matrix& value);
    void setMatrixArray(const Matrix* values, unsigned int count, bool copy = false);
    Texture::Sampler* setSampler(const char* texturePath, bool generateMipmaps);
    void setSampler(const Texture::Sampler* value);

    template <class ClassType, class ParameterType>
    void bindValue(ClassType* classInstance, ParameterType (ClassType::*valueMethod)() const)
    {
        clearValue();
        _value.method = new MethodValueBinding<ClassType, ParameterType>(this, classInstance, valueMethod);
        _owned = true;
        _type = METHOD;
    }

    template <class ClassType, class ParameterType>
    void bindValue(ClassType* classInstance, ParameterType (ClassType::*valueMethod)() const,
                   unsigned int (ClassType::*countMethod)() const)
    {
        clearValue();
        _value.method = new MethodArrayBinding<ClassType, ParameterType>(this, classInstance, valueMethod, countMethod);
        _owned = true;
        _type = METHOD;
    }

    /** Binds a Node getter named by its text ("&Node::getTranslationWorld"); others warn. */
    void bindValue(Node* node, const char* binding);

    /**
     * Asks for the fields a bind reads ahead of it: from the value to the uniform they span more
     * than one cache line, and asked for less than a line apart, none of their lines is left out.
     */
    void prefetch() const
    {
        __builtin_prefetch(&_value);
        __builtin_prefetch(&_autoState);
        __builtin_prefetch(&_uniform);
    }

    /** Sends the value to the effect's uniform of this name; warns once when there is none. */
    void bind(Effect* effect);

    /**
     * Gives `target` this parameter's value (arrays this parameter owns are copied) and copies of
     * its animation channels; an animation copied before within `context` gains a channel.
     */
    void cloneInto(MaterialParameter* target, NodeCloneContext& context) const;
    /** The same as a clone of its own, sharing no animation copy with any other. */
    void cloneInto(MaterialParameter* target) const;

    int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

private:
    ~MaterialParameter() override;
    MaterialParameter(const MaterialParameter&) = delete;
    MaterialParameter& operator=(const MaterialParameter&) = delete;

    enum LoggerDirtyBits
    {
        UNIFORM_NOT_FOUND = 0x01,
        PARAMETER_VALUE_NOT_SET = 0x02,
        SAMPLER_ARRAY_TOO_LONG = 0x04
    };

    void clearValue();
    void cloneValueInto(MaterialParameter* target) const;
    /** The parameter's own floats: reused when it already owns exactly that many. */
    float* ownFloats(unsigned int floats);
    void setFloats(Type type, const float* values, unsigned int count, unsigned int floatsPerElement, bool copy);
    bool isAutoBinding() const;

    // The GL calls of the value kinds, on the location the parameter keeps of its uniform (the
    // uniform itself lies elsewhere in memory, and every draw sends). Kinds with no call of
    // their own here go through the effect.
    void send(Effect*, float value);
    void send(Effect*, const Vector2& value);
    void send(Effect*, const Vector3& value);
    void send(Effect*, const Vector4& value);
    void send(Effect*, const Matrix& value);
    void send(Effect*, const float* values, unsigned int count);
    void send(Effect*, const Vector2* values, unsigned int count);
    void send(Effect*, const Vector3* values, unsigned int count);
    void send(Effect*, const Vector4* values, unsigned int count);
    void send(Effect*, const Matrix* values, unsigned int count);
    template <class T>
    void send(Effect* effect, const T& value)
    {
        effect->setValue(_uniform, value);
    }
    template <class T>
    void send(Effect* effect, const T* values, unsigned int count)
    {
        effect->setValue(_uniform, values, count);
    }

    // What a bind reads, together.
    union
    {
        float floatValue;
        int intValue;
        float* floatPtrValue;
        int* intPtrValue;
        const Texture::Sampler* samplerValue;
        const Texture::Sampler** samplerArrayValue;
        MethodBinding* method;
    } _value;

    Type _type = NONE;
    // The location of `_uniform`, kept beside the value so that a draw reads one place.
    int _location = -1;
    // The effect the uniform was found in, compared without reaching into a uniform whose
    // effect may be gone.
    const Effect* _uniformEffect = nullptr;
    // The storage of an owned value of up to four floats (a colour, a position): no block of its
    // own to allocate, and none to reach for when it is sent.
    float _inlineFloats[4];
    // A built-in automatic binding of a node matrix (its AutoBinding value, else 0), read from
    // the state that made it without a call through the method binding; the state may go first.
    unsigned char _autoMatrix = 0;
    bool _owned = false;
    unsigned char _loggerDirtyBits = 0;
    unsigned int _count = 1;
    WeakLink<RenderState> _autoState;
    Uniform* _uniform = nullptr;
    std::string _name;
};

template <>
const EnumTable& enumTable<MaterialParameter::Type>();

} // namespace tessera
