// Console variable references: the console reads and writes program variables
// by name as text through a CVarRefBase. A reference never owns the variable it
// points to (CVarRefEmpty<T> owns its own value instead); whoever holds the
// reference owns it, the console for registered ones.
// Text is read with stream rules into a temporary, so a failed read leaves
// the variable as it was, with a warning that names the variable and the
// text; values are written with the default output format.
#ifndef KEST_UTILS_CONSOLE_VARREF_H
#define KEST_UTILS_CONSOLE_VARREF_H

#include "kest/utils/string/string.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kest {

class CVarRefBase
{
public:
    virtual ~CVarRefBase() {}
    virtual void SetFromString(const std::string& text) = 0;
    virtual std::string ToString() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetTypeName() const = 0;  // typeid(T).name() of the platform
    virtual bool IsReadOnly() const = 0;
};

namespace varref {

// Returns false and leaves value alone when the text holds no T.
template <typename T>
bool FromString(const std::string& text, T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        value = text;
        return true;
    } else if constexpr (std::is_pointer_v<T>) {
        // An address typed into the console is never trusted.
        (void)text;
        (void)value;
        return false;
    } else {
        return ReadFromText(text, value);
    }
}

// The warning of a text that gave the variable no value: it keeps kept.
void ReportUnreadText(const std::string& name, const std::string& text, const std::string& kept);

template <typename T>
std::string ToString(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else {
        std::ostringstream out;
        if constexpr (std::is_pointer_v<T>)
            out << static_cast<const void*>(value);
        else
            out << value;
        return out.str();
    }
}

// Name, type name and read-only flag, shared by the templates below.
template <typename T>
class CVarRefTyped : public CVarRefBase
{
public:
    std::string GetName() const override { return myName; }
    std::string GetTypeName() const override { return typeid(T).name(); }
    bool IsReadOnly() const override { return myReadOnly; }

protected:
    CVarRefTyped(const std::string& name, bool readOnly) : myName(name), myReadOnly(readOnly) {}

private:
    std::string myName;
    bool myReadOnly;
};

} // namespace varref

// Writable reference to a program variable.
template <typename T>
class CVarRef : public varref::CVarRefTyped<T>
{
public:
    CVarRef(const std::string& name, T* pointer)
        : varref::CVarRefTyped<T>(name, false), myPointer(pointer) {}

    void SetFromString(const std::string& text) override
    {
        if (this->IsReadOnly() || !myPointer) return;
        if (!varref::FromString(text, *myPointer))
            varref::ReportUnreadText(this->GetName(), text, varref::ToString(*myPointer));
    }
    std::string ToString() const override
    {
        return myPointer ? varref::ToString(*myPointer) : std::string();
    }

private:
    T* myPointer;
};

// Read-only reference: prints the variable, ignores text set into it.
template <typename T>
class CVarRefConst : public varref::CVarRefTyped<T>
{
public:
    CVarRefConst(const std::string& name, const T* pointer)
        : varref::CVarRefTyped<T>(name, true), myPointer(pointer) {}

    void SetFromString(const std::string&) override {}
    std::string ToString() const override
    {
        return myPointer ? varref::ToString(*myPointer) : std::string();
    }

private:
    const T* myPointer;
};

// For types without a text form: prints nothing, ignores text. Needs nothing
// of T but its type information.
template <typename T>
class CVarRefDummy : public varref::CVarRefTyped<T>
{
public:
    CVarRefDummy(const std::string& name, const T* pointer)
        : varref::CVarRefTyped<T>(name, true), myPointer(pointer) {}

    void SetFromString(const std::string&) override {}
    std::string ToString() const override { return std::string(); }

private:
    const T* myPointer;
};

// Owns its value; the console makes a writable CVarRefEmpty<std::string> for
// an assignment to a name that has no variable yet.
template <typename T>
class CVarRefEmpty : public varref::CVarRefTyped<T>
{
public:
    CVarRefEmpty(const std::string& name, bool readOnly)
        : varref::CVarRefTyped<T>(name, readOnly), myValue() {}

    void SetFromString(const std::string& text) override
    {
        if (this->IsReadOnly()) return;
        if (!varref::FromString(text, myValue))
            varref::ReportUnreadText(this->GetName(), text, varref::ToString(myValue));
    }
    std::string ToString() const override { return varref::ToString(myValue); }

private:
    T myValue;
};

// Printers for values of any type (the any-container's): a new read-only
// reference on the heap; the caller owns it. Types without stream output
// (colours) use CreateVarRefDummy.
template <typename T>
CVarRefBase* CreateVarRef(const std::string& name, const T* pointer)
{
    return new CVarRefConst<T>(name, pointer);
}

template <typename T>
CVarRefBase* CreateVarRefDummy(const std::string& name, const T* pointer)
{
    return new CVarRefDummy<T>(name, pointer);
}

} // namespace kest

#endif
