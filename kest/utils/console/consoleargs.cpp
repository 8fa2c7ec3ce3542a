/*
 * Converts console arguments between text and number through streams, and holds them as heap
 * objects. Each Add call allocates an element that PopFront or the destructor deletes. The indexed
 * getters go through At and turn its null into a neutral value.
 */
#include "kest/utils/console/consoleargs.h"

#include "kest/utils/string/string.h"

#include <sstream>

namespace kest {

bool ReadDouble(const std::string& text, double& number)
{
    return ReadFromText(text, number);
}

std::string WriteDouble(double number)
{
    std::ostringstream out;
    // Six significant digits: 1234567 becomes 1.23457e+06, so a trip through text can lose
    // precision.
    out << number;
    return out.str();
}

double CVariableString::GetNumber() const
{
    double number = 0;
    ReadDouble(myText, number);
    return number;
}

void CVariableString::SetNumber(double number)
{
    myText = WriteDouble(number);
}

std::string CVariableNumber::GetString() const
{
    return WriteDouble(myNumber);
}

void CVariableNumber::SetString(const std::string& text)
{
    // A failed read leaves myNumber as it was, so the result needs no check.
    ReadDouble(text, myNumber);
}

CConsoleArgs::~CConsoleArgs()
{
    for (CVariable* v : myArgs) delete v;
}

void CConsoleArgs::AddString(const std::string& text)
{
    myArgs.push_back(new CVariableString(text));
}

void CConsoleArgs::AddNumber(double number)
{
    myArgs.push_back(new CVariableNumber(number));
}

void CConsoleArgs::AddNull()
{
    myArgs.push_back(new CVariable());
}

void CConsoleArgs::AddVariable(const CVariable& variable)
{
    switch (variable.GetType()) {
    case CVariable::TYPE_STRING: AddString(variable.GetString()); break;
    case CVariable::TYPE_NUMBER: AddNumber(variable.GetNumber()); break;
    default: AddNull(); break;
    }
}

const CVariable* CConsoleArgs::At(int index) const
{
    // Negatives are refused before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= Size()) return nullptr;
    return myArgs[static_cast<size_t>(index)];
}

int CConsoleArgs::GetType(int index) const
{
    const CVariable* v = At(index);
    return v ? v->GetType() : CVariable::TYPE_NONE;
}

// A missing index matches no type, not even TYPE_NONE, although GetType answers TYPE_NONE for it.
bool CConsoleArgs::IsType(int index, int type) const
{
    const CVariable* v = At(index);
    return v && v->IsType(type);
}

double CConsoleArgs::GetNumber(int index) const
{
    const CVariable* v = At(index);
    return v ? v->GetNumber() : 0;
}

std::string CConsoleArgs::GetString(int index) const
{
    const CVariable* v = At(index);
    return v ? v->GetString() : std::string();
}

void CConsoleArgs::PopFront()
{
    if (myArgs.empty()) return;
    // The vector holds raw pointers, so erasing alone would leak the element.
    delete myArgs.front();
    myArgs.erase(myArgs.begin());
}

} // namespace kest
