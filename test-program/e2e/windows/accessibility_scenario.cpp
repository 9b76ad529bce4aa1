// The window as a screen reader meets it through oleacc: the form's object
// named by its caption, holding a push button named by its caption with the
// default action Press, and an editable text whose value is the text box's
// text. The button's action presses it, and the test run's lines are read
// back as the text's value. The tree as read is printed.
#include "driver.h"
#include "scenarios.h"

#include <objbase.h>
#include <oleacc.h>

#include <memory>

using namespace driver;

namespace {

struct Releaser {
    void operator()(IUnknown *object) const { object->Release(); }
};
using Accessible = std::unique_ptr<IAccessible, Releaser>;

VARIANT self()
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// A string property, empty where the object has none.
std::string text(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, BSTR *), IAccessible &object)
{
    BSTR value = nullptr;
    if ((object.*property)(self(), &value) != S_OK || value == nullptr) {
        SysFreeString(value);
        return {};
    }
    const std::wstring wide(value, SysStringLen(value));
    SysFreeString(value);
    return narrow(wide);
}

LONG number(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, VARIANT *), IAccessible &object)
{
    VARIANT value;
    VariantInit(&value);
    const bool read = (object.*property)(self(), &value) == S_OK && value.vt == VT_I4;
    const LONG result = read ? value.lVal : -1;
    VariantClear(&value);
    return result;
}

Accessible clientOf(HWND window)
{
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&object)))) {
        throw CheckFailed("oleacc gives no object for a window's client area");
    }
    return Accessible(object);
}

// One object of the tree, as a screen reader reads it.
struct Node {
    Accessible object;
    LONG role;
    std::string name;
    std::string value;
    std::string action;
    std::vector<Node> children;
};

// The object and what lies in it. A child window's own object answers in
// Wine for nothing but its window, so each child stands in the tree as its
// window's client area, as it does for a screen reader that follows windows.
Node read(Accessible object)
{
    Node node{std::move(object), 0, {}, {}, {}, {}};
    node.role = number(&IAccessible::get_accRole, *node.object);
    node.name = text(&IAccessible::get_accName, *node.object);
    node.value = text(&IAccessible::get_accValue, *node.object);
    node.action = text(&IAccessible::get_accDefaultAction, *node.object);
    LONG count = 0;
    node.object->get_accChildCount(&count);
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    LONG obtained = 0;
    if (count > 0 && FAILED(AccessibleChildren(node.object.get(), 0, count, children.data(), &obtained))) {
        throw CheckFailed("oleacc does not list the children of \"" + node.name + "\"");
    }
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT &child = children[static_cast<std::size_t>(i)];
        HWND window = nullptr;
        if (child.vt == VT_DISPATCH) {
            IAccessible *element = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                         reinterpret_cast<void **>(&element)))) {
                WindowFromAccessibleObject(element, &window);
                element->Release();
            }
        }
        VariantClear(&child);
        if (window == nullptr) {
            throw CheckFailed("a child of \"" + node.name + "\" is not a window's object");
        }
        node.children.push_back(read(clientOf(window)));
    }
    return node;
}

std::string roleName(LONG role)
{
    std::wstring name(64, L'\0');
    name.resize(GetRoleTextW(static_cast<DWORD>(role), name.data(), static_cast<UINT>(name.size())));
    return narrow(name);
}

void print(const Node &node, int depth)
{
    std::string line = roleName(node.role) + " \"" + node.name + "\"";
    if (!node.value.empty()) {
        line += ", value \"" + node.value + "\"";
    }
    if (!node.action.empty()) {
        line += ", default action \"" + node.action + "\"";
    }
    std::printf("tree: %*s%s\n", depth * 2, "", line.c_str());
    for (const Node &child : node.children) {
        print(child, depth + 1);
    }
}

// The child of the role, and of the name where one is given.
const Node &childWithRole(const Node &parent, LONG role, const std::string &name = {})
{
    for (const Node &child : parent.children) {
        if (child.role == role && (name.empty() || child.name == name)) {
            return child;
        }
    }
    throw CheckFailed("\"" + parent.name + "\" holds no " + roleName(role) +
                      (name.empty() ? "" : " named \"" + name + "\""));
}

} // namespace

void scenarios::accessibility(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        throw CheckFailed("COM does not start");
    }
    {
        const Node window = read(clientOf(form.window));
        print(window, 0);

        const std::string &caption = kanvo.design.text("Form1", "caption");
        check(window.name == caption, "the window is named \"" + caption + "\"");
        const std::size_t designedControls = kanvo.design.tabOrder().size();
        check(window.children.size() == designedControls,
              "the window holds the " + std::to_string(designedControls) + " controls of its design");

        const std::string &buttonName = kanvo.design.button();
        const std::string &buttonCaption = kanvo.design.text(buttonName, "caption");
        const Node &button = childWithRole(window, ROLE_SYSTEM_PUSHBUTTON, buttonCaption);
        check(button.action == "Press", buttonName + ", the push button named \"" + buttonCaption +
                                            R"(", has the default action "Press")");

        const Node &memo = childWithRole(window, ROLE_SYSTEM_TEXT);
        check((number(&IAccessible::get_accState, *memo.object) & STATE_SYSTEM_READONLY) == 0,
              "the text is editable");
        const std::string &initial = kanvo.design.text(kanvo.design.memo(), "text");
        check(memo.value == initial, "the text's value is the text box's one line \"" + initial + "\"");

        check(button.object->accDoDefaultAction(self()) == S_OK, "the push button takes its default action");
        check(eventually([&] { return text(&IAccessible::get_accValue, *memo.object) != initial; }),
              "the default action runs the test");
        checkTestRunLines(widen(text(&IAccessible::get_accValue, *memo.object)), kanvo.press,
                          "the text's value after the default action");
    }
    CoUninitialize();
    program.close(form);
}
