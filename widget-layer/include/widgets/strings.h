// Lists of lines, as a text box shows them.
#ifndef WIDGETS_STRINGS_H
#define WIDGETS_STRINGS_H

#include "widgets/component.h"

#include <string>
#include <vector>

/// A list of UTF-8 lines kept in a native control. Outside an update the lines
/// are the control's own text, including what the user typed. BeginUpdate
/// takes the lines over and stops the control's redrawing; updates nest, and
/// the outermost EndUpdate hands the control all lines in one operation and
/// lets it redraw once.
class TStrings : public TObject {
public:
    /// Removes every line.
    void Clear();
    /// Appends S as the last line and returns its index.
    int Add(const std::string &S);
    /// Starts an update; nothing is shown until the matching outermost EndUpdate.
    void BeginUpdate();
    /// Ends an update; an EndUpdate without a BeginUpdate does nothing.
    void EndUpdate();
    /// Whether an update is open.
    bool Updating() const { return updateDepth_ > 0; }

    /// The number of lines.
    int Count() const;
    /// The line at Index; throws std::out_of_range outside 0..Count()-1.
    std::string operator[](int Index) const;
    /// Every line followed by a line break ("\n").
    std::string Text() const;
    /// Replaces all lines by those of Value, split at "\n" or "\r\n"; a final
    /// line break does not start another line.
    void SetText(const std::string &Value);

protected:
    TStrings() = default;

    /// The control's text: lines joined by "\n", without a final line break.
    virtual std::string NativeText() const = 0;
    virtual void SetNativeText(const std::string &Text) = 0;
    /// Stops (false) or resumes (true) the control's redrawing.
    virtual void SetNativeRedraw(bool Redraw) = 0;

private:
    std::vector<std::string> lines() const;

    int updateDepth_ = 0;
    std::vector<std::string> pending_;
};

#endif
