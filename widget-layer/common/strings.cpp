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
        replacing_ = true;
    } else {
        SetNativeText({});
    }
}

int TStrings::Add(const std::string &S)
{
    if (Updating()) {
        pending_.push_back(S);
        return Count() - 1;
    }
    AppendNativeLines(S);
    return NativeLineCount() - 1;
}

void TStrings::BeginUpdate()
{
    if (updateDepth_ == 0) {
        pending_.clear();
        replacing_ = false;
        nativeCount_.reset();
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
    const std::string done = joinLines(pending_);
    if (replacing_) {
        SetNativeText(done);
    } else if (!pending_.empty()) {
        AppendNativeLines(done);
    }
    pending_.clear();
    SetNativeRedraw(true);
}

int TStrings::nativeCount() const
{
    // Nobody types while the program is inside an update, so the count
    // holds until its end.
    if (!nativeCount_) {
        nativeCount_ = NativeLineCount();
    }
    return *nativeCount_;
}

int TStrings::Count() const
{
    if (!Updating()) {
        return NativeLineCount();
    }
    return (replacing_ ? 0 : nativeCount()) + static_cast<int>(pending_.size());
}

std::string TStrings::operator[](int Index) const
{
    if (Index < 0 || Index >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    }
    const int native = Updating() && replacing_ ? 0 : (Updating() ? nativeCount() : NativeLineCount());
    if (Index >= native) {
        return pending_[static_cast<std::size_t>(Index - native)];
    }
    return splitLines(NativeText())[static_cast<std::size_t>(Index)];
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
    replacing_ = true;
    EndUpdate();
}

std::vector<std::string> TStrings::lines() const
{
    std::vector<std::string> all;
    if (!Updating() || !replacing_) {
        all = splitLines(NativeText());
    }
    if (Updating()) {
        all.insert(all.end(), pending_.begin(), pending_.end());
    }
    return all;
}
