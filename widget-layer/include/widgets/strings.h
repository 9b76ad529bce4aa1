// Lists of lines, as a text box shows them.
#ifndef WIDGETS_STRINGS_H
#define WIDGETS_STRINGS_H

#include "widgets/component.h"

#include <optional>
#include <string>
#include <vector>

/// A list of UTF-8 lines kept in a native control. Outside an update the lines
/// are the control's own text, including what the user typed, and Add
/// appends to it. BeginUpdate stops the control's redrawing and collects what
/// is done to the lines; updates nest, and the outermost EndUpdate hands the
/// control the result in one operation (the added lines, or all lines after a
/// Clear or SetText) and lets it redraw once.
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
    /// Appends Lines, joined by "\n", after the control's last line.
    virtual void AppendNativeLines(const std::string &Lines) = 0;
    /// The number of lines of the control's text.
    virtual int NativeLineCount() const = 0;
    /// Stops (false) or resumes (true) the control's redrawing.
    virtual void SetNativeRedraw(bool Redraw) = 0;

private:
    std::vector<std::string> lines() const;
    /// The control's lines at the start of the update, counted once.
    int nativeCount() const;

    int updateDepth_ = 0;
    // The lines added since the update began; with replacing_ (after a Clear
    // or SetText in the update) they take the place of the control's lines.
    std::vector<std::string> pending_;
    bool replacing_ = false;
    mutable std::optional<int> nativeCount_;
};

#endif
