// Events as comparable (object, method) pairs.
//
// Handler chains remove a handler by value, so two events compare equal exactly when they
// call the same method on the same object. Each bound method gets its own thunk
// instantiation, and the thunk's address identifies the method.
#pragma once

#include <functional>
#include <memory>
#include <utility>

class TObject;

template <typename... Args> class TMethod {
public:
    TMethod() = default;
    TMethod(std::nullptr_t) {}

    // TMethod<...>::Bind<&TClass::Method>(object)
    template <auto Method, typename C> static TMethod Bind(C* Object) {
        TMethod m;
        m.FData = static_cast<void*>(Object);
        m.FCode = &Thunk<Method, C>;
        return m;
    }

    // An event that calls a plain callable; equal only to copies of itself.
    static TMethod FromFunction(std::function<void(Args...)> F) {
        TMethod m;
        m.FFunction = std::make_shared<std::function<void(Args...)>>(std::move(F));
        m.FData = m.FFunction.get();
        m.FCode = &CallFunction;
        return m;
    }

    explicit operator bool() const { return FCode != nullptr; }
    bool Assigned() const { return FCode != nullptr; }

    void operator()(Args... args) const {
        if (FCode)
            FCode(FData, std::forward<Args>(args)...);
    }

    bool operator==(const TMethod& Other) const {
        return FData == Other.FData && FCode == Other.FCode;
    }
    bool operator!=(const TMethod& Other) const { return !(*this == Other); }
    bool operator==(std::nullptr_t) const { return FCode == nullptr; }

    // The object the event calls into (the "Data" half of the pair).
    void* Data() const { return FData; }

private:
    using TCode = void (*)(void*, Args...);

    template <auto Method, typename C> static void Thunk(void* Object, Args... args) {
        (static_cast<C*>(Object)->*Method)(std::forward<Args>(args)...);
    }
    static void CallFunction(void* F, Args... args) {
        (*static_cast<std::function<void(Args...)>*>(F))(std::forward<Args>(args)...);
    }

    void* FData = nullptr;
    TCode FCode = nullptr;
    std::shared_ptr<std::function<void(Args...)>> FFunction;
};

using TNotifyEvent = TMethod<TObject*>;
