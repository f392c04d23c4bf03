// Reference counting shared by the stand-in's platform objects.
#pragma once

#include <atomic>

#include "compat/win/win32.h"

namespace wincompat {

// Implements IUnknown for Interface: the object starts with one reference and deletes itself
// when the last one is released. QueryInterface hands out the object itself, with a new
// reference, for the interface ids that Answers accepts (none by default).
template <class Interface>
class RefCounted : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!Answers(riid)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual bool Answers(REFIID) const { return false; }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace wincompat
