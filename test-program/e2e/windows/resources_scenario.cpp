// The resources of a built file: the version block 1.0.0.0 with its US English
// strings, the manifest that asks for the common controls 6.0 and to run as
// the invoker at each screen's density, read with the system's XML reader
// (XmlLite), and the main icon.
// The check runs on a file without them too, and must name both faults.
#include "driver.h"
#include "scenarios.h"

#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using namespace driver;

// Returns one line for each fault, and an empty list when the block is as expected. Without a
// readable block there is nothing further to query, so those two cases return at once; the later
// checks add to the list, so that one run reports them together.
std::vector<std::string> versionFaults(const std::wstring &file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return {"no version block"};
    }
    std::vector<BYTE> block(size);
    if (GetFileVersionInfoW(file.c_str(), 0, size, block.data()) == FALSE) {
        return {"the version block cannot be read"};
    }

    std::vector<std::string> faults;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The query sets a pointer into block instead of copying, so fixed is valid only as long as
    // block is. The length and the signature are checked before the version fields are read.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) == FALSE ||
        length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        faults.emplace_back("the version block has no fixed file information");
    } else {
        auto numbers = [](DWORD high, DWORD low) {
            return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                   std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
        };
        const std::string fileVersion = numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        const std::string productVersion = numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        if (fileVersion != "1.0.0.0" || productVersion != "1.0.0.0") {
            faults.push_back("file version " + fileVersion + " and product version " + productVersion +
                             ", expected 1.0.0.0");
        }
    }

    // Matches an entry of the Translation value in memory, two 16-bit words with the language
    // first, so the members must keep this order and size.
    struct Translation {
        WORD language, codePage;
    };
    Translation *translations = nullptr;
    bool usEnglish1252 = false;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                       &length) != FALSE) {
        // The length is in bytes: 8 bytes hold two entries. One matching entry is enough, whatever
        // other languages are listed.
        for (UINT i = 0; i < length / sizeof(Translation); ++i) {
            usEnglish1252 =
                usEnglish1252 || (translations[i].language == 0x0409 && translations[i].codePage == 1252);
        }
    }
    if (!usEnglish1252) {
        faults.emplace_back("the version block lists no translation 0x0409 (US English), code page 1252");
    }

    for (const wchar_t *name : {L"FileVersion", L"ProductVersion"}) {
        wchar_t *value = nullptr;
        // The table's name is the language and the code page in hexadecimal: 0409, then 04E4,
        // which is 1252.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
        if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) == FALSE ||
            value == nullptr || std::wstring(value) != L"1.0.0.0") {
            faults.push_back("the string table 040904E4 has no " + narrow(name) + " \"1.0.0.0\"");
        }
    }
    return faults;
}

// An element of a manifest: its local name, as a namespace prefix does not
// change what the element is, its attributes and the text inside it.
struct Element {
    std::wstring name;
    std::map<std::wstring, std::wstring> attributes;
    std::wstring text;

    // A missing attribute reads as an empty string, so comparing it with a value that is not empty
    // fails without a separate test.
    std::wstring attribute(const std::wstring &key) const
    {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::wstring() : found->second;
    }
};

// Releases a COM object when it goes out of scope.
template <typename T> class Owned {
public:
    Owned() = default;
    ~Owned()
    {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    T *get() const { return object_; }
    // For functions that hand back an object through a pointer. The old pointer is overwritten
    // without a Release, so call this only while the holder is empty.
    T **receive() { return &object_; }
    T *operator->() const { return object_; }

private:
    T *object_ = nullptr;
};

// The elements of an XML document in document order. XmlLite comes with
// Windows, and with Wine, without an import library in mingw-w64: its one
// entry point is looked up at run time.
std::vector<Element> elementsOf(const std::string &xml)
{
    using CreateReader = HRESULT(WINAPI *)(REFIID, void **, IMalloc *);
    // The library stays loaded after the function returns, so its code is still there when the
    // reader is released.
    HMODULE xmllite = LoadLibraryW(L"xmllite.dll");
    if (xmllite == nullptr) {
        throw CheckFailed("cannot load xmllite.dll, error " + std::to_string(GetLastError()));
    }
    const auto create =
        reinterpret_cast<CreateReader>(reinterpret_cast<void *>(GetProcAddress(xmllite, "CreateXmlReader")));
    Owned<IXmlReader> reader;
    if (create == nullptr ||
        FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void **>(reader.receive()), nullptr))) {
        throw CheckFailed("XmlLite cannot make a reader");
    }
    Owned<IStream> stream;
    *stream.receive() =
        SHCreateMemStream(reinterpret_cast<const BYTE *>(xml.data()), static_cast<UINT>(xml.size()));
    if (stream.get() == nullptr || FAILED(reader->SetInput(stream.get()))) {
        throw CheckFailed("XmlLite cannot read the manifest");
    }

    std::vector<Element> elements;
    XmlNodeType type = XmlNodeType_None;
    HRESULT read = S_OK;
    // Read gives S_OK for each node, S_FALSE at the end of the document and a failure code for bad
    // XML. The loop ends on both of the latter, and the test after it tells them apart.
    while ((read = reader->Read(&type)) == S_OK) {
        const wchar_t *text = nullptr;
        // Text goes to the element opened last, not to the one that encloses it: in
        // <a>x<b>y</b>z</a>, b gets "yz". For elements without children, such as those whose text
        // manifestFaults compares, the two are the same.
        if (type == XmlNodeType_Text && !elements.empty()) {
            reader->GetValue(&text, nullptr);
            elements.back().text += text;
        }
        if (type != XmlNodeType_Element) {
            continue;
        }
        reader->GetLocalName(&text, nullptr);
        // Copies the name at once, because the attribute loop reuses the pointer and the reader's
        // strings last only until it moves on.
        Element element{text, {}, {}};
        // Attributes are also kept by local name, so of two that differ only in their prefix the
        // later one wins.
        for (HRESULT at = reader->MoveToFirstAttribute(); at == S_OK; at = reader->MoveToNextAttribute()) {
            const wchar_t *value = nullptr;
            reader->GetLocalName(&text, nullptr);
            reader->GetValue(&value, nullptr);
            element.attributes[text] = value;
        }
        elements.push_back(element);
    }
    if (FAILED(read)) {
        throw CheckFailed("the manifest is not well-formed XML");
    }
    return elements;
}

