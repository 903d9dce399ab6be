// Handler chains: a list of event handlers called in the order they were entered. The
// highlighter tells every attached editor of a change through one.
#pragma once

#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Events.h"
#include "platform/SysUtils.h"

TARVO_EXCEPTION(EkxMethodChain, Exception);

// Sender is the chain; set DoContinue to false to stop calling the remaining handlers.
using TkxChainExceptionEvent = TMethod<TObject*, Exception&, bool&>;

// The calling and error rules every chain shares; the handler list itself is kept by
// TkxEventChain, which knows the handlers' type.
class TkxMethodChain : public TObject {
public:
    TkxMethodChain() = default;
    std::string ClassName() const override { return "TkxMethodChain"; }

    // Calls every handler in order. A handler raising an Exception goes to
    // DoHandleException; exceptions of other types pass through unchanged.
    void CallAll();
    virtual int Count() const = 0;

    TkxChainExceptionEvent GetExceptionHandler() const { return FExceptionHandler; }
    void SetExceptionHandler(const TkxChainExceptionEvent& Value) { FExceptionHandler = Value; }

protected:
    // Calls the handler at Index (0-based, in entry order).
    virtual void CallHandler(int Index) = 0;
    // Called while E is being handled: raises it again when no exception handler is set,
    // otherwise returns whether to go on with the next handler.
    virtual bool DoHandleException(Exception& E);
    // Text holds one %s for the chain's class name.
    [[noreturn]] void RaiseUnassigned(const char* Text) const;

private:
    TkxChainExceptionEvent FExceptionHandler;
};

template <typename TEvent> class TkxEventChain : public TkxMethodChain {
public:
    std::string ClassName() const override { return "TkxEventChain"; }
    int Count() const override { return int(FMethods.size()); }

    // Appends AEvent; the same handler may be entered more than once.
    void Entry(const TEvent& AEvent) {
        if (!AEvent.Assigned())
            RaiseUnassigned("%s.Entry : the parameter `AEvent' must be specified.");
        FMethods.push_back(AEvent);
    }

    // Deletes every entry equal to AEvent.
    void Remove(const TEvent& AEvent) {
        if (!AEvent.Assigned())
            RaiseUnassigned("%s.Remove: the parameter `AEvent' must be specified.");
        for (size_t i = FMethods.size(); i-- > 0;)
            if (FMethods[i] == AEvent)
                FMethods.erase(FMethods.begin() + std::ptrdiff_t(i));
    }

protected:
    // A copy, so that a handler may remove itself while it runs.
    TEvent Method(int Index) const { return FMethods[size_t(Index)]; }

private:
    std::vector<TEvent> FMethods;
};

// Calls each handler with the chain's sender.
class TkxNotifyEventChain : public TkxEventChain<TNotifyEvent> {
public:
    explicit TkxNotifyEventChain(TObject* ASender) : FSender(ASender) {}
    std::string ClassName() const override { return "TkxNotifyEventChain"; }

    TObject* Sender() const { return FSender; }

protected:
    void CallHandler(int Index) override;

private:
    TObject* FSender;
};
