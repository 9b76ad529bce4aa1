// The window's design and the lines of a press, as the C++ suites read them
// from design.table and press.txt beside this header, so that every suite
// checks the one statement of what the program must show.
#ifndef KANVO_ORACLE_H
#define KANVO_ORACLE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

/// A place and size of the design: left, top, width and height.
struct Bounds {
    int left, top, width, height;
};

/// design.table: one setting of one object a row, its value the rest of the row.
class Design {
public:
    // A path, rather than a string, so that on Windows the file is opened by
    // its name in UTF-16, whatever letters the folder's name holds.
    explicit Design(const std::filesystem::path &path)
    {
        std::ifstream file(path);
        if (!file) {
            throw std::runtime_error("cannot read the design table " + path.string());
        }
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string object;
            std::string setting;
            std::string value;
            if (!(fields >> object) || object.front() == '#') {
                continue;
            }
            if (!(fields >> setting >> std::ws) || !std::getline(fields, value)) {
                throw std::runtime_error("the design table has a row without object, setting and value: \"" +
                                         line + "\"");
            }
            values_[{object, setting}] = value;
        }
    }

    const std::string &text(const std::string &object, const std::string &setting) const
    {
        const auto found = values_.find({object, setting});
        if (found == values_.end()) {
            throw std::runtime_error("the design table gives no " + setting + " of " + object);
        }
        return found->second;
    }

    int number(const std::string &object, const std::string &setting) const
    {
        return numbers(object, setting, 1)[0];
    }

    /// A setting of two numbers, such as the form's client size or position.
    std::pair<int, int> pair(const std::string &object, const std::string &setting) const
    {
        const std::vector<int> both = numbers(object, setting, 2);
        return {both[0], both[1]};
    }

    Bounds bounds(const std::string &object) const
    {
        const std::vector<int> box = numbers(object, "bounds", 4);
        return {box[0], box[1], box[2], box[3]};
    }

    /// The controls that Tab visits, in the order it visits them.
    std::vector<std::string> tabOrder() const
    {
        std::vector<std::string> controls;
        for (const auto &[key, value] : values_) {
            if (key.second == "tab-order") {
                controls.push_back(key.first);
            }
        }
        std::ranges::sort(controls, {},
                          [this](const std::string &control) { return number(control, "tab-order"); });
        return controls;
    }

    /// The button whose click is the test run, which the suites press.
    const std::string &button() const { return only("click", "test-run"); }

    /// The memo, which the suites read.
    const std::string &memo() const { return only("kind", "memo"); }

private:
    const std::string &only(const std::string &setting, const std::string &value) const
    {
        std::vector<const std::string *> found;
        for (const auto &[key, given] : values_) {
            if (key.second == setting && given == value) {
                found.push_back(&key.first);
            }
        }
        if (found.empty()) {
            throw std::runtime_error("the design table gives no control the " + setting + " " + value);
        }
        if (found.size() > 1) {
            throw std::runtime_error("the design table gives " + setting + " " + value + " to both " +
                                     *found[0] + " and " + *found[1] + "; the suites need one");
        }
        return *found[0];
    }

    std::vector<int> numbers(const std::string &object, const std::string &setting, std::size_t wanted) const
    {
        std::istringstream fields(text(object, setting));
        std::vector<int> numbers;
        for (int number = 0; fields >> number;) {
            numbers.push_back(number);
        }
        if (!fields.eof() || numbers.size() != wanted) {
            throw std::runtime_error("the design table's " + setting + " of " + object + " is not " +
                                     std::to_string(wanted) + " numbers");
        }
        return numbers;
    }

    std::map<std::pair<std::string, std::string>, std::string> values_;
};

/// press.txt: the text box's lines after a press, one a line.
inline std::vector<std::string> pressLines(const std::filesystem::path &path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read the lines of a press from " + path.string());
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace oracle

#endif