std::vector<std::string> manifestFaults(HMODULE image)
{
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (resource == nullptr) {
        return {"no manifest (RT_MANIFEST 1)"};
    }
    // The resource is raw bytes with no closing NUL, so its length has to come from
    // SizeofResource. The string takes a copy, and the parsing does not depend on the mapped
    // image.
    const auto *data = static_cast<const char *>(LockResource(LoadResource(image, resource)));
    const std::vector<Element> elements = elementsOf(std::string(data, SizeofResource(image, resource)));

    std::vector<std::string> faults;
    // Stays true from the first dependentAssembly on. An assemblyIdentity before it, where a
    // manifest names the program itself, therefore never counts as the common controls.
    bool inDependency = false;
    bool commonControls = false;
    bool asInvoker = false;
    bool perMonitorV2 = false;
    bool perMonitor = false;
    for (const Element &element : elements) {
        if (element.name == L"dependentAssembly") {
            inDependency = true;
        }
        if (element.name == L"assemblyIdentity" && inDependency) {
            // All four attributes must match on the same element; a version from one identity and
            // a name from another do not add up to a match.
            commonControls =
                commonControls || (element.attribute(L"name") == L"Microsoft.Windows.Common-Controls" &&
                                   element.attribute(L"version") == L"6.0.0.0" &&
                                   element.attribute(L"publicKeyToken") == L"6595b64144ccf1df" &&
                                   element.attribute(L"type") == L"win32");
        }
        if (element.name == L"requestedExecutionLevel") {
            asInvoker = asInvoker || element.attribute(L"level") == L"asInvoker";
        }
        // The text must match exactly, including the order of the two values and the space after
        // the comma.
        perMonitorV2 =
            perMonitorV2 || (element.name == L"dpiAwareness" && element.text == L"PerMonitorV2, PerMonitor");
        perMonitor = perMonitor || (element.name == L"dpiAware" && element.text == L"true/pm");
    }
    if (!commonControls) {
        faults.emplace_back("the manifest asks for no Microsoft.Windows.Common-Controls 6.0.0.0");
    }
    if (!asInvoker) {
        faults.emplace_back("the manifest asks for no execution level \"asInvoker\"");
    }
    // Both settings are required, and one fault stands for either or both of them missing.
    if (!perMonitorV2 || !perMonitor) {
        faults.emplace_back("the manifest declares no per-monitor density awareness (dpiAwareness "
                            "\"PerMonitorV2, PerMonitor\" and dpiAware \"true/pm\")");
    }
    return faults;
}

// Gathers the faults of the version block, the manifest and the icon in that order, without
// stopping at the first. Only a file that cannot be opened, or a manifest that cannot be parsed,
// ends it with an exception.
std::vector<std::string> resourceFaults(const std::wstring &file)
{
    std::vector<std::string> faults = versionFaults(file);
    // Mapped as data, the file runs no code and its imports are not resolved, so a program can be
    // inspected without the DLLs it needs.
    HMODULE image = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) {
        throw CheckFailed("cannot open " + narrow(file) + " for its resources, error " +
                          std::to_string(GetLastError()));
    }
    for (std::string &fault : manifestFaults(image)) {
        faults.push_back(std::move(fault));
    }
    if (FindResourceW(image, L"MAINICON", RT_GROUP_ICON) == nullptr) {
        faults.emplace_back("no main icon (icon group MAINICON)");
    }
    FreeLibrary(image);
    return faults;
}

} // namespace

// Prints every fault before the check, since the check's own message only says what a good file
// carries.
void scenarios::resources(const std::wstring &file)
{
    const std::vector<std::string> faults = resourceFaults(fullPath(file));
    for (const std::string &fault : faults) {
        std::printf("fault: %s\n", fault.c_str());
    }
    check(faults.empty(),
          narrow(file) + " carries the version block 1.0.0.0 (040904E4), the manifest for common "
                         "controls 6.0.0.0, asInvoker and per-monitor density awareness, and the main icon");
}

// Turns the check round: it passes only if resourceFaults reports the faults, which shows that the
// check can fail. A missing icon is not asked for here.
void scenarios::missingResources(const std::wstring &file)
{
    const std::vector<std::string> faults = resourceFaults(fullPath(file));
    // Compares only the start of a fault, so "no manifest" also finds "no manifest (RT_MANIFEST
    // 1)". The texts passed in must stay in step with those that versionFaults and manifestFaults
    // write.
    const auto reported = [&](const std::string &start) {
        return std::any_of(faults.begin(), faults.end(),
                           [&](const std::string &fault) { return fault.starts_with(start); });
    };
    check(reported("no version block"), "the check finds the missing version block in " + narrow(file));
    // Either fault will do: the file may have no manifest at all, or one that does not ask for the
    // common controls.
    check(reported("no manifest") || reported("the manifest asks for no Microsoft.Windows.Common-Controls"),
          "the check finds the missing manifest in " + narrow(file));
}
