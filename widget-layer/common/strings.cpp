#include "widgets/strings.h"

#include "common/updates.h"

#include <algorithm>

namespace {

// The lists inside an update; all of the GUI thread.
std::vector<TStrings *> &inUpdate()
{
    static std::vector<TStrings *> lists;
    return lists;
}

void leaveUpdates(TStrings *list)
{
    std::vector<TStrings *> &lists = inUpdate();
    lists.erase(std::remove(lists.begin(), lists.end(), list), lists.end());
}

} // namespace

TStrings::~TStrings()
{
    leaveUpdates(this);
}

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
    if (!updating_) {
        inUpdate().push_back(this);
    }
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
    leaveUpdates(this);
    SetNativeRedraw(true);
}

namespace widgets {

void endOpenUpdates()
{
    while (!inUpdate().empty()) {
        inUpdate().back()->EndUpdate();
    }
}

} // namespace widgets
