#include "win32/win32_control.h"
#include "win32/win32_text.h"

#include <oleacc.h>

namespace widgets::win32 {
namespace {

// oleacc's calls and the string one of oleaut32 that the button's object
// needs, looked up when a client first asks for that object: a run without
// a screen reader loads neither DLL.
struct AccessibilityCalls {
    decltype(CreateStdAccessibleObject) *createStandard;
    decltype(LresultFromObject) *resultFromObject;
    decltype(SysAllocString) *allocString;

    bool found() const
    {
        return createStandard != nullptr && resultFromObject != nullptr && allocString != nullptr;
    }
};

const AccessibilityCalls &accessibilityCalls()
{
    static const AccessibilityCalls calls{
        systemFunction<decltype(CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject"),
        systemFunction<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject"),
        systemFunction<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString")};
    return calls;
}

// What a screen reader learns of the button through oleacc. Windows' own
// proxy for a BUTTON says push button, with the default action Press; Wine's
// (8.0) serves it as a plain client area with no action. So the button serves
// the system's proxy with that said, the rest of it as the system has it.
class ButtonAccessible final : public IAccessible {
public:
    ButtonAccessible(HWND button, IAccessible *standard) : button_(button), standard_(standard) {}
    ButtonAccessible(const ButtonAccessible &) = delete;
    ButtonAccessible &operator=(const ButtonAccessible &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        // Such as IOleWindow, through which a client finds the window.
        return standard_->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                                            DISPID *ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *parameters,
                                     VARIANT *result, EXCEPINFO *exception, UINT *wrong) override
    {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, wrong);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        if (!self(child)) {
            return standard_->get_accRole(child, role);
        }
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        if (!self(child)) {
            return standard_->get_accDefaultAction(child, action);
        }
        *action = accessibilityCalls().allocString(L"Press");
        return *action != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // As a click does, after the call has returned.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!self(child)) {
            return standard_->accDoDefaultAction(child);
        }
        return PostMessageW(button_, BM_CLICK, 0, 0) != FALSE ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override
    {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override
    {
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override
    {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override
    {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height,
                                          VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT *child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    ~ButtonAccessible() = default;

    static bool self(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    HWND button_;
    IAccessible *standard_;
    LONG references_ = 1;
};

// The button's accessible object for WM_GETOBJECT, or 0 when the system's
// proxy cannot be made or handed over, for the caller to make its own.
LRESULT accessibleObject(HWND button, WPARAM wParam)
{
    const AccessibilityCalls &calls = accessibilityCalls();
    IAccessible *standard = nullptr;
    if (!calls.found() || FAILED(calls.createStandard(button, OBJID_CLIENT, __uuidof(IAccessible),
                                                      reinterpret_cast<void **>(&standard)))) {
        return 0;
    }
    auto *served = new ButtonAccessible(button, standard);
    const LRESULT result = calls.resultFromObject(__uuidof(IAccessible), wParam, served);
    served->Release();
    return FAILED(result) ? 0 : result;
}

/// A push button. While it has the focus it is the default button, so that
/// Enter presses it, as in a dialog box.
class Win32Button final : public backend::ButtonPeer, public Win32Control {
public:
    Win32Button(Win32Form &form, backend::ButtonEvents &events);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setCaption(const std::string &caption) override;
    void command(WORD code) override;
    bool pressedByEnter() const override { return true; }

protected:
    DWORD style() const override { return WS_TABSTOP | BS_PUSHBUTTON; }
    LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    backend::ButtonEvents &events_;
};

} // namespace

Win32Button::Win32Button(Win32Form &form, backend::ButtonEvents &events)
    : Win32Control(form, L"BUTTON", 0), events_(events)
{
}

void Win32Button::setCaption(const std::string &caption)
{
    if (made()) {
        SetWindowTextW(handle(), widen(caption).c_str());
    } else {
        pendingText_ = widen(caption);
    }
}

void Win32Button::command(WORD code)
{
    if (code == BN_CLICKED) {
        events_.clicked();
    }
}

LRESULT Win32Button::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        return accessibleObject(window, wParam);
    }
    LRESULT result = classProc(window, message, wParam, lParam);
    // The dialog manager presses the focused button on Enter only when it is
    // a default button; outside dialog boxes nobody else marks it so.
    if (message == WM_SETFOCUS) {
        SendMessageW(window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    } else if (message == WM_KILLFOCUS) {
        SendMessageW(window, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    return result;
}

std::unique_ptr<backend::ButtonPeer> createButtonPeer(Win32Form &form, backend::ButtonEvents &events)
{
    return std::make_unique<Win32Button>(form, events);
}

} // namespace widgets::win32
