#include "kest/utils/anycontainer/anycontainer.h"

#include "kest/utils/string/floattext.h"

#include <mutex>
#include <unordered_set>

namespace kest {

namespace {

// The addresses of the containers that own nothing. Never destroyed, so
// containers in static objects can still leave it during process exit.
class CReleasedList
{
public:
    bool Contains(const void* container)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        return myAddresses.count(container) != 0;
    }
    void Add(const void* container)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        myAddresses.insert(container);
    }
    // Whether it was there.
    bool Remove(const void* container)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        return myAddresses.erase(container) != 0;
    }
    // Hands over from source to target in one step: the owner of the two
    // becomes the target, the other is (or stays) released.
    void HandOver(const void* source, const void* target)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        if (myAddresses.count(source)) {
            myAddresses.insert(target);
        } else {
            myAddresses.insert(source);
            myAddresses.erase(target);
        }
    }
    int Size()
    {
        std::lock_guard<std::mutex> lock(myMutex);
        return static_cast<int>(myAddresses.size());
    }

private:
    std::mutex myMutex;
    std::unordered_set<const void*> myAddresses;
};

CReleasedList& ReleasedList()
{
    static CReleasedList* list = new CReleasedList;
    return *list;
}

template <typename T>
CContainer<T>* MakeBox(const T& value, CVarRefBase*& printer)
{
    CContainer<T>* box = new CContainer<T>(value);
    printer = CreateVarRef<T>(std::string(), &box->myValue);
    return box;
}

// A float's text reads back as the same float (the attributes of files
// saved again and again never drift).
class CFloatPrinter : public varref::CVarRefTyped<float>
{
public:
    explicit CFloatPrinter(const float* value) : varref::CVarRefTyped<float>(std::string(), true), myValue(value) {}
    void SetFromString(const std::string&) override {}
    std::string ToString() const override { return FloatToText(*myValue); }

private:
    const float* myValue;
};

template <>
CContainer<float>* MakeBox(const float& value, CVarRefBase*& printer)
{
    CContainer<float>* box = new CContainer<float>(value);
    printer = new CFloatPrinter(&box->myValue);
    return box;
}

template <>
CContainer<CColor<unsigned char>>* MakeBox(const CColor<unsigned char>& value,
                                           CVarRefBase*& printer)
{
    CContainer<CColor<unsigned char>>* box = new CContainer<CColor<unsigned char>>(value);
    printer = CreateVarRefDummy<CColor<unsigned char>>(std::string(), &box->myValue);
    return box;
}

} // namespace

CAnyContainer::CAnyContainer() : myEmpty(true), myValue(nullptr), myPrinter(nullptr)
{
    MarkReleased();
}

CAnyContainer::CAnyContainer(CContainerBase* box, CVarRefBase* printer)
    : myEmpty(false), myValue(box), myPrinter(printer)
{
    ClearReleased();
}

template <typename T>
void CAnyContainer::Hold(const T& value)
{
    // A stale entry (from a container once at this address) must not keep
    // this one from owning its value.
    ClearReleased();
    myValue = MakeBox(value, myPrinter);
    myEmpty = false;
}

CAnyContainer::CAnyContainer(const int& value) : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}
CAnyContainer::CAnyContainer(const unsigned int& value)
    : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}
CAnyContainer::CAnyContainer(const std::string& value)
    : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}
CAnyContainer::CAnyContainer(const char* value)
    : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(std::string(value ? value : ""));
}
CAnyContainer::CAnyContainer(const bool& value) : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}
CAnyContainer::CAnyContainer(const float& value)
    : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}
CAnyContainer::CAnyContainer(const CColor<unsigned char>& value)
    : myEmpty(false), myValue(nullptr), myPrinter(nullptr)
{
    Hold(value);
}

CAnyContainer::CAnyContainer(const CAnyContainer& other)
    : myEmpty(true), myValue(nullptr), myPrinter(nullptr)
{
    TakeOver(other);
}

CAnyContainer::~CAnyContainer()
{
    GiveUpContent();
}

void CAnyContainer::GiveUpContent()
{
    if (!ReleasedList().Remove(this)) {
        delete myValue;
        delete myPrinter;
    }
    myValue = nullptr;
    myPrinter = nullptr;
}

void CAnyContainer::TakeOver(const CAnyContainer& other)
{
    myEmpty = other.myEmpty;
    myValue = other.myValue;
    myPrinter = other.myPrinter;
    ReleasedList().HandOver(&other, this);
}

// The value is copied before the old content goes: it may be a reference into
// that content (c = *c.GetValuePtr<int>()).
template <typename T>
CAnyContainer& CAnyContainer::AssignValue(T value)
{
    GiveUpContent();
    Hold(value);
    return *this;
}

CAnyContainer& CAnyContainer::operator=(const int& value) { return AssignValue(value); }
CAnyContainer& CAnyContainer::operator=(const unsigned int& value) { return AssignValue(value); }
CAnyContainer& CAnyContainer::operator=(const std::string& value) { return AssignValue(value); }
CAnyContainer& CAnyContainer::operator=(const char* value)
{
    return AssignValue(std::string(value ? value : ""));
}
CAnyContainer& CAnyContainer::operator=(const bool& value) { return AssignValue(value); }
CAnyContainer& CAnyContainer::operator=(const float& value) { return AssignValue(value); }
CAnyContainer& CAnyContainer::operator=(const CColor<unsigned char>& value)
{
    return AssignValue(value);
}

CAnyContainer& CAnyContainer::operator=(const CAnyContainer& other)
{
    if (&other == this) return *this;
    // Assigning a reader of our own content to its owner keeps everything as
    // it is; giving the content up first would leave both without it.
    if (myValue && myValue == other.myValue && !IsReleased()) return *this;
    GiveUpContent();
    TakeOver(other);
    return *this;
}

std::string CAnyContainer::ToString() const
{
    return myPrinter ? myPrinter->ToString() : std::string();
}

std::string CAnyContainer::GetTypeName() const
{
    return myPrinter ? myPrinter->GetTypeName() : std::string();
}

const std::type_info& CAnyContainer::GetTypeInfo() const
{
    return myValue ? myValue->GetTypeInfo() : typeid(void);
}

bool CAnyContainer::IsReleased() const
{
    return ReleasedList().Contains(this);
}

void CAnyContainer::MarkReleased() const
{
    ReleasedList().Add(this);
}

void CAnyContainer::ClearReleased() const
{
    ReleasedList().Remove(this);
}

int CAnyContainer::GetReleasedCount()
{
    return ReleasedList().Size();
}

std::ostream& operator<<(std::ostream& stream, const CAnyContainer& container)
{
    return stream << container.ToString();
}

} // namespace kest
