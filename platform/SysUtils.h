// Exceptions and small system helpers.
#pragma once

#include <cstdarg>
#include <ctime>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

#define TARVO_EXCEPTION(Name, Base)                                                                \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

// A silent exception: it ends the current command and shows nothing.
TARVO_EXCEPTION(EAbort, Exception);
TARVO_EXCEPTION(EAssertionFailed, Exception);
TARVO_EXCEPTION(EListError, Exception);
TARVO_EXCEPTION(EStringListError, EListError);
TARVO_EXCEPTION(EConvertError, Exception);
TARVO_EXCEPTION(EInvalidOperation, Exception);
TARVO_EXCEPTION(EInOutError, Exception);
TARVO_EXCEPTION(EStreamError, Exception);
TARVO_EXCEPTION(EFilerError, EStreamError);
TARVO_EXCEPTION(EFOpenError, EFilerError);
TARVO_EXCEPTION(EFCreateError, EFilerError);
TARVO_EXCEPTION(EReadError, EFilerError);
TARVO_EXCEPTION(EWriteError, EFilerError);
TARVO_EXCEPTION(EResNotFound, Exception);
TARVO_EXCEPTION(EOutOfResources, Exception);

// Ends the current command silently.
[[noreturn]] void Abort();

// Raises EAssertionFailed with "Assertion failure (FILE, line N)"-style text.
[[noreturn]] void AssertionFailed(const char* File, int Line);
#define TARVO_ASSERT(cond)                                                                         \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::AssertionFailed(__FILE__, __LINE__);                                                 \
    } while (0)

// Runs Final after Body, also when Body throws (the exception then goes on): the
// try/finally of the component library.
template <typename TBody, typename TFinal> void TryFinally(TBody&& Body, TFinal&& Final) {
    try {
        Body();
    } catch (...) {
        Final();
        throw;
    }
    Final();
}

// printf-style formatting into a std::string.
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

// The file-name part of a path (after the last '/'; a backslash is an ordinary character).
std::string ExtractFileName(const std::string& Path);
// The directory part with its trailing '/'.
std::string ExtractFilePath(const std::string& Path);
// True when Path names an existing file (not a folder).
bool FileExists(const std::string& Path);
// The process's working folder ("" when it cannot be read, as when it was removed).
std::string GetCurrentDir();

// Gives the memory that the heap holds free back to the system, where the C library can;
// after a large document has gone, the process then shrinks to what it still uses.
void ReturnFreeMemory();

// The program's command-line parameters: ParamStr(0) is the program, 1.. the arguments.
void SetCommandLine(int argc, char** argv);
int ParamCount();
std::string ParamStr(int Index);

// ---- the clock ------------------------------------------------------------------------

// A moment, in whole seconds since the epoch.
using TDateTime = std::time_t;
using TClock = TDateTime (*)();
// The current moment, from the installed clock (the system's unless one is set).
TDateTime Now();
// Installs a clock (nullptr: the system's again) and returns the one before.
TClock SetClock(TClock Clock);
// The local date in the locale's short form and the local time in its long form, in the
// document code page.
std::string DateToStr(TDateTime Value);
std::string TimeToStr(TDateTime Value);
