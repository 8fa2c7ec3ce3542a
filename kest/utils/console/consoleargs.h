// Argument values of the console language and the argument list a command
// receives. A CVariable is none (type 0), a text (1) or a number (2, a
// double); texts and numbers convert into each other with stream rules.
// CConsoleArgs owns its elements. An index outside the list gives the
// neutral value (type 0, empty text, 0) instead of undefined behaviour.
#ifndef KEST_UTILS_CONSOLE_CONSOLEARGS_H
#define KEST_UTILS_CONSOLE_CONSOLEARGS_H

#include <string>
#include <vector>

namespace kest {

class CVariable
{
public:
    enum { TYPE_NONE = 0, TYPE_STRING = 1, TYPE_NUMBER = 2 };

    virtual ~CVariable() {}
    virtual std::string GetString() const { return std::string(); }
    virtual double GetNumber() const { return 0; }
    virtual void SetString(const std::string&) {}
    virtual void SetNumber(double) {}
    virtual int GetType() const { return TYPE_NONE; }
    virtual bool IsType(int type) const { return type == GetType(); }
};

class CVariableString : public CVariable
{
public:
    explicit CVariableString(const std::string& text) : myText(text) {}

    std::string GetString() const override { return myText; }
    double GetNumber() const override;  // 0 when the text holds no number
    void SetString(const std::string& text) override { myText = text; }
    void SetNumber(double number) override;
    int GetType() const override { return TYPE_STRING; }

private:
    std::string myText;
};

class CVariableNumber : public CVariable
{
public:
    explicit CVariableNumber(double number) : myNumber(number) {}

    std::string GetString() const override;
    double GetNumber() const override { return myNumber; }
    void SetString(const std::string& text) override;  // unchanged when unreadable
    void SetNumber(double number) override { myNumber = number; }
    int GetType() const override { return TYPE_NUMBER; }

private:
    double myNumber;
};

// Stream rules shared by the console: leading blanks skipped, reading stops
// at the first character that cannot continue the number.
bool ReadDouble(const std::string& text, double& number);  // false: number unchanged
std::string WriteDouble(double number);                     // default format, 6 digits

class CConsoleArgs
{
public:
    CConsoleArgs() {}
    ~CConsoleArgs();
    CConsoleArgs(const CConsoleArgs&) = delete;
    CConsoleArgs& operator=(const CConsoleArgs&) = delete;

    void AddString(const std::string& text);
    void AddNumber(double number);
    void AddNull();
    void AddVariable(const CVariable& variable);  // a copy by type

    int GetType(int index) const;
    bool IsType(int index, int type) const;
    double GetNumber(int index) const;
    std::string GetString(int index) const;

    // Deletes the first element; nothing on an empty list.
    void PopFront();

    int Size() const { return static_cast<int>(myArgs.size()); }
    bool Empty() const { return myArgs.empty(); }

private:
    const CVariable* At(int index) const;

    std::vector<CVariable*> myArgs;
};

} // namespace kest

#endif
