#include "widgets/strings.h"

#include <stdexcept>

namespace {

// A final line break ends the last line rather than starting an empty one,
// as the user sees it in a text box.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::size_t size = 0;
    for (const std::string &line : lines) {
        size += line.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lines[i];
    }
    return text;
}

} // namespace

void TStrings::Clear()
{
    if (Updating()) {
        pending_.clear();
    } else {
        SetNativeText({});
    }
}

int TStrings::Add(const std::string &S)
{
    if (Updating()) {
        pending_.push_back(S);
        return static_cast<int>(pending_.size()) - 1;
    }
    std::vector<std::string> all = lines();
    all.push_back(S);
    SetNativeText(joinLines(all));
    return static_cast<int>(all.size()) - 1;
}

void TStrings::BeginUpdate()
{
    if (updateDepth_ == 0) {
        pending_ = lines();
        SetNativeRedraw(false);
    }
    ++updateDepth_;
}

void TStrings::EndUpdate()
{
    if (updateDepth_ == 0) {
        return;
    }
    if (--updateDepth_ > 0) {
        return;
    }
    std::vector<std::string> done = std::move(pending_);
    pending_.clear();
    SetNativeText(joinLines(done));
    SetNativeRedraw(true);
}

int TStrings::Count() const
{
    return static_cast<int>(Updating() ? pending_.size() : lines().size());
}

std::string TStrings::operator[](int Index) const
{
    std::vector<std::string> native;
    if (!Updating()) {
        native = splitLines(NativeText());
    }
    const std::vector<std::string> &all = Updating() ? pending_ : native;
    if (Index < 0 || static_cast<std::size_t>(Index) >= all.size()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    }
    return all[static_cast<std::size_t>(Index)];
}

std::string TStrings::Text() const
{
    std::string text;
    for (const std::string &line : lines()) {
        text += line + '\n';
    }
    return text;
}

void TStrings::SetText(const std::string &Value)
{
    BeginUpdate();
    pending_ = splitLines(Value);
    EndUpdate();
}

std::vector<std::string> TStrings::lines() const
{
    return Updating() ? pending_ : splitLines(NativeText());
}
