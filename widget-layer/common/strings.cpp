#include "widgets/strings.h"

void TStrings::Clear()
{
    SetNativeText({});
}

void TStrings::Add(const std::string &S)
{
    if (updating_) {
        pending_.push_back(S);
    } else {
        AppendNativeLines(S);
    }
}

void TStrings::BeginUpdate()
{
    updating_ = true;
    SetNativeRedraw(false);
}

void TStrings::EndUpdate()
{
    std::size_t size = 0;
    for (const std::string &line : pending_) {
        size += line.size() + 1;
    }
    std::string lines;
    lines.reserve(size);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (i > 0) {
            lines += '\n';
        }
        lines += pending_[i];
    }
    if (!pending_.empty()) {
        AppendNativeLines(lines);
    }
    pending_.clear();
    updating_ = false;
    SetNativeRedraw(true);
}
