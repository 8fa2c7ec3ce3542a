// CAnyContainer: one value of any of a few types (int, unsigned int, bool,
// float, std::string, CColor<unsigned char>) with a printer, so code that does
// not know the type can show it as text, compare its type and read it back as
// another type (CAnyContainerCast). The XML tree keeps its attributes in them.
//
// Ownership: a container owns a heap value box and a printer (a read-only
// console variable reference over the box). Copying hands both over: the copy
// owns them, the source goes on the process-wide released list and still
// reads the value while the new owner holds it, but never deletes it. Once
// the owner is destroyed or given new content, a released source may only be
// destroyed or given new content, never read. Copy only where the source dies
// right after (vector growth, map inserts of temporaries).
//
// Threads: the released list is guarded by a lock, so containers may be made,
// copied and destroyed on worker threads; one container object itself is not
// shared between threads.
#ifndef KEST_UTILS_ANYCONTAINER_ANYCONTAINER_H
#define KEST_UTILS_ANYCONTAINER_ANYCONTAINER_H

#include "kest/utils/color/color.h"
#include "kest/utils/console/varref.h"
#include "kest/utils/string/string.h"

#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kest {

class CContainerBase
{
public:
    virtual ~CContainerBase() {}
    virtual const std::type_info& GetTypeInfo() const = 0;
};

template <typename T>
class CContainer : public CContainerBase
{
public:
    explicit CContainer(const T& value) : myValue(value) {}
    const std::type_info& GetTypeInfo() const override { return typeid(T); }

    T myValue;
};

namespace anycontainer {

template <typename T, typename = void>
struct CIsPrintable : std::false_type
{
};
template <typename T>
struct CIsPrintable<T, std::void_t<decltype(std::declval<std::ostream&>()
                                            << std::declval<const T&>())>> : std::true_type
{
};

template <typename T, typename = void>
struct CIsReadable : std::false_type
{
};
template <typename T>
struct CIsReadable<T, std::void_t<decltype(std::declval<std::istream&>() >> std::declval<T&>())>>
    : std::true_type
{
};

} // namespace anycontainer

class CAnyContainer
{
public:
    // Holds nothing and is released (owns nothing) until given a value.
    CAnyContainer();

    CAnyContainer(const int& value);
    CAnyContainer(const unsigned int& value);
    CAnyContainer(const std::string& value);
    // A text literal is a text, not the bool it would otherwise convert to.
    CAnyContainer(const char* value);
    CAnyContainer(const bool& value);
    CAnyContainer(const float& value);
    CAnyContainer(const CColor<unsigned char>& value);

    // Takes over other's content; other stays readable but is released.
    CAnyContainer(const CAnyContainer& other);

    ~CAnyContainer();

    CAnyContainer& operator=(const int& value);
    CAnyContainer& operator=(const unsigned int& value);
    CAnyContainer& operator=(const std::string& value);
    CAnyContainer& operator=(const char* value);
    CAnyContainer& operator=(const bool& value);
    CAnyContainer& operator=(const float& value);
    CAnyContainer& operator=(const CColor<unsigned char>& value);
    // Gives up the old content, then takes over other's as the copy does.
    CAnyContainer& operator=(const CAnyContainer& other);

    // A container of any other type, printed by stream output when T has one
    // and as the empty text otherwise (the engine's self-tests use it).
    template <typename T>
    static CAnyContainer MakeWith(const T& value)
    {
        CContainer<T>* box = new CContainer<T>(value);
        CVarRefBase* printer = nullptr;
        if constexpr (anycontainer::CIsPrintable<T>::value)
            printer = CreateVarRef<T>(std::string(), &box->myValue);
        else
            printer = CreateVarRefDummy<T>(std::string(), &box->myValue);
        return CAnyContainer(box, printer);
    }

    // The printer's text; empty when there is no value.
    std::string ToString() const;
    // The platform's run-time name of the held type; empty when there is none.
    std::string GetTypeName() const;
    // typeid of the held type, typeid(void) when there is none.
    const std::type_info& GetTypeInfo() const;
    // True for a container built by the default constructor (until it is
    // given content), even though it owns nothing.
    bool IsEmpty() const { return myEmpty; }

    // The held value when it is a T, else null.
    template <typename T>
    const T* GetValuePtr() const
    {
        if (!myValue || myValue->GetTypeInfo() != typeid(T)) return nullptr;
        return &static_cast<const CContainer<T>*>(myValue)->myValue;
    }

    bool IsReleased() const;
    void MarkReleased() const;
    void ClearReleased() const;

    // Number of containers on the released list (for tests and diagnostics).
    static int GetReleasedCount();

private:
    CAnyContainer(CContainerBase* box, CVarRefBase* printer);

    template <typename T>
    void Hold(const T& value);
    template <typename T>
    CAnyContainer& AssignValue(T value);
    void GiveUpContent();
    void TakeOver(const CAnyContainer& other);

    bool myEmpty;
    CContainerBase* myValue;
    CVarRefBase* myPrinter;
};

std::ostream& operator<<(std::ostream& stream, const CAnyContainer& container);

// The container read as T: the held value when it is exactly a T, else T read
// from the container's text with stream rules (std::string: the whole text;
// bool: 0 or 1 only). Text that holds no T, or a T without stream input, gives
// a value-initialised T.
template <typename T>
T CAnyContainerCast(const CAnyContainer& container)
{
    if (const T* held = container.GetValuePtr<T>()) return *held;
    if constexpr (std::is_same<T, std::string>::value) {
        return container.ToString();
    } else if constexpr (!anycontainer::CIsReadable<T>::value) {
        return T{};
    } else {
        T result{};
        ReadFromText(container.ToString(), result);  // stays T{} when nothing reads
        return result;
    }
}

} // namespace kest

#endif
