#pragma once

#include "ui/Theme.h"

#include <map>
#include <string>

namespace tessera
{

class Control;
class Properties;

/**
 * Maps the type names of form files (namespaces called label, button, container...) without
 * regard to case to the functions that create and initialise those controls, so that a
 * container can build its children from a file.
 */
class ControlTypeRegistry
{
public:
    /** Makes and initialises a control from its parent's style and its namespace; one reference for the caller. */
    using CreateFunction = Control* (*)(Theme::Style* style, Properties* properties);

    /** The one registry, made with the standard types on first use. */
    static ControlTypeRegistry* getInstance();

    /** Empties and deletes the registry (game shut-down); the next getInstance makes a new one. */
    static void finalize();

    /** False, keeping the first registration, when the name (any case) is registered already. */
    bool registerType(const char* name, CreateFunction function);

    /** A new control of the type, or null for an unknown name. */
    Control* createControl(const char* typeName, Theme::Style* style, Properties* properties) const;

    /** Registers the standard control types. */
    void registerStandardTypes();

private:
    ControlTypeRegistry() = default;
    ControlTypeRegistry(const ControlTypeRegistry&) = delete;
    ControlTypeRegistry& operator=(const ControlTypeRegistry&) = delete;
    ~ControlTypeRegistry() = default;

    std::map<std::string, CreateFunction> _functions;
};

} // namespace tessera
